/*
 * Tests how MainWindow runs its remedies, confirms the firmware restart and shows timed notices.
 * The fixture swaps the launch calls for recorders through ScopedSeam. The recorders write into
 * the global Recorder g, which the fixture resets at construction and Restart resets between table
 * cases. Each process or shell start is answered with fresh event handles, so a test can check
 * afterwards that the code closed every one. Message boxes are recorded and answered from
 * g.Answer, and a live window receives the repaint requests and timer messages.
 */
#include <gtest/gtest.h>

#include "app/launch.h"
#include "app/main_window.h"
#include "checks/seam.h"
#include "support/live_window.h"

#include <string>
#include <vector>

namespace Tarvelin {
namespace {

using MainWindow::Action;
using MainWindow::Button;
using Testing::LiveWindow;

// What the recorders saw, and what they answer. Nothing is ever really started: each
// start is recorded and answered with events standing in for process and thread handles.
struct Recorder {
  // answers
  BOOL ShellResult = TRUE;
  // When false, a successful shell start hands back no process handle.
  bool ShellGivesProcess = true;
  BOOL ProcessResult = TRUE;
  DWORD WaitResult = WAIT_OBJECT_0;
  BOOL ExitReadResult = TRUE;
  DWORD ExitCode = 0;
  int Answer = IDCANCEL;

  // what was asked
  int ShellStarts = 0;
  SHELLEXECUTEINFOW Shell{};
  std::wstring ShellFile;
  int ProcessStarts = 0;
  std::wstring Application;
  std::wstring CommandLine;
  // These start at the opposite of what the tests expect (TRUE and all bits set), so an
  // expectation of FALSE or 0 holds only if a call was recorded.
  BOOL InheritHandles = TRUE;
  DWORD CreationFlags = 0xFFFFFFFF;
  bool NoEnvironment = false;
  bool NoDirectory = false;
  bool NoAttributes = false;
  STARTUPINFOW Startup{};
  std::vector<HANDLE> Handles; // every handle given out
  int Waits = 0;
  DWORD WaitMilliseconds = 0;
  struct Box {
    HWND Owner;
    std::wstring Text, Caption;
    UINT Style;
  };
  std::vector<Box> Boxes;
};

Recorder g;

HANDLE NewHandle() {
  // Real, manual-reset, unsignalled events: the code under test can close them with CloseHandle,
  // and IsOpenHandle can later tell whether it did. RecordWait never waits on them.
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g.Handles.push_back(handle);
  return handle;
}

BOOL WINAPI RecordShell(SHELLEXECUTEINFOW *info) {
  ++g.ShellStarts;
  g.Shell = *info;
  g.ShellFile = info->lpFile ? info->lpFile : L"";
  // A handle is handed out only for a successful start, and only when ShellGivesProcess allows it.
  info->hProcess = g.ShellResult && g.ShellGivesProcess ? NewHandle() : nullptr;
  return g.ShellResult;
}

BOOL WINAPI RecordProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                          LPPROCESS_INFORMATION processInformation) {
  ++g.ProcessStarts;
  g.Application = application ? application : L"(null)";
  g.CommandLine = commandLine ? commandLine : L"(null)";
  g.InheritHandles = inheritHandles;
  g.CreationFlags = creationFlags;
  g.NoEnvironment = environment == nullptr;
  g.NoDirectory = currentDirectory == nullptr;
  g.NoAttributes = processAttributes == nullptr && threadAttributes == nullptr;
  g.Startup = *startupInfo;
  // The call is recorded even when it fails. A failed start hands out no handles, so there is
  // nothing for the code to close.
  if (!g.ProcessResult) return FALSE;
  processInformation->hProcess = NewHandle();
  processInformation->hThread = NewHandle();
  processInformation->dwProcessId = 4242;
  processInformation->dwThreadId = 4243;
  return TRUE;
}

DWORD WINAPI RecordWait(HANDLE, DWORD milliseconds) {
  ++g.Waits;
  g.WaitMilliseconds = milliseconds;
  return g.WaitResult;
}

BOOL WINAPI RecordExitCode(HANDLE, LPDWORD exitCode) {
  // On a failed read the output is left untouched.
  if (!g.ExitReadResult) return FALSE;
  *exitCode = g.ExitCode;
  return TRUE;
}

int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  g.Boxes.push_back({owner, text, caption, style});
  // The first box is the firmware confirmation and gets g.Answer. Any later box, which is the
  // failure message, is answered IDOK.
  return g.Boxes.size() == 1 ? g.Answer : IDOK;
}

