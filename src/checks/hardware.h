#pragma once

#include "checks/gpus.h"
#include "checks/report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvelin::Probe {

struct CpuInfo {
  std::wstring Name;
  int32_t LogicalProcessors = 0;
  int32_t Cores = 0;

  bool operator==(const CpuInfo &) const = default;
};

struct DriveSpace {
  std::wstring Drive; // "C:"
  int64_t FreeBytes = 0;

  bool operator==(const DriveSpace &) const = default;
};

struct VmEstimate {
  bool Available = false;
  int32_t Count = 0;

  bool operator==(const VmEstimate &) const = default;
};

CpuInfo ReadCpu();
int32_t CountPhysicalCores();
CheckItem CheckProcessor(const CpuInfo &cpu);
int64_t ReadTotalMemory();
CheckItem CheckMemory(int64_t totalBytes);
CheckItem CheckDisk();

// A byte count as "12.5 GB" or "512 MB" (binary units, invariant formatting).
std::wstring FormatBytes(int64_t bytes);

VmEstimate EstimateConcurrentVms(int32_t logicalProcessors, int64_t totalMemoryBytes, const std::vector<Gpu> &adapters);

} // namespace Tarvelin::Probe
