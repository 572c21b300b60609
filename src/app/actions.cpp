#include "app/launch.h"
#include "app/main_window.h"
#include "app/window_messages.h"

#include <array>
#include <string>

namespace Tarvelin {

namespace {

LaunchCalls g_calls;

} // namespace

LaunchCalls &LaunchCallsSeam() { return g_calls; }

namespace MainWindow {

namespace {

constexpr UINT_PTR NoticeTimer = 1;
constexpr UINT NoticeMilliseconds = 3000;
constexpr DWORD RestartWaitMilliseconds = 10000;

// Owns one kernel handle. Close reports whether closing worked; the destructor closes
// a handle still held on the paths that leave early.
class OwnedHandle {
public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle &) = delete;
  OwnedHandle &operator=(const OwnedHandle &) = delete;
  ~OwnedHandle() { Close(); }

  HANDLE Get() const { return handle_; }
  bool Close() {
    if (!handle_) return true;
    HANDLE handle = handle_;
    handle_ = nullptr;
    return CloseHandle(handle) != FALSE;
  }

private:
  HANDLE handle_;
};

// Owns the process and thread handles of a started program. Close reports whether
// closing both worked.
class StartedProcess {
public:
  explicit StartedProcess(const PROCESS_INFORMATION &started) : process_(started.hProcess), thread_(started.hThread) {}

  HANDLE Process() const { return process_.Get(); }
  bool Close() {
    const bool threadClosed = thread_.Close();
    const bool processClosed = process_.Close();
    return threadClosed && processClosed;
  }

private:
  OwnedHandle process_;
  OwnedHandle thread_;
};

// Up to four arguments, each passed as it is; unused slots stay null.
using Arguments = std::array<const wchar_t *, 4>;

struct Remedy {
  Tarvelin::Fix Fix;
  bool ThroughShell; // a page or address opened by the shell, else a program of the system directory
  const wchar_t *Target;
  Arguments Args;
};

constexpr Remedy Remedies[] = {
    {Fix::WindowsFeatures, false, L"OptionalFeatures.exe", {}},
    {Fix::WindowsUpdate, true, L"ms-settings:windowsupdate", {}},
    {Fix::DotnetDownload, true, L"https://dotnet.microsoft.com/download/dotnet/10.0", {}},
    {Fix::PowerOptions, false, L"control.exe", {L"/name", L"Microsoft.PowerOptions", L"/page", L"pageGlobalSettings"}},
    {Fix::CoreIsolation, true, L"windowsdefender://coreisolation", {}},
    {Fix::AppsSettings, true, L"ms-settings:appsfeatures", {}},
};

// The full path of a program in the system directory; empty when the directory is unknown.
std::wstring SystemProgramPath(const wchar_t *file) {
  UINT size = GetSystemDirectoryW(nullptr, 0);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  UINT length = GetSystemDirectoryW(path.data(), size);
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return path + L'\\' + file;
}

// Starts a program of the system directory without the shell: its path in quotes, then
// each argument after one blank. The caller owns both handles of the result.
bool StartDirect(const wchar_t *file, const Arguments &args, DWORD creationFlags, PROCESS_INFORMATION &started) {
  std::wstring path = SystemProgramPath(file);
  if (path.empty()) return false;
  std::wstring commandLine = L"\"" + path + L"\"";
  for (const wchar_t *arg : args) {
    if (arg) commandLine += std::wstring(L" ") + arg;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  started = {};
  return g_calls.StartProcess(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                              nullptr, &startup, &started) != FALSE;
}

// Opens a page or address with its default handler. The shell shows no error of its
// own, so a failure comes back here.
bool StartThroughShell(const wchar_t *target) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  info.lpFile = target;
  info.nShow = SW_SHOWNORMAL;
  if (!g_calls.StartThroughShell(&info)) return false;
  // The shell may succeed without handing back a process.
  return OwnedHandle(info.hProcess).Close();
}

bool StartRemedy(const Remedy &remedy) {
  if (remedy.ThroughShell) return StartThroughShell(remedy.Target);
  PROCESS_INFORMATION started;
  if (!StartDirect(remedy.Target, remedy.Args, 0, started)) return false;
  return StartedProcess(started).Close();
}

// Runs the firmware restart command and returns its outcome: its exit code, 0 when it
// is still running after the bounded wait, -1 when it could not be started or read.
long RunRestartCommand() {
  try {
    PROCESS_INFORMATION started;
    if (!StartDirect(L"shutdown.exe", {L"/r", L"/fw", L"/t", L"0"}, CREATE_NO_WINDOW, started)) return -1;
    StartedProcess process(started);
    long code = -1;
    DWORD waited = g_calls.WaitForProcess(process.Process(), RestartWaitMilliseconds);
    if (waited == WAIT_TIMEOUT) {
      code = 0;
    } else if (waited == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      if (g_calls.ReadExitCode(process.Process(), &exitCode)) code = static_cast<long>(exitCode);
    }
    return process.Close() ? code : -1;
  } catch (...) {
    return -1;
  }
}

} // namespace

void Click(const Button &button) {
  switch (button.Action) {
  case Action::Recheck: StartProbe(); break;
  case Action::Copy: {
    // The probe thread may replace the report meanwhile; this copy keeps the one read here.
    std::shared_ptr<const Report> report = LoadCurrentReport();
    if (!report) return;
    bool copied = CopyToClipboard(report->ToPlainText());
    ShowNotice(copied ? L"已複製檢測結果，可直接貼給賣家或客服。" : L"無法存取剪貼簿，請再試一次。");
    break;
  }
  case Action::Fix: RunFix(button.Fix); break;
  default: break;
  }
}

void RunFix(Tarvelin::Fix fix) {
  if (fix == Fix::Firmware) {
    RebootToFirmware();
    return;
  }
  for (const Remedy &remedy : Remedies) {
    if (remedy.Fix != fix) continue;
    if (!StartRemedy(remedy)) ShowNotice(L"無法自動開啟，請依說明手動前往設定。");
    return;
  }
}

void RebootToFirmware() {
  int answer = g_calls.AskUser(Hwnd,
                               L"電腦將立即重新開機並進入 BIOS／UEFI 設定畫面。\n"
                               L"\n"
                               L"請先儲存並關閉所有開啟中的檔案。\n"
                               L"進入後請開啟 Intel VT-x（Intel Virtualization Technology）或 AMD SVM "
                               L"Mode，儲存後離開。\n"
                               L"\n"
                               L"確定要立即重新開機嗎？",
                               L"重新開機進入 BIOS", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
  if (answer != IDOK) return;
  if (RunRestartCommand() == 0) return;
  g_calls.AskUser(Hwnd,
                  L"這台電腦無法直接重新開機進入 UEFI 設定（可能是舊式 BIOS）。\n"
                  L"請手動重新開機，並在開機畫面出現時連按 Del、F2 或 F10（依主機板品牌而定）進入 BIOS。",
                  L"無法自動進入 BIOS", MB_OK | MB_ICONINFORMATION);
}

void ShowNotice(const std::wstring &text) {
  Notice = text;
  // Setting timer 1 again replaces it, so the notice lasts 3 s from the latest call.
  SetTimer(Hwnd, NoticeTimer, NoticeMilliseconds, nullptr);
  Invalidate();
}

void OnTimer(HWND hwnd, WPARAM timer) {
  if (timer != NoticeTimer) return;
  KillTimer(hwnd, NoticeTimer);
  Notice.reset();
  Invalidate();
}

} // namespace MainWindow
} // namespace Tarvelin
