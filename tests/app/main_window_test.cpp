/*
 * Tests the main window's run, window procedure, probe start and guarded run, mostly by driving
 * the real code and reading the shared program state it leaves: Gfx, Hwnd, Dpi, Busy, Focus,
 * Scroll, the Buttons list and the stored report. Run is exercised with the probe-start seam
 * replaced, so that its first run records what Run had built and posts WM_CLOSE, which ends Run's
 * message loop. ShowWindow is replaced through an import hook, so no window ever appears on
 * screen. Each test sets the shared state it depends on before acting, because earlier tests leave
 * their values behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

#include "checks/seam.h"
#include "screen_window.h"
#include "support/import_hook.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::LiveWindow;
using Testing::ProgramClass;
using Testing::RunUndone;
using Testing::ScopedImportHook;
using Testing::ScreenWindow;

// The cases scale linearly from 96 DPI: 120 DPI is 1.25 times, so 880 x 780 becomes 1100 x 975,
// and 144 DPI is 1.5 times, giving 1320 x 1170.
TEST(Run, OuterSizeFollowsDpi) {
  struct Case {
    float dpi;
    LONG width, height;
  } cases[] = {{96, 880, 780}, {120, 1100, 975}, {144, 1320, 1170}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dpi);
    const SIZE outer = OuterSize(c.dpi);
    EXPECT_EQ(outer.cx, c.width);
    EXPECT_EQ(outer.cy, c.height);
  }
}

// What Run had done by the time it started the first run.
struct AtFirstRun {
  // How many times the probe-start seam ran; Run must start exactly one run.
  int Starts = 0;
  // Whether the drawing object existed while the run was starting, since Run clears Gfx again
  // before it returns (checked after Run).
  bool GfxSet = false;
  HWND Window = nullptr;
  std::wstring Title;
  std::wstring ClassName;
  RECT Outer{};
  HWND Shown = nullptr;
  // -1 means ShowWindow was never reached.
  int ShowCommand = -1;
};
AtFirstRun g_run;

// Stands in for ShowWindow through the import hook, recording which window was shown and with
// which command.
BOOL WINAPI RecordShow(HWND window, int command) {
  g_run.Shown = window;
  g_run.ShowCommand = command;
  return FALSE; // never shown: the window would cover the windows of other tests
}

// Notes the window and closes it, which ends Run's message loop.
void NoteAndClose() {
  ++g_run.Starts;
  g_run.GfxSet = Gfx != nullptr;
  g_run.Window = Hwnd;
  wchar_t text[64] = {};
  // The buffer holds 63 characters plus the terminator, which is enough for the expected title.
  GetWindowTextW(Hwnd, text, static_cast<int>(std::size(text)));
  g_run.Title = text;
  GetClassNameW(Hwnd, text, static_cast<int>(std::size(text)));
  g_run.ClassName = text;
  // The outer rectangle in pixels, compared later with OuterSize at the window's Dpi.
  GetWindowRect(Hwnd, &g_run.Outer);
  // Posted rather than sent, so Run's own loop receives the close after the seam has returned.
  PostMessageW(Hwnd, WM_CLOSE, 0, 0);
}

TEST(Run, MakesSizesAndShowsTheWindowStartsARunAndEndsWithTheLoop) {
  const RunUndone undone;
  g_run = {};
  ScopedSeam<ProbeStart> start(ProbeStartSeam(), ProbeStart{NoteAndClose});
  ScopedImportHook show("user32.dll", "ShowWindow", reinterpret_cast<const void *>(&RecordShow));

  EXPECT_EQ(MainWindow::Run(), 0);
  // Run must null the pointer as well as dispose the object, or later code would reach a freed
  // drawing object.
  EXPECT_EQ(Gfx, nullptr) << "the drawing object is gone, but still pointed at";
  EXPECT_EQ(g_run.Starts, 1);
  EXPECT_TRUE(g_run.GfxSet);
  ASSERT_NE(g_run.Window, nullptr);
  // By the time Run returns, its window has been destroyed.
  EXPECT_FALSE(IsWindow(g_run.Window));
  EXPECT_EQ(g_run.Title, L"Corvane 電腦環境檢測");
  EXPECT_EQ(g_run.ClassName, ProgramClass);
  const SIZE outer = OuterSize(Dpi);
  EXPECT_EQ(g_run.Outer.right - g_run.Outer.left, outer.cx);
  EXPECT_EQ(g_run.Outer.bottom - g_run.Outer.top, outer.cy);
  EXPECT_EQ(g_run.Shown, g_run.Window);
  EXPECT_EQ(g_run.ShowCommand, SW_SHOW);
  // The replaced probe start never finishes a run, so Busy, set when the run started, is still
  // true.
  EXPECT_TRUE(Busy.load());
}

// A WH_CBT hook: returning nonzero for HCBT_CREATEWND makes window creation fail, while every
// other code is passed on unchanged.
LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Refuses every window that this thread creates while the object lives.
class WindowsRefused {
public:
  // The hook covers only the current thread. hook_ stays null if SetWindowsHookExW fails, and
  // Active reports that.
  WindowsRefused() : hook_(SetWindowsHookExW(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId())) {}
  ~WindowsRefused() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  WindowsRefused(const WindowsRefused &) = delete;
  WindowsRefused &operator=(const WindowsRefused &) = delete;

  bool Active() const { return hook_ != nullptr; }

private:
  HHOOK hook_;
};

// Two ways for Run to fail before any run starts: its class cannot be registered, or its window
// cannot be created. Both must return 1 and leave Gfx and Hwnd null. The seam adds a failure if a
// run starts anyway.
TEST(Run, WithoutAWindowClassOrAWindowReturnsOneAndForgetsTheDrawingObject) {
  ScopedSeam<ProbeStart> start(ProbeStartSeam(), ProbeStart{[] { ADD_FAILURE() << "a run started"; }});
  HINSTANCE module = GetModuleHandleW(nullptr);
  {
    SCOPED_TRACE("the class name is taken");
    const RunUndone undone;
    WNDCLASSEXW taken{};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = module;
    taken.lpszClassName = ProgramClass;
    // Registering ProgramClass here first makes Run's own registration of the same name fail.
    ASSERT_NE(RegisterClassExW(&taken), 0);
    EXPECT_EQ(MainWindow::Run(), 1);
    EXPECT_EQ(Gfx, nullptr);
    EXPECT_EQ(Hwnd, nullptr);
  }
  {
    SCOPED_TRACE("the window is refused");
    const RunUndone undone;
    const WindowsRefused refused;
    ASSERT_TRUE(refused.Active());
    EXPECT_EQ(MainWindow::Run(), 1);
    EXPECT_EQ(Gfx, nullptr);
    EXPECT_EQ(Hwnd, nullptr);
    WNDCLASSEXW registered{};
    registered.cbSize = sizeof registered;
    // The class exists, so in this case it was the window, not the class, that failed.
    EXPECT_TRUE(GetClassInfoExW(module, ProgramClass, &registered)) << "Run registered no class";
  }
}

// The minimum track size scales like OuterSize: 640 x 560 at 96 DPI, then 1.25 and 1.5 times that.
TEST(WndProc, MinimumTrackSizeFollowsDpi) {
  struct Case {
    float dpi;
    LONG x, y;
  } cases[] = {{96, 640, 560}, {120, 800, 700}, {144, 960, 840}};
  for (const Case &c : cases) {
    ScreenWindow window(400, 300, c.dpi);
    MINMAXINFO info{};
    // Preset to odd values, to prove that the handler writes only the minimum.
    info.ptMaxTrackSize = {1234, 567};
    EXPECT_EQ(SendMessageW(window.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, c.x);
    EXPECT_EQ(info.ptMinTrackSize.y, c.y);
    EXPECT_EQ(info.ptMaxTrackSize.x, 1234); // everything else untouched
    EXPECT_EQ(info.ptMaxTrackSize.y, 567);
  }
}

TEST(WndProc, EraseRunFinishedAndDpiChange) {
  ScreenWindow window(400, 300);
  // Nonzero tells the system that the background was already erased, so no default erase takes
  // place.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_ERASEBKGND, 0, 0), 1);

  Focus = 1;
  // A finished run clears keyboard focus to -1.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_PROBE_DONE, 0, 0), 0);
  EXPECT_EQ(Focus, -1);

  // The suggested rectangle is 600 x 450 at (20, 30); the handler must take the new DPI from
  // wParam and apply this rectangle as it stands.
  RECT suggested{20, 30, 20 + 600, 30 + 450};
  EXPECT_EQ(SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)),
            0);
  EXPECT_EQ(Dpi, 144);
  RECT now{};
  GetWindowRect(window.Handle(), &now);
  EXPECT_EQ(now.left, 20);
  EXPECT_EQ(now.top, 30);
  EXPECT_EQ(now.right - now.left, 600);
  EXPECT_EQ(now.bottom - now.top, 450);
}

TEST(WndProc, OtherMessagesGoToDefaultProcedure) {
  ScreenWindow window(400, 300);
  wchar_t text[8] = {};
  // The return value is the count of characters copied: one for the window's one-character text.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, L"x");
}

TEST(WndProc, PaintMessageDrawsTheScreen) {
  ScreenWindow window(880, 704);
  Report report;
  report.Items.push_back({L"Windows 版本", Level::Pass, L"Windows 11", Fix::None});
  StoreCurrentReport(std::make_shared<const Report>(report));
  // WM_PAINT returns 0 once painted; a row with no remedy leaves only the two footer buttons, and
  // the list ends 76 DIP above the bottom: 704 - 76 = 628.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_PAINT, 0, 0), 0);
  EXPECT_EQ(Buttons.size(), 2u);
  EXPECT_FLOAT_EQ(ListBottom, 704 - 76);
}

// Counts the starts of the replaced probe thread.
int g_starts = 0;
void CountStart() { ++g_starts; }

TEST(StartProbe, RepaintsAtOnceAndStartsNoSecondRunWhileBusy) {
  LiveWindow window;
  g_starts = 0;
  ScopedSeam<ProbeStart> start(ProbeStartSeam(), ProbeStart{CountStart});
  Scroll = 120;
  window.ForgetRepaint();
  StartProbe();
  EXPECT_EQ(g_starts, 1);
  EXPECT_TRUE(Busy.load());
  EXPECT_EQ(Scroll, 0);
  EXPECT_TRUE(window.RepaintRequested()) << "the running card waits for the run";

  // While Busy, a second call must start nothing, keep Scroll and ask for no repaint.
  Scroll = 50;
  window.ForgetRepaint();
  StartProbe();
  EXPECT_EQ(g_starts, 1) << "a second run started";
  EXPECT_TRUE(Busy.load());
  EXPECT_EQ(Scroll, 50);
  EXPECT_FALSE(window.RepaintRequested());
}

TEST(StartProbe, AThreadThatCannotStartGivesTheRunBack) {
  LiveWindow window;
  ScopedSeam<ProbeStart> start(
      ProbeStartSeam(),
      ProbeStart{[] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }});
  window.ForgetRepaint();
  EXPECT_THROW(StartProbe(), std::system_error);
  EXPECT_FALSE(Busy.load()) << "nothing would ever clear Busy";
  EXPECT_TRUE(window.RepaintRequested());
}

Report FinishedRun() {
  Report report;
  report.Items.push_back({L"Windows 版本", Level::Pass, L"Windows 11 專業版", Fix::None});
  report.EstimateAvailable = true;
  report.EstimatedVmCount = 4;
  return report;
}

Report FailedRun() { throw std::runtime_error("probe failed"); }

TEST(RunGuarded, FailureBecomesSingleFailRow) {
  std::shared_ptr<const Report> ok = RunGuarded(FinishedRun);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Items, FinishedRun().Items);
  EXPECT_TRUE(ok->EstimateAvailable);

  // A failed run is stamped with the current time, so its year can be no earlier than the year
  // taken here.
  const LocalDateTime before = LocalDateTime::Now();
  std::shared_ptr<const Report> failed = RunGuarded(FailedRun);
  ASSERT_TRUE(failed);
  ASSERT_EQ(failed->Items.size(), 1u);
  EXPECT_EQ(failed->Items[0],
            (CheckItem{L"檢測", Level::Fail, L"檢測過程發生錯誤，請以系統管理員身分重新執行。", Fix::None}));
  EXPECT_FALSE(failed->EstimateAvailable);
  EXPECT_EQ(failed->EstimatedVmCount, 0);
  EXPECT_GE(failed->CheckTime.Year, before.Year);
}

// A real run on this machine: the probe thread hands the report over and the window
// hears of it through its private message.
TEST(StartProbe, RunHandsReportToWindow) {
  ScreenWindow window(880, 704);
  Scroll = 120;
  Focus = 1;
  StartProbe();
  // A quick run may already have ended on a busy machine; then its report is stored.
  const bool busy = Busy.load(std::memory_order_acquire);
  EXPECT_TRUE(busy || LoadCurrentReport() != nullptr) << "StartProbe neither set Busy nor ran";
  EXPECT_EQ(Scroll, 0);

  // A real probe can take a while; 120 seconds bounds the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool finished = false;
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    // Pumps messages by hand until the window's WM_PROBE_DONE arrives, dispatching each one so the
    // window procedure handles it.
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_PROBE_DONE && message.hwnd == window.Handle()) finished = true;
      DispatchMessageW(&message);
    } else {
      // Sleeps up to 50 ms, or until any input arrives, instead of spinning.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  ASSERT_TRUE(finished);
  EXPECT_FALSE(Busy.load(std::memory_order_acquire));
  std::shared_ptr<const Report> report = LoadCurrentReport();
  ASSERT_TRUE(report);
  // A real report has at least ten rows: nine fixed checks plus the conflict rows.
  EXPECT_GE(report->Items.size(), 10u); // nine fixed checks and the conflict rows
  EXPECT_EQ(Focus, -1);

  window.Paint();
  EXPECT_GE(Buttons.size(), 2u) << "the finished report is shown with its footer buttons";
}

} // namespace
} // namespace Tarvelin::MainWindow
