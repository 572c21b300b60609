#pragma once

#include "checks/gpus.h"
#include "checks/hypervisor.h"
#include "checks/report.h"

#include <optional>
#include <string>
#include <vector>

namespace Tarvelin::Probe {

// The row "顯示卡 GPU 分割（GPU-P）": whether Hyper-V reports the adapters as
// partitionable. Asks WMI only when adapters exist and Windows is the root partition.
CheckItem CheckGpuPartitioning(HypervisorInfo hv, const std::vector<Gpu> &adapters);

// The WMI call behind the check. A real run uses QueryWmiStrings; tests put in their
// own answers with ScopedSeam (checks/seam.h).
struct GpuPartitioningPlatform {
  std::optional<std::vector<std::wstring>> (*QueryWmiStrings)(const std::wstring &wmiNamespace,
                                                              const std::wstring &query, const std::wstring &property);
};

GpuPartitioningPlatform &GpuPartitioningSeam();

} // namespace Tarvelin::Probe
