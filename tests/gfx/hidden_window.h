/*
 * Owns a real top-level window that is never shown, whose handle tests pass to EnsureTarget; the
 * destructor destroys it.
 */
#pragma once

#include <windows.h>

namespace Tarvelin::Testing {

// A real top-level window that is never shown, for render targets in tests and benchmarks.
class HiddenWindow {
public:
  // The static local registers the window class once per process, so every instance shares it. The
  // window stays hidden because WS_VISIBLE is not passed.
  HiddenWindow(int width = 480, int height = 320) {
    static const ATOM windowClass = [] {
      WNDCLASSEXW description{};
      description.cbSize = sizeof description;
      description.lpfnWndProc = DefWindowProcW;
      description.hInstance = GetModuleHandleW(nullptr);
      description.lpszClassName = L"Tarvelin.GfxTestWindow";
      return RegisterClassExW(&description);
    }();
    handle_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"gfx", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // Creation can fail and leave handle_ null, so only a real handle is destroyed.
  ~HiddenWindow() {
    if (handle_) DestroyWindow(handle_);
  }
  // Not copyable, so two objects never destroy the same window.
  HiddenWindow(const HiddenWindow &) = delete;
  HiddenWindow &operator=(const HiddenWindow &) = delete;

  HWND Handle() const { return handle_; }

private:
  HWND handle_ = nullptr;
};

} // namespace Tarvelin::Testing
