#pragma once

#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace Tarvelin {

// A failed COM, Direct2D or DirectWrite call, carrying its HRESULT.
class HResultError : public std::runtime_error {
public:
  explicit HResultError(HRESULT result) : std::runtime_error(Describe(result)), result_(result) {}

  HRESULT Result() const { return result_; }

private:
  static std::string Describe(HRESULT result) {
    char text[32];
    std::snprintf(text, sizeof text, "HRESULT 0x%08lX", static_cast<unsigned long>(result));
    return text;
  }

  HRESULT result_;
};

inline void ThrowIfFailed(HRESULT result) {
  if (FAILED(result)) throw HResultError(result);
}

// The error of a Win32 call that has just failed. A call may fail without setting an error
// code, and HRESULT_FROM_WIN32(0) would be a success; such a failure is E_FAIL.
inline HResultError LastError() {
  const DWORD error = GetLastError();
  return HResultError(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error));
}

} // namespace Tarvelin
