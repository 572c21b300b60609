#pragma once

#include <windows.h>

#include <shellapi.h>

namespace Tarvelin {

// The system calls through which the remedy buttons start programs, wait for them and
// ask the user. A real run always uses the system's own; tests swap in recorders with
// ScopedSeam (checks/seam.h) so that nothing is ever started or shown.
struct LaunchCalls {
  BOOL(WINAPI *StartThroughShell)(SHELLEXECUTEINFOW *info) = ::ShellExecuteExW;
  BOOL(WINAPI *StartProcess)
  (LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
   LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) = ::CreateProcessW;
  DWORD(WINAPI *WaitForProcess)(HANDLE handle, DWORD milliseconds) = ::WaitForSingleObject;
  BOOL(WINAPI *ReadExitCode)(HANDLE process, LPDWORD exitCode) = ::GetExitCodeProcess;
  int(WINAPI *AskUser)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) = ::MessageBoxW;
};

LaunchCalls &LaunchCallsSeam();

} // namespace Tarvelin
