/*
 * Lets tests drive the program's window procedure and its shared MainWindow state. LiveWindow
 * registers a class for MainWindow::WndProc once, resets the MainWindow globals, and gives them
 * its own Gfx and window handle. It then paints once. Its destructor destroys the window, removes
 * quit messages and resets the globals again. RunUndone brackets tests that call Run, and
 * MousePosition and ShiftHeld build the input that the mouse and keyboard handlers read.
 */
#include "support/live_window.h"

#include "app/main_window.h"
#include "gfx/gfx.h"

#include <stdexcept>

namespace Tarvelin::Testing {

namespace {

constexpr wchar_t ClassName[] = L"Tarvelin.Tests.LiveWindow";

void RegisterClassOnce() {
  // The static lambda runs once per process, and a failed registration is remembered, so every
  // later LiveWindow throws too.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindow::WndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) throw std::runtime_error("window class not registered");
}

} // namespace

void ResetMainWindow() {
  using namespace MainWindow;
  Hwnd = nullptr;
  Dpi = 96;
  Busy = false;
  Scroll = ContentHeight = ListTop = ListBottom = 0;
  Hover = Focus = Pressed = -1;
  Tracking = Dragging = false;
  DragStartY = DragStartScroll = ThumbTop = ThumbBottom = 0;
  StoreCurrentReport(nullptr);
  Buttons.clear();
  Notice.reset();
}

RunUndone::RunUndone() { ResetMainWindow(); }

RunUndone::~RunUndone() {
  UnregisterClassW(ProgramClass, GetModuleHandleW(nullptr));
  MSG quit;
  // Removes at most one quit message.
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  ResetMainWindow();
}

LiveWindow::LiveWindow() : gfx_(std::make_unique<Tarvelin::Gfx>()) {
  RegisterClassOnce();
  ResetMainWindow();
  MainWindow::Gfx = gfx_.get();
  // At -5000, -5000 the 880 by 780 pixel window lies off the screen.
  hwnd_ = CreateWindowExW(0, ClassName, L"Tarvelin test", WS_OVERLAPPEDWINDOW, -5000, -5000, 880, 780, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) {
    MainWindow::Gfx = nullptr; // the drawing object goes with this failed constructor
    throw std::runtime_error("test window not created");
  }
  MainWindow::Hwnd = hwnd_;
  // Read from the created window, so geometry follows the DPI of its monitor rather than a fixed
  // 96.
  MainWindow::Dpi = static_cast<float>(GetDpiForWindow(hwnd_));
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  Paint();
}

LiveWindow::~LiveWindow() {
  if (IsWindow(hwnd_)) {
    KillTimer(hwnd_, 1);
    DestroyWindow(hwnd_);
  }
  // Destroying the window posts the quit message; it must not end a later test's loop.
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  gfx_->Dispose();
  MainWindow::Gfx = nullptr;
  ResetMainWindow();
}

void LiveWindow::ShowReport(std::shared_ptr<const Report> report) {
  MainWindow::StoreCurrentReport(std::move(report));
  MainWindow::Busy = false;
  // Sent, not posted, so the window procedure handles the message before the paint below.
  Send(MainWindow::WM_PROBE_DONE);
  Paint();
}

// RDW_UPDATENOW has WM_PAINT handled before this returns instead of waiting in the queue.
void LiveWindow::Paint() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// With no rectangle, this only tests whether the update region is non-empty.
bool LiveWindow::RepaintRequested() const { return GetUpdateRect(hwnd_, nullptr, FALSE) != FALSE; }

void LiveWindow::ForgetRepaint() { ValidateRect(hwnd_, nullptr); }

void LiveWindow::Pump(DWORD milliseconds) {
  ULONGLONG end = GetTickCount64() + milliseconds;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    // Waits at most the remaining time, then dispatches every queued message before checking the
    // clock again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

LRESULT LiveWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(hwnd_, message, wParam, lParam);
}

LPARAM MousePosition(int x, int y) {
  // Each coordinate is cut to 16 bits, x in the low word and y in the high one: (-1, 2) gives
  // 0x0002FFFF.
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

ShiftHeld::ShiftHeld() {
  // The whole keyboard state is saved for the destructor to put back.
  GetKeyboardState(saved_);
  BYTE state[256];
  GetKeyboardState(state);
  // The high bit marks a key as down.
  state[VK_SHIFT] = 0x80;
  SetKeyboardState(state);
}

ShiftHeld::~ShiftHeld() { SetKeyboardState(saved_); }

} // namespace Tarvelin::Testing
