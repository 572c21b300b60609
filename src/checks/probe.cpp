/*
 * Runs one detection pass: RunAll calls the steps of a RunSteps table in a fixed order and
 * collects their rows into a Report. The hypervisor facts and adapter list are read first and
 * shared with later checks. Each check is wrapped by AddRow and each reading by Safe, so a failure
 * there becomes a fallback row or an empty value instead of ending the run.
 */
#include "checks/probe.h"

#include "checks/conflicts.h"
#include "checks/desktop_runtime.h"
#include "checks/gpu_partitioning.h"
#include "checks/windows_edition.h"

#include <optional>

namespace Tarvelin::Probe {

namespace {

// Appends the check's row, or the fallback row when the check fails in any way.
template <class Check> void AddRow(Report &report, Check &&check) {
  try {
    report.Items.push_back(check());
  } catch (...) {
    report.Items.push_back(FallbackRow());
  }
}

// The reading's value, or the empty value of its type when the reading fails.
template <class Read> auto Safe(Read &&read) -> decltype(read()) {
  try {
    return read();
  } catch (...) {
    // Value-initialized: nullopt for the CPU reading, 0 for memory, an empty list for conflicts.
    return {};
  }
}

} // namespace

const RunSteps &MachineSteps() {
  // Aggregate initialization is positional, so these entries must stay in the same order as the
  // fields of RunSteps.
  static const RunSteps steps{DetectHypervisor,    ListGpus,        CheckWindows,         CheckPhysicalMachine,
                              CheckFirmware,       CheckHyperV,     CheckGpuPartitioning, ReadCpu,
                              CheckProcessor,      ReadTotalMemory, CheckMemory,          CheckDisk,
                              CheckDesktopRuntime, CheckConflicts,  EstimateConcurrentVms};
  return steps;
}

CheckItem FallbackRow() {
  return {L"檢測項目", Level::Warn, L"此項目無法完成檢測，請以系統管理員身分重新執行。", Fix::None};
}

Report RunAll(const RunSteps &steps) {
  Report report;
  const HypervisorInfo hv = steps.DetectHypervisor();
  const std::vector<Gpu> adapters = steps.ListGpus();

  AddRow(report, [&] { return steps.CheckWindows(); });
  AddRow(report, [&] { return steps.CheckPhysicalMachine(hv); });
  AddRow(report, [&] { return steps.CheckFirmware(hv); });
  AddRow(report, [&] { return steps.CheckHyperV(hv); });
  AddRow(report, [&] { return steps.CheckGpuPartitioning(hv, adapters); });

  // Wrapping the result in optional lets a failed reading show as nullopt; the processor row then
  // becomes the fallback row, and the estimate gets 0 logical processors.
  const std::optional<CpuInfo> cpu = Safe([&] { return std::optional<CpuInfo>(steps.ReadCpu()); });
  if (cpu)
    AddRow(report, [&] { return steps.CheckProcessor(*cpu); });
  else
    report.Items.push_back(FallbackRow());

  const int64_t memory = Safe([&] { return steps.ReadTotalMemory(); });
  AddRow(report, [&] { return steps.CheckMemory(memory); });
  AddRow(report, [&] { return steps.CheckDisk(); });
  AddRow(report, [&] { return steps.CheckDesktopRuntime(); });

  // Conflicts add zero or more rows; when the step fails none are added, not even a fallback row.
  const std::vector<CheckItem> conflicts = Safe([&] { return steps.CheckConflicts(); });
  report.Items.insert(report.Items.end(), conflicts.begin(), conflicts.end());

  const VmEstimate estimate = steps.EstimateConcurrentVms(cpu ? cpu->LogicalProcessors : 0, memory, adapters);
  report.EstimateAvailable = estimate.Available;
  report.EstimatedVmCount = estimate.Count;
  return report;
}

} // namespace Tarvelin::Probe
