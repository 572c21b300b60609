#pragma once

#include <windows.h>

#include <string>

namespace Tarvelin::Testing {

// The program file started without the shell and with no arguments; ended at the close of
// the test if it is still running.
class RunningProgram {
public:
  explicit RunningProgram(const std::wstring &path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + path + L"\"";
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info_)) {
      CloseHandle(info_.hThread);
      started_ = true;
    } else {
      error_ = GetLastError();
    }
  }
  ~RunningProgram() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hProcess);
  }
  bool Started() const { return started_; }
  DWORD Error() const { return error_; }
  DWORD Id() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }

  // The program's own visible window of the given class, or null while it has none.
  HWND VisibleWindow(const wchar_t *className) const {
    struct Search {
      DWORD ProcessId;
      const wchar_t *ClassName;
      HWND Found;
    } search{info_.dwProcessId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto *s = reinterpret_cast<Search *>(context);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (owner != s->ProcessId || std::wstring(name) != s->ClassName || !IsWindowVisible(window)) return TRUE;
          s->Found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
  }

  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;

private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  DWORD error_ = 0;
};

} // namespace Tarvelin::Testing
