#pragma once

#include <windows.h>

namespace Tarvelin::MainWindow {

// The window procedure's cases for the mouse, the cursor and the notice timer. After each
// the window procedure answers 0, except after OnSetCursor: true (it set the cursor) is
// answered TRUE, false leaves the message to the default procedure. A handler that throws
// leaves its message to the default procedure as well.
void OnLeftButtonDown(LPARAM position);
void OnLeftButtonUp(LPARAM position);
void OnMouseWheel(WPARAM wParam);
void OnMouseLeave();
void OnCaptureChanged(HWND newOwner);
bool OnSetCursor(LPARAM lParam);
void OnTimer(HWND hwnd, WPARAM timer);

} // namespace Tarvelin::MainWindow
