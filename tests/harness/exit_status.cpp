// Runs one Windows program and records the exit code Windows (here Wine) keeps for it.
//
//   exit_status.exe <program> [arguments...]   with TARVELIN_EXIT_STATUS=<file>
//
// Wine's server kills a process whose threads have all ended but whose Unix process has not
// exited yet; on a busy machine that turns the status of a program that already finished
// into 137. The exit code kept by the system is set when the program ends and stays what
// it was, so this launcher writes it, in decimal, to the file named by TARVELIN_EXIT_STATUS
// once the program has ended. The launcher may be killed the same way at its own exit, but
// only after the file is written; no file means the launcher itself did not finish.
#include <windows.h>

#include <string>

namespace {

// The command line after the launcher's own name, by the rules that split a program name
// from its arguments: a quoted name ends at the next quote, an unquoted one at a blank.
const wchar_t *ArgumentsAfterProgramName(const wchar_t *commandLine) {
  const wchar_t *p = commandLine;
  if (*p == L'"') {
    for (++p; *p && *p != L'"'; ++p) {
    }
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t')
      ++p;
  }
  while (*p == L' ' || *p == L'\t')
    ++p;
  return p;
}

void WriteLine(HANDLE output, const std::string &text) {
  DWORD written = 0;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class Handle {
public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  HANDLE Get() const { return handle_; }

private:
  HANDLE handle_;
};

} // namespace

int main() {
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  wchar_t statusPath[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"TARVELIN_EXIT_STATUS", statusPath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    WriteLine(errors, "exit_status: TARVELIN_EXIT_STATUS names no file\n");
    return 2;
  }
  // The program started below has no use for it, nor any program it starts.
  SetEnvironmentVariableW(L"TARVELIN_EXIT_STATUS", nullptr);

  std::wstring commandLine = ArgumentsAfterProgramName(GetCommandLineW());
  if (commandLine.empty()) {
    WriteLine(errors, "exit_status: no program to run\n");
    return 2;
  }

  // The program writes to the launcher's own output and error streams.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = errors;
  for (HANDLE stream : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE)
      SetHandleInformation(stream, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    WriteLine(errors, "exit_status: the program could not be started (error " + std::to_string(GetLastError()) + ")\n");
    return 2;
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);

  DWORD exitCode = 0;
  if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.Get(), &exitCode)) {
    WriteLine(errors, "exit_status: the program's end could not be awaited\n");
    return 2;
  }

  Handle status(CreateFileW(statusPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string text = std::to_string(exitCode) + "\n";
  DWORD written = 0;
  if (status.Get() == INVALID_HANDLE_VALUE ||
      !WriteFile(status.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size() || !FlushFileBuffers(status.Get())) {
    WriteLine(errors, "exit_status: the exit code could not be recorded\n");
    return 2;
  }
  return exitCode == 0 ? 0 : 1;
}
