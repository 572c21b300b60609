/*
 * Checks the main window's copy path against the real Windows clipboard, using a LiveWindow for
 * each test. A sample report is shown so that a copy button exists. Then either Click on that
 * button or CopyToClipboard called directly puts text on the clipboard, and support helpers read
 * it back with its byte size. The tests check that the clipboard is closed afterwards and that a
 * clipboard held open by another thread's window yields the failure notice and stays untouched.
 * They also check that every earlier format is removed and that a second copy right after the
 * first succeeds.
 */
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "gfx/hidden_window.h"
#include "support/clipboard_text.h"
#include "support/live_window.h"

#include <optional>
#include <string>
#include <thread>

namespace Tarvelin {
namespace {

using Testing::LiveWindow;

// The notices expected after a successful and after a failed copy; they are compared exactly.
constexpr wchar_t Copied[] = L"已複製檢測結果，可直接貼給賣家或客服。";
constexpr wchar_t CannotCopy[] = L"無法存取剪貼簿，請再試一次。";

// The items cover pass, warn and fail. The warn detail is two lines joined by a bare line feed,
// which ToPlainText is expected to keep while indenting the second line by four spaces.
std::shared_ptr<const Report> SampleReport() {
  auto report = std::make_shared<Report>();
  report->Items.push_back({L"Windows 版本", Level::Pass, L"Windows 11 專業版（版本 26100）", Fix::None});
  report->Items.push_back({L"顯示卡 GPU 分割（GPU-P）", Level::Warn, L"第一張顯示卡\n第二張顯示卡\n", Fix::None});
  report->Items.push_back({L"BIOS 虛擬化", Level::Fail, L"未開啟", Fix::Firmware});
  report->EstimateAvailable = true;
  report->EstimatedVmCount = 3;
  return report;
}

// Returns -1 when no copy button is laid out; callers assert on that before indexing Buttons.
int IndexOfCopy() {
  for (size_t i = 0; i < MainWindow::Buttons.size(); ++i) {
    if (MainWindow::Buttons[i].Action == MainWindow::Action::Copy) return static_cast<int>(i);
  }
  return -1;
}

// Each test gets its own live window, whose handle serves as clipboard owner and reader.
class ClipboardTest : public ::testing::Test {
protected:
  LiveWindow window_;
};

TEST_F(ClipboardTest, CopyPutsThePlainTextReportOnTheClipboardUnchanged) {
  std::shared_ptr<const Report> report = SampleReport();
  window_.ShowReport(report);
  int copy = IndexOfCopy();
  ASSERT_GE(copy, 0);
  // Earlier content is placed first, so the check below proves that the copy replaced it.
  ASSERT_TRUE(Testing::PutTextOnClipboard(window_.Get(), L"舊的內容"));

  MainWindow::Click(MainWindow::Buttons[copy]);
  ASSERT_TRUE(MainWindow::Notice.has_value());
  EXPECT_EQ(*MainWindow::Notice, Copied);
  // A window that keeps the clipboard open blocks every other program from using it.
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "the clipboard was left open";

  std::optional<Testing::ClipboardText> pasted = Testing::ReadClipboardText(window_.Get());
  ASSERT_TRUE(pasted.has_value());
  const std::wstring expected = report->ToPlainText();
  EXPECT_EQ(pasted->Text, expected);
  // The block holds UTF-16 text plus a terminating zero, so 2 bytes per character plus 2; a
  // 10-character text gives 22.
  EXPECT_EQ(pasted->Bytes, 2 * expected.size() + 2);
  // Lines end in CR LF; the detail lines keep their bare line feed.
  EXPECT_NE(pasted->Text.find(L"\r\n"), std::wstring::npos);
  EXPECT_NE(pasted->Text.find(L"第一張顯示卡\n    第二張顯示卡"), std::wstring::npos);
}

// Even an empty text must produce a block holding just the wide terminating zero.
TEST_F(ClipboardTest, AnEmptyTextPutsOneTerminatingZeroOnTheClipboard) {
  ASSERT_TRUE(Testing::PutTextOnClipboard(window_.Get(), L"舊的內容"));
  EXPECT_TRUE(MainWindow::CopyToClipboard(L""));
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
  std::optional<Testing::ClipboardText> pasted = Testing::ReadClipboardText(window_.Get());
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(pasted->Text, L"");
  EXPECT_EQ(pasted->Bytes, 2u) << "a 2-byte block";
}

// Another window, on its own thread, holds the clipboard open until told to let go.
class ClipboardHolder {
public:
  // The thread puts text on the clipboard with its own message-only window and then reopens it to
  // keep it held. The constructor waits up to 10 s for ready_, so holding_ is set before Owner()
  // is read.
  explicit ClipboardHolder(const std::wstring &text) {
    thread_ = std::thread([this, text] {
      HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      // The clipboard is only reopened if the put succeeded; held records whether a CloseClipboard
      // is owed.
      bool held = Testing::PutTextOnClipboard(owner, text) && OpenClipboard(owner);
      holding_ = owner;
      SetEvent(ready_);
      // The time limit lets the thread finish even if done_ is never signalled.
      WaitForSingleObject(done_, 10000);
      // The clipboard is closed on the thread that opened it, before its window is destroyed.
      if (held) CloseClipboard();
      DestroyWindow(owner);
    });
    WaitForSingleObject(ready_, 10000);
  }
  // Release must run before the handles are closed, because the thread is still waiting on done_.
  ~ClipboardHolder() {
    Release();
    CloseHandle(ready_);
    CloseHandle(done_);
  }
  HWND Owner() const { return holding_; }
  // Safe to call twice: the test calls it early, then the destructor calls it again. The
  // manual-reset event is simply set again, and joinable skips the second join.
  void Release() {
    SetEvent(done_);
    if (thread_.joinable()) thread_.join();
  }

private:
  // Both events are manual-reset and start unsignalled. Member initializers run before the
  // constructor body starts the thread, so the events exist before the lambda uses them.
  HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND holding_ = nullptr;
  std::thread thread_;
};

TEST_F(ClipboardTest, AClipboardHeldByAnotherWindowGivesTheFailureNoticeAndStaysUntouched) {
  window_.ShowReport(SampleReport());
  int copy = IndexOfCopy();
  ASSERT_GE(copy, 0);
  ClipboardHolder holder(L"別人的內容");
  ASSERT_NE(holder.Owner(), nullptr);
  // Confirms the holder's window really has the clipboard open before the copy is tried.
  ASSERT_EQ(GetOpenClipboardWindow(), holder.Owner());

  EXPECT_FALSE(MainWindow::CopyToClipboard(L"不會放上去"));
  MainWindow::Click(MainWindow::Buttons[copy]);
  ASSERT_TRUE(MainWindow::Notice.has_value());
  EXPECT_EQ(*MainWindow::Notice, CannotCopy);
  EXPECT_EQ(GetOpenClipboardWindow(), holder.Owner()) << "someone else's open clipboard was closed";

  // Lets the holder close the clipboard so that it can be read back.
  holder.Release();
  std::optional<Testing::ClipboardText> pasted = Testing::ReadClipboardText(window_.Get());
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(pasted->Text, L"別人的內容");
}

// Runs once with another window as the previous owner and once with the program's own window. Each
// time, the copy must also remove a registered format and CF_BITMAP, not just replace the text.
TEST_F(ClipboardTest, ACopyReplacesEverythingThatWasOnTheClipboard) {
  const UINT registered = RegisterClipboardFormatW(L"Tarvelin.Tests.RegisteredFormat");
  ASSERT_NE(registered, 0u);
  Testing::HiddenWindow other;
  ASSERT_NE(other.Handle(), nullptr);
  struct Case {
    const char *previousOwner;
    HWND owner;
  } cases[] = {{"another window", other.Handle()}, {"the program's own window", window_.Get()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.previousOwner);
    ASSERT_TRUE(Testing::PutMixedContentOnClipboard(c.owner, registered));
    ASSERT_TRUE(IsClipboardFormatAvailable(registered));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    EXPECT_TRUE(MainWindow::CopyToClipboard(L"新的內容"));
    EXPECT_FALSE(IsClipboardFormatAvailable(registered)) << "the registered format was left on the clipboard";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP)) << "the bitmap was left on the clipboard";
    std::optional<Testing::ClipboardText> pasted = Testing::ReadClipboardText(window_.Get());
    ASSERT_TRUE(pasted.has_value());
    EXPECT_EQ(pasted->Text, L"新的內容");
  }
}

// The second copy can only succeed if the first left the clipboard closed; the CR LF inside the
// text must survive unchanged.
TEST_F(ClipboardTest, TheClipboardCanBeUsedAgainRightAfterACopy) {
  EXPECT_TRUE(MainWindow::CopyToClipboard(L"第一次"));
  EXPECT_TRUE(MainWindow::CopyToClipboard(L"第二次\r\n第二行"));
  std::optional<Testing::ClipboardText> pasted = Testing::ReadClipboardText(window_.Get());
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(pasted->Text, L"第二次\r\n第二行");
}

} // namespace
} // namespace Tarvelin
