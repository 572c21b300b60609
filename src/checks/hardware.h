#pragma once

#include "checks/gpus.h"
#include "checks/report.h"

#include <windows.h>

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

// ---- The readings split from the decisions, so each rule can be tried from a table.

// Where this process may run, as the system reports it.
struct AffinityFacts {
  uint64_t ProcessMask = 0;    // the process affinity; 0 when unknown or spread over several groups
  uint64_t SystemMask = 0;     // the processors of that same group
  int32_t GroupProcessors = 0; // active processors of the groups the process's threads are in; 0 when unknown
  int32_t TotalProcessors = 0; // active processors of the machine, all groups
  uint32_t CpuRateCap = 0;     // the job's processor-rate ceiling in 1/10000 of the machine; 0 for none
};

AffinityFacts ReadAffinityFacts();
// The number of logical processors the process may use: its affinity, lowered by a
// processor-rate ceiling of its job (a hard cap or a maximum rate); at least 1.
int32_t AvailableLogicalProcessors(const AffinityFacts &facts);

// The fixed, ready drives in letter order; throws when the drive list cannot be read.
std::vector<DriveSpace> ReadFixedDrives();
// The "硬碟空間" row for these drives.
CheckItem JudgeDisk(const std::vector<DriveSpace> &drives);

// The system calls behind the readings above. A real run uses the machine's own;
// tests put in their own answers with ScopedSeam (checks/seam.h).
struct HardwarePlatform {
  BOOL(WINAPI *ProcessorRecords)(LOGICAL_PROCESSOR_RELATIONSHIP, PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, PDWORD);
  BOOL(WINAPI *MemoryStatus)(LPMEMORYSTATUSEX);
  DWORD(WINAPI *LogicalDrives)();
  UINT(WINAPI *DriveType)(LPCWSTR);
  BOOL(WINAPI *FileAttributes)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
  BOOL(WINAPI *FreeSpace)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  BOOL(WINAPI *JobInformation)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD, LPDWORD);
};

HardwarePlatform &HardwareSeam();

} // namespace Tarvelin::Probe
