// Starts the real Tarvelin.exe, copies its report with the keyboard as a user would
// (Shift+Tab to "複製結果", Enter), reads the clipboard and closes the program with Esc.
#include <gtest/gtest.h>

#include "host_path.h"
#include "running_program.h"
#include "support/clipboard_text.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Waits are in milliseconds: up to 30 s for the window to appear, 90 s of copy attempts for the
// report, and 15 s for the process to end after Esc.
constexpr DWORD StartTimeoutMs = 30000;
constexpr DWORD ReportTimeoutMs = 90000;
constexpr DWORD ExitTimeoutMs = 15000;
// This text goes on the clipboard before the program starts, so any other text read back later can
// only come from the program's copy.
constexpr wchar_t Sentinel[] = L"(still the test's own text)";

// The program may hold the clipboard open for a moment while it copies.
std::optional<std::wstring> ReadClipboard() {
  // Twenty tries 50 ms apart give the clipboard about one second to become readable. The result is
  // nullopt only when every read failed.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (std::optional<Tarvelin::Testing::ClipboardText> read = Tarvelin::Testing::ReadClipboardText(nullptr))
      return read->Text;
    Sleep(50);
  }
  return std::nullopt;
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // The scan code is filled in from the current keyboard layout as well as the virtual key.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Real keyboard input to the program's window, which must be in front to receive it.
bool Type(HWND window, std::vector<INPUT> keys) {
  // Tries up to 50 times, 100 ms apart (about five seconds), to bring the window to the front,
  // because SendInput goes to whichever window has the focus.
  for (int attempt = 0; attempt < 50 && GetForegroundWindow() != window; ++attempt) {
    SetForegroundWindow(window);
    Sleep(100);
  }
  if (GetForegroundWindow() != window) return false;
  // This succeeds only when SendInput reports that it inserted every event. All events go in one
  // call, so they are not interleaved with other input.
  return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

std::string Utf8(const std::wstring &text) {
  // The first call only measures the UTF-8 length, and the second fills a string of exactly that
  // size. An empty input gives a size of 0 and an empty result.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::vector<std::wstring> Lines(const std::wstring &text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  // Splits on CRLF only, and a trailing CRLF adds no empty last line. For L"a\r\nb\r\n", start
  // reaches 5, which equals the size, so the find fails and nothing is added, giving {a, b}.
  while (start <= text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// "檢測時間：yyyy-MM-dd HH:mm　版本：1.0.0"
bool IsTimeLine(const std::wstring &line) {
  const std::wstring head = L"檢測時間：";
  const std::wstring tail = L"\u3000版本：1.0.0";
  // The length must be the head, exactly 16 stamp characters and the tail. A stamp of any other
  // width is rejected before any character is compared.
  if (line.size() != head.size() + 16 + tail.size()) return false;
  if (line.compare(0, head.size(), head) != 0 || line.compare(head.size() + 16, tail.size(), tail) != 0) return false;
  const std::wstring stamp = line.substr(head.size(), 16);
  const wchar_t pattern[] = L"dddd-dd-dd dd:dd";
  for (size_t i = 0; i < 16; ++i) {
    bool digit = stamp[i] >= L'0' && stamp[i] <= L'9';
    // Each 'd' in the pattern needs an ASCII digit, and every other position must match exactly. A
    // stamp with '/' where the pattern has '-' fails at that position.
    if (pattern[i] == L'd' ? !digit : stamp[i] != pattern[i]) return false;
  }
  return true;
}

// The title of a row line "[tag] title"; empty for any other line.
std::wstring RowTitle(const std::wstring &line) {
  // The space after each tag is part of the prefix. A line holding only a tag therefore gives an
  // empty title, the same as a line that is not a row.
  for (const wchar_t *tag : {L"[通過] ", L"[資訊] ", L"[注意] ", L"[未通過] "}) {
    std::wstring prefix = tag;
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  return {};
}

TEST(CopyReport, TheKeyboardCopiesThisMachinesReportAndEscapeEndsTheProgram) {
  const std::wstring path = Tarvelin::Testing::HostPath(TARVELIN_EXE);
  ASSERT_TRUE(Tarvelin::Testing::PutTextOnClipboard(nullptr, Sentinel));

  Tarvelin::Testing::RunningProgram program(path);
  ASSERT_TRUE(program.Started()) << "CreateProcessW failed with " << program.Error();

  HWND window = nullptr;
  // Polls in 100 ms steps. Each step first waits on the process handle, so an early exit fails at
  // once instead of using up the 30 s.
  for (DWORD waited = 0; !window && waited < StartTimeoutMs; waited += 100) {
    ASSERT_EQ(WaitForSingleObject(program.Handle(), 100), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program ended before its window appeared";
    window = program.VisibleWindow(L"Corvane.Tarvelin");
  }
  ASSERT_NE(window, nullptr) << "no visible window of class Corvane.Tarvelin";
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Corvane 電腦環境檢測");

  // Until the run has finished the screen has no buttons and the keys do nothing, so the
  // copy is tried again until the report arrives on the clipboard.
  std::wstring copied;
  for (DWORD waited = 0; waited < ReportTimeoutMs; waited += 1000) {
    // Shift+Tab moves the focus to the copy button and Enter presses it. The whole sequence is
    // sent again each second, because the keys do nothing until the run has finished.
    ASSERT_TRUE(Type(window, {Key(VK_SHIFT, false), Key(VK_TAB, false), Key(VK_TAB, true), Key(VK_SHIFT, true),
                              Key(VK_RETURN, false), Key(VK_RETURN, true)}))
        << "the program's window could not be brought to the front";
    Sleep(1000);
    std::optional<std::wstring> text = ReadClipboard();
    // The clipboard counts as the report only when it is readable and no longer holds the
    // sentinel.
    if (text && *text != Sentinel) {
      copied = *text;
      break;
    }
  }
  ASSERT_FALSE(copied.empty()) << "the report never reached the clipboard";
  std::printf("Copied report:\n%s\n", Utf8(copied).c_str());

  std::vector<std::wstring> lines = Lines(copied);
  ASSERT_GE(lines.size(), 3u) << "copied text: " << testing::PrintToString(copied);
  EXPECT_EQ(lines[0], L"Corvane 電腦環境檢測結果");
  EXPECT_TRUE(IsTimeLine(lines[1])) << testing::PrintToString(lines[1]);
  EXPECT_EQ(lines[2].rfind(L"總結：", 0), 0u);

  std::vector<std::wstring> titles;
  for (const std::wstring &line : lines) {
    // Only tagged row lines give titles, in report order. The header, time and summary lines give
    // empty titles and are skipped.
    if (std::wstring title = RowTitle(line); !title.empty()) titles.push_back(title);
  }
  const std::vector<std::wstring> fixedRows = {
      L"Windows 版本", L"實體電腦確認", L"BIOS 虛擬化", L"Hyper-V 功能",        L"顯示卡 GPU 分割（GPU-P）",
      L"處理器",       L"記憶體",       L"硬碟空間",    L".NET 10 桌面執行環境"};
  ASSERT_GE(titles.size(), fixedRows.size()) << "copied text: " << testing::PrintToString(copied);
  // Only the first nine titles are compared, so any rows after the fixed ones may differ from
  // machine to machine.
  EXPECT_EQ(std::vector<std::wstring>(titles.begin(), titles.begin() + fixedRows.size()), fixedRows);

  ASSERT_TRUE(Type(window, {Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)}));
  ASSERT_EQ(WaitForSingleObject(program.Handle(), ExitTimeoutMs), static_cast<DWORD>(WAIT_OBJECT_0))
      << "Esc did not end the program";
  // Starts at a value other than 0, so the check cannot pass unless the real exit code is read.
  DWORD exitCode = 1234;
  ASSERT_TRUE(GetExitCodeProcess(program.Handle(), &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

} // namespace
