#pragma once

#include <windows.h>

#include <cstdint>

namespace Tarvelin::Platform {

// Job processor-rate control with a minimum and a maximum rate (Windows 10 and
// later); not in MinGW-w64's headers.
constexpr DWORD kJobCpuRateControlMinMaxRate = 0x10;

// JOBOBJECT_CPU_RATE_CONTROL_INFORMATION with its min/max form spelled out: the
// union holds either one 32-bit rate (or weight) or two 16-bit rates.
struct JobCpuRateControl {
  DWORD ControlFlags;
  union {
    DWORD CpuRate;
    DWORD Weight;
    struct {
      WORD MinRate;
      WORD MaxRate;
    } MinMax;
  };
};
static_assert(sizeof(JobCpuRateControl) == sizeof(JOBOBJECT_CPU_RATE_CONTROL_INFORMATION));

} // namespace Tarvelin::Platform
