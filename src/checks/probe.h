#pragma once

#include "checks/gpus.h"
#include "checks/hardware.h"
#include "checks/hypervisor.h"
#include "checks/report.h"

#include <vector>

namespace Tarvelin::Probe {

// The steps of one run, in the order they run. A real run uses the checks themselves;
// tests and the benchmark substitute single steps to make them fail or to time them.
struct RunSteps {
  HypervisorInfo (*DetectHypervisor)();
  std::vector<Gpu> (*ListGpus)();
  CheckItem (*CheckWindows)();
  CheckItem (*CheckPhysicalMachine)(HypervisorInfo);
  CheckItem (*CheckFirmware)(HypervisorInfo);
  CheckItem (*CheckHyperV)(HypervisorInfo);
  CheckItem (*CheckGpuPartitioning)(HypervisorInfo, const std::vector<Gpu> &);
  CpuInfo (*ReadCpu)();
  CheckItem (*CheckProcessor)(const CpuInfo &);
  int64_t (*ReadTotalMemory)();
  CheckItem (*CheckMemory)(int64_t);
  CheckItem (*CheckDisk)();
  CheckItem (*CheckDesktopRuntime)();
  std::vector<CheckItem> (*CheckConflicts)();
  VmEstimate (*EstimateConcurrentVms)(int32_t, int64_t, const std::vector<Gpu> &);
};

// The real checks of this machine.
const RunSteps &MachineSteps();

// The row that stands in for a check that failed.
CheckItem FallbackRow();

// Runs every check in its fixed order and returns the finished report. Each fixed
// check and reading is guarded; only a failing unguarded step (hypervisor facts,
// adapter list, estimate) leaves by an exception.
Report RunAll(const RunSteps &steps);
inline Report RunAll() { return RunAll(MachineSteps()); }

} // namespace Tarvelin::Probe
