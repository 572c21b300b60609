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

  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;

private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  DWORD error_ = 0;
};

} // namespace Tarvelin::Testing
