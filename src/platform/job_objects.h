#pragma once

#include <windows.h>

namespace Tarvelin::Platform {

// Processor-rate control of a job with a minimum and a maximum rate (Windows 10 and
// later); MinGW-w64's headers lack the flag and the two rates.
constexpr DWORD kJobCpuRateControlMinMaxRate = 0x10;

// JOBOBJECT_CPU_RATE_CONTROL_INFORMATION with its min/max form spelled out: the union
// holds one 32-bit rate or weight, or the two 16-bit rates (MinRate in the low half).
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
