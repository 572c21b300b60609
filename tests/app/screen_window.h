#pragma once

#include <windows.h>

#include <memory>

#include "app/main_window.h"
#include "gfx/gfx.h"
#include "support/live_window.h"

namespace Tarvelin::Testing {

// A real, hidden window run by the program's own window procedure and drawing object, with
// a client area of exactly the given size in pixels.
class ScreenWindow {
public:
  ScreenWindow(int pixelWidth, int pixelHeight, float dpi = 96) : gfx_(std::make_unique<Tarvelin::Gfx>()) {
    ResetMainWindow();
    MainWindow::Gfx = gfx_.get();
    static const ATOM windowClass = [] {
      WNDCLASSEXW c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = MainWindow::WndProc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"Tarvelin.Tests.Screen";
      return RegisterClassExW(&c);
    }();
    (void)windowClass;
    hwnd_ = CreateWindowExW(0, L"Tarvelin.Tests.Screen", L"x", WS_POPUP, 0, 0, pixelWidth, pixelHeight, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    MainWindow::Hwnd = hwnd_;
    MainWindow::Dpi = dpi;
  }

  ~ScreenWindow() {
    DestroyWindow(hwnd_);
    MSG quit; // WM_DESTROY posted a quit message meant for a real message loop
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    MainWindow::Hwnd = nullptr;
    gfx_->Dispose();
    MainWindow::Gfx = nullptr;
  }

  HWND Handle() const { return hwnd_; }
  Tarvelin::Gfx &Gfx() { return *gfx_; }

  // One paint through the program's paint entry; a drawing failure reaches the test.
  void Paint() { MainWindow::OnPaint(hwnd_); }

private:
  std::unique_ptr<Tarvelin::Gfx> gfx_;
  HWND hwnd_ = nullptr;
};

} // namespace Tarvelin::Testing
