#pragma once

#include <windows.h>

// System functions newer than the oldest Windows 10, or from DLLs outside the known
// DLLs, looked up when called so that the program file imports neither.
namespace Tarvelin::LateBound {

// The window's DPI; the system DPI where the per-window call does not exist.
UINT DpiForWindow(HWND window);

// Names the calling thread for debuggers; nothing where the call does not exist.
void NameCurrentThread(const wchar_t *name);

// Asks for the dark title bar; ignored where the attribute or the library is missing.
void UseDarkTitleBar(HWND window);

} // namespace Tarvelin::LateBound
