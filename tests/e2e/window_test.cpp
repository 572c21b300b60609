// Starts the real program, waits for its report, keeps a screenshot and closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_path.h"

namespace Tarvelin {
namespace {

using namespace std::chrono;

// The client area in 32-bit top-down pixels, read from the window as it is on screen.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0x00RRGGBB

  explicit Capture(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    pixels.resize(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader = Header();
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
  }

  BITMAPINFOHEADER Header() const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height; // top-down
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return header;
  }

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }

  void SaveBmp(const std::wstring &path) const {
    const BITMAPINFOHEADER header = Header();
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof header};
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size() * 4);
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char *>(&file), sizeof file);
    out.write(reinterpret_cast<const char *>(&header), sizeof header);
    out.write(reinterpret_cast<const char *>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4));
  }
};

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
  return true;
}

struct Process {
  PROCESS_INFORMATION info{};
  ~Process() {
    if (info.hProcess) {
      if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
};

TEST(ProgramWindow, ShowsReportAndExitsWithZeroAfterClose) {
  ASSERT_EQ(FindWindowW(L"Corvane.Tarvelin", nullptr), nullptr) << "another instance is running";
  const std::wstring exe = Testing::HostPath(TARVELIN_EXE);
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  Process process;
  const auto start = steady_clock::now();
  ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process.info))
      << GetLastError();

  HWND window = nullptr;
  while (!window && steady_clock::now() - start < seconds(60)) {
    ASSERT_EQ(WaitForSingleObject(process.info.hProcess, 50), WAIT_TIMEOUT) << "the program ended early";
    window = FindWindowW(L"Corvane.Tarvelin", nullptr);
  }
  ASSERT_NE(window, nullptr);
  const auto shownAt = steady_clock::now();

  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Corvane 電腦環境檢測");

  // At 96 DPI the whole window, frame included, is 880 x 780 pixels.
  HDC screen = GetDC(nullptr);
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
    if (capture.width < 100 || capture.height < 100) continue;
    const float scale = dpi / 96.0f;
    const int x = capture.width - static_cast<int>(42 * scale), y = capture.height - static_cast<int>(38 * scale);
    reportShown = Near(capture.At(x, y), 0x2563EB) || Near(capture.At(x, y), 0x3B82F6);
  }
  const auto reportAt = steady_clock::now();
  std::this_thread::sleep_for(milliseconds(300)); // let the icons and text settle for the picture
  Capture final(window);
  const std::wstring picture = Testing::HostPath(TARVELIN_BUILD_DIR "/e2e-window.bmp");
  final.SaveBmp(picture);
  std::printf("window after %lld ms, report after %lld ms; screenshot %ls\n",
              static_cast<long long>(duration_cast<milliseconds>(shownAt - start).count()),
              static_cast<long long>(duration_cast<milliseconds>(reportAt - start).count()), picture.c_str());
  EXPECT_TRUE(reportShown) << "no report on screen";

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process.info.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1234;
  GetExitCodeProcess(process.info.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace Tarvelin
