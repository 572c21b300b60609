#pragma once

#include <windows.h>

#include <string>

namespace Tarvelin::Testing {

// Replaces the clipboard's content with `text` as Unicode text, as another program would.
bool PutTextOnClipboard(HWND owner, const std::wstring &text);

} // namespace Tarvelin::Testing