bool IsOpenHandle(HANDLE handle) {
  DWORD flags;
  // GetHandleInformation fails on a closed handle, which is how a closed handle is told from an
  // open one.
  return GetHandleInformation(handle, &flags) != FALSE;
}

std::wstring SystemProgram(const wchar_t *file) {
  wchar_t directory[MAX_PATH];
  UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  // The full path the code must use: the system folder, a backslash and the file name.
  return std::wstring(directory, length) + L"\\" + file;
}

constexpr ULONG ShellMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
constexpr wchar_t CannotOpen[] = L"無法自動開啟，請依說明手動前往設定。";

class ActionsTest : public ::testing::Test {
protected:
  ActionsTest()
      : calls_(LaunchCallsSeam(), LaunchCalls{RecordShell, RecordProcess, RecordWait, RecordExitCode, RecordBox}) {
    g = Recorder{};
  }
  ~ActionsTest() override { CloseLeftovers(); }

  // Checks that the code closed every handle it was given, then starts a new record.
  void ExpectAllHandlesClosed() {
    for (HANDLE handle : g.Handles)
      EXPECT_FALSE(IsOpenHandle(handle)) << "handle left open";
  }
  void Restart() {
    CloseLeftovers();
    g = Recorder{};
  }

  LiveWindow window_;
  ScopedSeam<LaunchCalls> calls_;

private:
  static void CloseLeftovers() {
    for (HANDLE handle : g.Handles) {
      // Handles the code under test left open are closed here, so one case's leftovers cannot pass
      // or fail the next case's check.
      if (IsOpenHandle(handle)) CloseHandle(handle);
    }
    g.Handles.clear();
  }
};

struct ShellRemedy {
  Fix Remedy;
  const wchar_t *Target;
};

TEST_F(ActionsTest, ShellRemediesOpenTheirPageWithoutShellUiAndCloseTheProcess) {
  const ShellRemedy cases[] = {
      {Fix::WindowsUpdate, L"ms-settings:windowsupdate"},
      {Fix::CoreIsolation, L"windowsdefender://coreisolation"},
      {Fix::AppsSettings, L"ms-settings:appsfeatures"},
  };
  for (const ShellRemedy &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Remedy));
    // Each case starts from a fresh record, so the counts and the handle list belong to this
    // remedy alone.
    Restart();
    MainWindow::RunFix(c.Remedy);
    ASSERT_EQ(g.ShellStarts, 1);
    EXPECT_EQ(g.ProcessStarts, 0);
    EXPECT_EQ(g.ShellFile, c.Target);
    EXPECT_EQ(g.Shell.cbSize, sizeof(SHELLEXECUTEINFOW));
    EXPECT_EQ(g.Shell.fMask, ShellMask);
    EXPECT_EQ(g.Shell.lpVerb, nullptr);
    EXPECT_EQ(g.Shell.lpParameters, nullptr);
    EXPECT_EQ(g.Shell.lpDirectory, nullptr);
    EXPECT_EQ(g.Shell.nShow, SW_SHOWNORMAL);
    ExpectAllHandlesClosed();
    EXPECT_FALSE(MainWindow::Notice.has_value());
  }
}

