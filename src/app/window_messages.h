#pragma once

#include <windows.h>

namespace Tarvelin::MainWindow {

// The window procedure's cases for the mouse, the keyboard focus, the cursor and the
// notice timer. Each returns what the window procedure returns for its message, except
// OnSetCursor, which answers false when the default procedure should decide.
void OnLeftButtonDown(LPARAM position);
void OnLeftButtonUp(LPARAM position);
void OnMouseWheel(WPARAM wParam);
void OnMouseLeave();
void OnCaptureChanged(HWND newOwner);
bool OnSetCursor(LPARAM lParam);
void OnTimer(HWND hwnd, WPARAM timer);

} // namespace Tarvelin::MainWindow
