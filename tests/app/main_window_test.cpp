#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "screen_window.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::ScreenWindow;

TEST(WndProc, MinimumTrackSizeFollowsDpi) {
  struct Case {
    float dpi;
    LONG x, y;
  } cases[] = {{96, 640, 560}, {120, 800, 700}, {144, 960, 840}};
  for (const Case &c : cases) {
    ScreenWindow window(400, 300, c.dpi);
    MINMAXINFO info{};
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
  EXPECT_EQ(SendMessageW(window.Handle(), WM_ERASEBKGND, 0, 0), 1);

  Focus = 1;
  EXPECT_EQ(SendMessageW(window.Handle(), WM_PROBE_DONE, 0, 0), 0);
  EXPECT_EQ(Focus, -1);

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
  EXPECT_EQ(SendMessageW(window.Handle(), WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, L"x");
}

TEST(WndProc, PaintMessageDrawsTheScreen) {
  ScreenWindow window(880, 704);
  Report report;
  report.Items.push_back({L"Windows 版本", Level::Pass, L"Windows 11", Fix::None});
  StoreCurrentReport(std::make_shared<const Report>(report));
  EXPECT_EQ(SendMessageW(window.Handle(), WM_PAINT, 0, 0), 0);
  EXPECT_EQ(Buttons.size(), 2u);
  EXPECT_FLOAT_EQ(ListBottom, 704 - 76);
}

TEST(StartProbe, SecondStartWhileBusyChangesNothing) {
  ScreenWindow window(400, 300);
  Busy.store(true);
  Scroll = 50;
  StartProbe();
  EXPECT_EQ(Scroll, 50);
  EXPECT_TRUE(Busy.load());
  Busy.store(false);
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

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool finished = false;
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_PROBE_DONE && message.hwnd == window.Handle()) finished = true;
      DispatchMessageW(&message);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  ASSERT_TRUE(finished);
  EXPECT_FALSE(Busy.load(std::memory_order_acquire));
  std::shared_ptr<const Report> report = LoadCurrentReport();
  ASSERT_TRUE(report);
  EXPECT_GE(report->Items.size(), 10u); // nine fixed checks and the conflict rows
  EXPECT_EQ(Focus, -1);

  window.Paint();
  EXPECT_GE(Buttons.size(), 2u) << "the finished report is shown with its footer buttons";
}

} // namespace
} // namespace Tarvelin::MainWindow