TEST_F(ActionsTest, DotnetDownloadOpensAnHttpsPageWithTheDownloadPath) {
  MainWindow::RunFix(Fix::DotnetDownload);
  ASSERT_EQ(g.ShellStarts, 1);
  const std::wstring scheme = L"https://";
  // The host is not fixed by the test: it checks only the https scheme, a non-empty host and the
  // exact path after it.
  ASSERT_EQ(g.ShellFile.rfind(scheme, 0), 0u) << "not an HTTPS address";
  size_t hostEnd = g.ShellFile.find(L'/', scheme.size());
  ASSERT_NE(hostEnd, std::wstring::npos);
  EXPECT_GT(hostEnd, scheme.size()) << "no host";
  EXPECT_EQ(g.ShellFile.substr(hostEnd), L"/download/dotnet/10.0");
  EXPECT_EQ(g.Shell.fMask, ShellMask);
  EXPECT_EQ(g.Shell.lpParameters, nullptr);
  ExpectAllHandlesClosed();
}

struct DirectRemedy {
  Fix Remedy;
  const wchar_t *File;
  const wchar_t *Arguments; // as they follow the quoted path
};

TEST_F(ActionsTest, ToolRemediesStartTheSystemProgramDirectlyAndCloseBothHandles) {
  const DirectRemedy cases[] = {
      {Fix::WindowsFeatures, L"OptionalFeatures.exe", L""},
      {Fix::PowerOptions, L"control.exe", L" /name Microsoft.PowerOptions /page pageGlobalSettings"},
  };
  for (const DirectRemedy &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Remedy));
    Restart();
    MainWindow::RunFix(c.Remedy);
    ASSERT_EQ(g.ProcessStarts, 1);
    EXPECT_EQ(g.ShellStarts, 0);
    std::wstring path = SystemProgram(c.File);
    EXPECT_EQ(g.Application, path);
    // The application is the full system path, and the command line repeats it in quotes followed
    // by the arguments, which for OptionalFeatures.exe are empty.
    EXPECT_EQ(g.CommandLine, L"\"" + path + L"\"" + c.Arguments);
    EXPECT_EQ(g.CreationFlags, 0u);
    EXPECT_FALSE(g.InheritHandles);
    EXPECT_TRUE(g.NoEnvironment);
    EXPECT_TRUE(g.NoDirectory);
    EXPECT_TRUE(g.NoAttributes);
    EXPECT_EQ(g.Startup.cb, sizeof(STARTUPINFOW));
    EXPECT_EQ(g.Startup.dwFlags, 0u) << "no redirection and no show-window request";
    EXPECT_EQ(g.Waits, 0) << "only the firmware restart waits";
    ExpectAllHandlesClosed();
    EXPECT_FALSE(MainWindow::Notice.has_value());
  }
}

TEST_F(ActionsTest, ShellSuccessWithoutAProcessIsStillSuccess) {
  // A successful shell start that gives no process handle must not count as a failure.
  g.ShellGivesProcess = false;
  MainWindow::RunFix(Fix::AppsSettings);
  EXPECT_EQ(g.ShellStarts, 1);
  EXPECT_FALSE(MainWindow::Notice.has_value());
}

TEST_F(ActionsTest, ARemedyThatCannotStartShowsTheNotice) {
  const Fix remedies[] = {Fix::WindowsFeatures, Fix::WindowsUpdate, Fix::DotnetDownload,
                          Fix::PowerOptions,    Fix::CoreIsolation, Fix::AppsSettings};
  for (Fix remedy : remedies) {
    SCOPED_TRACE(static_cast<int>(remedy));
    Restart();
    // Both kinds of start fail, so whichever one a remedy uses, the notice must appear. Exactly
    // one attempt is made, and no message box takes the notice's place.
    g.ShellResult = FALSE;
    g.ProcessResult = FALSE;
    MainWindow::Notice.reset();
    window_.ForgetRepaint();
    MainWindow::RunFix(remedy);
    EXPECT_EQ(g.ShellStarts + g.ProcessStarts, 1);
    ASSERT_TRUE(MainWindow::Notice.has_value());
    EXPECT_EQ(*MainWindow::Notice, CannotOpen);
    EXPECT_TRUE(window_.RepaintRequested());
    EXPECT_TRUE(g.Boxes.empty());
  }
}

