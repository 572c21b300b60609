// Starts the real program, waits for its report on screen and closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host_path.h"
#include "running_program.h"
#include "support/screen_capture.h"

namespace Tarvelin {
namespace {

using namespace std::chrono;

using Testing::Near;
using Capture = Testing::ScreenCapture;

TEST(ProgramWindow, ShowsReportAndExitsWithZeroAfterClose) {
  // Refuses to start while any window of the program's class exists, so that only one copy of the
  // program runs during the test.
  ASSERT_EQ(FindWindowW(L"Corvane.Tarvelin", nullptr), nullptr) << "another instance is running";
  const std::wstring exe = Testing::HostPath(TARVELIN_EXE);
  const auto start = steady_clock::now();
  Testing::RunningProgram process(exe);
  ASSERT_TRUE(process.Started()) << process.Error();

  HWND window = nullptr;
  // Both waits are measured from start: up to 60 s for the window, and 150 s in total for the
  // report.
  while (!window && steady_clock::now() - start < seconds(60)) {
    ASSERT_EQ(WaitForSingleObject(process.Handle(), 50), WAIT_TIMEOUT) << "the program ended early";
    window = process.VisibleWindow(L"Corvane.Tarvelin");
  }
  ASSERT_NE(window, nullptr);
  const auto shownAt = steady_clock::now();

  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Corvane 電腦環境檢測");

  // At 96 DPI the whole window, frame included, is 880 x 780 pixels.
  HDC screen = GetDC(nullptr);
  // This is the screen's horizontal logical DPI. The size checks run only at 96, and the pixel
  // position below is scaled by dpi/96.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  RECT outer{};
  GetWindowRect(window, &outer);
  if (dpi == 96) {
    EXPECT_EQ(outer.right - outer.left, 880);
    EXPECT_EQ(outer.bottom - outer.top, 780);
  }

  // The report is on screen once the filled re-run button appears at the footer's right.
  bool reportShown = false;
  while (!reportShown && steady_clock::now() - start < seconds(150)) {
    std::this_thread::sleep_for(milliseconds(100));
    Capture capture(window);
    // Captures too small to contain the sampled point are skipped.
    if (capture.Width < 100 || capture.Height < 100) continue;
    const float scale = dpi / 96.0f;
    // Samples a point 42 by 38 pixels in from the capture's bottom-right corner at 96 DPI. At 144
    // DPI the scale is 1.5, which gives 63 and 57.
    const int x = capture.Width - static_cast<int>(42 * scale), y = capture.Height - static_cast<int>(38 * scale);
    // Either of the two colours counts as a match, using Near's comparison.
    reportShown = Near(capture.At(x, y), 0x2563EB) || Near(capture.At(x, y), 0x3B82F6);
  }
  const auto reportAt = steady_clock::now();
  std::printf("window after %lld ms, report after %lld ms\n",
              static_cast<long long>(duration_cast<milliseconds>(shownAt - start).count()),
              static_cast<long long>(duration_cast<milliseconds>(reportAt - start).count()));
  EXPECT_TRUE(reportShown) << "no report on screen";

  // Posts WM_CLOSE, just as closing the window would. The test then waits up to 30 s for the
  // process to exit with code 0.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process.Handle(), 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1234;
  GetExitCodeProcess(process.Handle(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace Tarvelin
