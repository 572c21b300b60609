#include "app/main_window.h"

#include <objbase.h>

#include <memory>
#include <optional>
#include <thread>

#include "app/late_bound.h"
#include "app/palette.h"
#include "app/window_messages.h"
#include "checks/probe.h"
#include "gfx/gfx.h"

namespace Tarvelin::MainWindow {
namespace {

constexpr wchar_t ClassName[] = L"Corvane.Tarvelin";
constexpr wchar_t Title[] = L"Corvane 電腦環境檢測";

ProbeStart g_probeStart;

// BeginPaint, and EndPaint whichever way the paint ends.
class PaintScope {
public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd, &paint_); }
  PaintScope(const PaintScope &) = delete;
  PaintScope &operator=(const PaintScope &) = delete;
  ~PaintScope() { EndPaint(hwnd_, &paint_); }

private:
  HWND hwnd_;
  PAINTSTRUCT paint_;
};

// DIP to pixels at the given DPI, truncated toward zero.
LONG Scaled(float dpi, float dip) { return static_cast<LONG>(dpi / 96.0f * dip); }

// The messages this window answers itself; none means the default procedure's answer.
// Every case of the window lives in this one switch.
std::optional<LRESULT> Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_DESTROY: PostQuitMessage(0); return 0;
  case WM_SIZE:
    MainWindow::Gfx->Resize(LOWORD(lParam), HIWORD(lParam));
    ClampScroll();
    Invalidate();
    return 0;
  case WM_PAINT: OnPaint(hwnd); return 0;
  case WM_ERASEBKGND: return 1; // every paint fills the whole client area
  case WM_GETMINMAXINFO: {
    auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
    info->ptMinTrackSize.x = Scaled(Dpi, 640);
    info->ptMinTrackSize.y = Scaled(Dpi, 560);
    return 0;
  }
  case WM_DPICHANGED: {
    // Stored first: the size and minimum-size messages that SetWindowPos causes use it.
    Dpi = LOWORD(wParam);
    MainWindow::Gfx->SetDpi(Dpi);
    const auto *suggested = reinterpret_cast<const RECT *>(lParam);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_PROBE_DONE:
    Focus = -1;
    Invalidate();
    return 0;
  case WM_SETCURSOR:
    if (OnSetCursor(lParam)) return TRUE;
    return std::nullopt; // outside the client area the system picks the cursor
  case WM_KEYDOWN:
    if (OnKeyDown(wParam)) return 0;
    return std::nullopt;
  case WM_TIMER: OnTimer(hwnd, wParam); return 0;
  case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
  case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); return 0;
  case WM_LBUTTONUP: OnLeftButtonUp(lParam); return 0;
  case WM_MOUSEWHEEL: OnMouseWheel(wParam); return 0;
  case WM_MOUSELEAVE: OnMouseLeave(); return 0;
  case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
  default: return std::nullopt;
  }
}

} // namespace

ProbeStart &ProbeStartSeam() { return g_probeStart; }

SIZE OuterSize(float dpi) { return {Scaled(dpi, 880), Scaled(dpi, 780)}; }

int32_t Run() {
  auto gfx = std::make_unique<Tarvelin::Gfx>();
  MainWindow::Gfx = gfx.get();
  // Whichever way Run leaves, nothing may point at the object it is about to delete.
  struct ForgetGfx {
    ~ForgetGfx() { MainWindow::Gfx = nullptr; }
  } forgetGfx;

  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = ClassName;
  if (RegisterClassExW(&windowClass) == 0) return 1;

  Hwnd = CreateWindowExW(0, ClassName, Title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900, 760, nullptr,
                         nullptr, module, nullptr);
  if (Hwnd == nullptr) return 1;

  Dpi = static_cast<float>(LateBound::DpiForWindow(Hwnd));
  // The whole window, frame and title bar included; the system keeps its position.
  const SIZE outer = OuterSize(Dpi);
  SetWindowPos(Hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
  LateBound::UseDarkTitleBar(Hwnd);
  ShowWindow(Hwnd, SW_SHOW);
  StartProbe();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  gfx->Dispose();
  return 0;
}

void StartProbe() {
  if (Busy.load(std::memory_order_acquire)) return;
  Busy.store(true, std::memory_order_relaxed); // only this thread ever sets it
  Scroll = 0;
  Invalidate();
  try {
    g_probeStart.StartThread();
  } catch (...) {
    // No thread means nothing would ever clear Busy; give the re-run button back.
    Busy.store(false, std::memory_order_release);
    Invalidate();
    throw;
  }
}

void StartProbeThread() {
  // Detached: a run under way when the window closes must not keep the process alive.
  std::thread([] {
    LateBound::NameCurrentThread(L"probe");
    ProbeThread();
  }).detach();
}

std::shared_ptr<const Report> RunGuarded(Report (*run)()) {
  try {
    return std::make_shared<const Report>(run());
  } catch (...) {
    auto failed = std::make_shared<Report>();
    failed->Items.push_back(
        {L"檢測", Level::Fail, L"檢測過程發生錯誤，請以系統管理員身分重新執行。", Tarvelin::Fix::None});
    return failed;
  }
}

void ProbeThread() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::shared_ptr<const Report> report = RunGuarded(Probe::RunAll);
  CoUninitialize();
  // Report first, then the flag with release ordering: a UI reader that sees Busy clear
  // (acquire) finds this report.
  StoreCurrentReport(std::move(report));
  Busy.store(false, std::memory_order_release);
  PostMessageW(Hwnd, WM_PROBE_DONE, 0, 0);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (std::optional<LRESULT> result = Handle(hwnd, message, wParam, lParam)) return *result;
  } catch (...) {
    // A failed handler leaves the message to the default procedure; nothing is shown.
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void OnPaint(HWND hwnd) {
  const PaintScope paint(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  MainWindow::Gfx->EnsureTarget(hwnd, static_cast<uint32_t>(client.right), static_cast<uint32_t>(client.bottom), Dpi);
  const float scale = Dpi / 96.0f;
  MainWindow::Gfx->BeginFrame(Palette::Background);
  try {
    Draw(static_cast<float>(client.right) / scale, static_cast<float>(client.bottom) / scale);
  } catch (...) {
    // Close the frame that the failed Draw left open, or the next paint could not begin one.
    try {
      MainWindow::Gfx->EndFrame();
    } catch (...) {
    }
    throw;
  }
  MainWindow::Gfx->EndFrame();
}

void Invalidate() {
  if (Hwnd != nullptr) InvalidateRect(Hwnd, nullptr, FALSE);
}

} // namespace Tarvelin::MainWindow