TEST_F(ActionsTest, NoRemedyAndUnknownValuesStartNothing) {
  // None and the cast values 8 and -1 must start nothing, whether they are run directly or through
  // a button click.
  for (Fix remedy : {Fix::None, static_cast<Fix>(8), static_cast<Fix>(-1)}) {
    SCOPED_TRACE(static_cast<int>(remedy));
    MainWindow::RunFix(remedy);
    Button button;
    button.Action = Action::Fix;
    button.Fix = remedy;
    MainWindow::Click(button);
  }
  EXPECT_EQ(g.ShellStarts + g.ProcessStarts, 0);
  EXPECT_TRUE(g.Boxes.empty());
  EXPECT_FALSE(MainWindow::Notice.has_value());
}

constexpr wchar_t ConfirmText[] =
    L"電腦將立即重新開機並進入 BIOS／UEFI 設定畫面。\n\n請先儲存並關閉所有開啟中的檔案。\n"
    L"進入後請開啟 Intel VT-x（Intel Virtualization Technology）或 AMD SVM "
    L"Mode，儲存後離開。\n\n確定要立即重新開機嗎？";
constexpr wchar_t FailedText[] = L"這台電腦無法直接重新開機進入 UEFI 設定（可能是舊式 BIOS）。\n請手動重新開機，並在開"
                                 L"機畫面出現時連按 Del、F2 或 F10（依主機板品牌而定）進入 BIOS。";

TEST_F(ActionsTest, DecliningTheFirmwareRestartDoesNothingAtAll) {
  // Cancel, No and 0 all count as declining: only the confirmation box appears, and nothing is
  // started.
  for (int answer : {IDCANCEL, IDNO, 0}) {
    SCOPED_TRACE(answer);
    Restart();
    g.Answer = answer;
    MainWindow::RunFix(Fix::Firmware);
    ASSERT_EQ(g.Boxes.size(), 1u);
    EXPECT_EQ(g.Boxes[0].Owner, window_.Get());
    EXPECT_EQ(g.Boxes[0].Caption, L"重新開機進入 BIOS");
    EXPECT_EQ(g.Boxes[0].Text, ConfirmText);
    EXPECT_EQ(g.Boxes[0].Style, 0x131u);
    EXPECT_EQ(g.ProcessStarts + g.ShellStarts, 0);
    EXPECT_FALSE(MainWindow::Notice.has_value());
  }
}

struct RestartCase {
  const char *Name;
  BOOL Started;
  DWORD WaitResult;
  BOOL ExitRead;
  DWORD ExitCode;
  bool FailureBox;
};

TEST_F(ActionsTest, ConfirmedFirmwareRestartRunsShutdownAndReportsWhatWentWrong) {
  // Only an exit code of 0, or a process still running after the wait, shows no failure box. Every
  // other outcome, a failed start included, adds the second box.
  const RestartCase cases[] = {
      {"ends with 0", TRUE, WAIT_OBJECT_0, TRUE, 0, false},
      {"ends with 1", TRUE, WAIT_OBJECT_0, TRUE, 1, true},
      {"ends with 0xFFFFFFFF", TRUE, WAIT_OBJECT_0, TRUE, 0xFFFFFFFF, true},
      {"still running after the wait", TRUE, WAIT_TIMEOUT, TRUE, STILL_ACTIVE, false},
      {"the wait fails", TRUE, WAIT_FAILED, TRUE, 0, true},
      {"the exit code cannot be read", TRUE, WAIT_OBJECT_0, FALSE, 0, true},
      {"cannot be started", FALSE, WAIT_OBJECT_0, TRUE, 0, true},
  };
  for (const RestartCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    g.Answer = IDOK;
    g.ProcessResult = c.Started;
    g.WaitResult = c.WaitResult;
    g.ExitReadResult = c.ExitRead;
    g.ExitCode = c.ExitCode;
    MainWindow::RunFix(Fix::Firmware);

    ASSERT_EQ(g.ProcessStarts, 1);
    EXPECT_EQ(g.ShellStarts, 0);
    std::wstring path = SystemProgram(L"shutdown.exe");
    EXPECT_EQ(g.Application, path);
    EXPECT_EQ(g.CommandLine, L"\"" + path + L"\" /r /fw /t 0");
    EXPECT_EQ(g.CreationFlags, static_cast<DWORD>(CREATE_NO_WINDOW));
    EXPECT_FALSE(g.InheritHandles);
    // Only a started process is waited on, for 10000 ms.
    EXPECT_EQ(g.Waits, c.Started ? 1 : 0);
    if (c.Started) {
      EXPECT_EQ(g.WaitMilliseconds, 10000u);
    }
    ExpectAllHandlesClosed();
    ASSERT_EQ(g.Boxes.size(), c.FailureBox ? 2u : 1u);
    if (c.FailureBox) {
      EXPECT_EQ(g.Boxes[1].Owner, window_.Get());
      EXPECT_EQ(g.Boxes[1].Caption, L"無法自動進入 BIOS");
      EXPECT_EQ(g.Boxes[1].Text, FailedText);
      EXPECT_EQ(g.Boxes[1].Style, 0x40u);
    }
    EXPECT_FALSE(MainWindow::Notice.has_value()) << "the firmware restart never shows a notice";
  }
}

TEST_F(ActionsTest, ClickRunsTheButtonsRemedyAndIgnoresUnknownActions) {
  Button fix;
  fix.Action = Action::Fix;
  fix.Fix = Fix::PowerOptions;
  MainWindow::Click(fix);
  EXPECT_EQ(g.ProcessStarts, 1);
  EXPECT_NE(g.CommandLine.find(L"control.exe"), std::wstring::npos);

  Button unknown = fix;
  // A cast action value, 3, must start nothing: the count stays at the single start from the first
  // click.
  unknown.Action = static_cast<Action>(3);
  MainWindow::Click(unknown);
  EXPECT_EQ(g.ProcessStarts, 1);
  EXPECT_FALSE(MainWindow::Notice.has_value());
}

TEST_F(ActionsTest, CopyWithoutAReportDoesNothing) {
  Button copy;
  copy.Action = Action::Copy;
  window_.ForgetRepaint();
  // With no report to copy, Click must neither show a notice nor ask for a repaint.
  MainWindow::Click(copy);
  EXPECT_FALSE(MainWindow::Notice.has_value());
  EXPECT_FALSE(window_.RepaintRequested());
}

TEST_F(ActionsTest, OnlyTimerOneEndsTheNotice) {
  MainWindow::ShowNotice(L"第一則");
  MainWindow::ShowNotice(L"第二則");
  ASSERT_TRUE(MainWindow::Notice.has_value());
  EXPECT_EQ(*MainWindow::Notice, L"第二則");
  EXPECT_TRUE(window_.RepaintRequested());

  window_.ForgetRepaint();
  // A timer message with id 2 changes nothing; only id 1 ends the notice and asks for a repaint.
  EXPECT_EQ(window_.Send(WM_TIMER, 2), 0);
  EXPECT_EQ(*MainWindow::Notice, L"第二則");
  EXPECT_FALSE(window_.RepaintRequested());

  EXPECT_EQ(window_.Send(WM_TIMER, 1), 0);
  EXPECT_FALSE(MainWindow::Notice.has_value());
  EXPECT_TRUE(window_.RepaintRequested());
  // Timer 1 was stopped with the notice.
  EXPECT_FALSE(KillTimer(window_.Get(), 1));
}

TEST_F(ActionsTest, ANewNoticeLastsThreeSecondsFromTheLatestOne) {
  MainWindow::ShowNotice(L"第一則");
  window_.Pump(2000);
  ASSERT_TRUE(MainWindow::Notice.has_value());
  // Showing a notice restarts its timer. At 3.6 s a timer kept from the first notice would already
  // have ended this one; at 6.1 s it has ended.
  MainWindow::ShowNotice(L"第二則");
  window_.Pump(1600); // 3.6 s after the first notice, 1.6 s after the second
  ASSERT_TRUE(MainWindow::Notice.has_value()) << "the first notice's timer ended the second one";
  EXPECT_EQ(*MainWindow::Notice, L"第二則");
  window_.Pump(2500); // 4.1 s after the second
  EXPECT_FALSE(MainWindow::Notice.has_value());
}

} // namespace
} // namespace Tarvelin
