/*
 * Builds the GPU partitioning row from the adapters found and the hypervisor facts. The cases run
 * in a fixed order: no adapters fails; a host that is not the root partition warns without
 * querying; an unreadable WMI answer warns; an empty partitionable list fails. Otherwise each
 * adapter's "VEN_xxxx&DEV_xxxx" is looked for, ignoring case, inside Hyper-V's partitionable GPU
 * names. The WMI call goes through g_platform, which tests replace through GpuPartitioningSeam.
 */
#include "checks/gpu_partitioning.h"

#include "checks/hardware.h"
#include "checks/text.h"
#include "checks/wmi.h"

#include <algorithm>

namespace Tarvelin::Probe {

namespace {

GpuPartitioningPlatform g_platform = {QueryWmiStrings};

// The adapter's name, with its video memory when the driver records any.
std::wstring AdapterLine(const Gpu &adapter) {
  // A VramBytes of 0 means no memory was recorded, so the memory size is left out.
  if (adapter.VramBytes > 0) return adapter.Name + L"（顯示記憶體 " + FormatBytes(adapter.VramBytes) + L"）";
  return adapter.Name;
}

std::wstring AdapterLines(const std::vector<Gpu> &adapters) {
  std::wstring lines;
  for (size_t i = 0; i < adapters.size(); ++i) {
    if (i > 0) lines += L'\n';
    lines += AdapterLine(adapters[i]);
  }
  return lines;
}

// Hyper-V's names carry the PCI ids in either letter case.
bool IsPartitionable(const Gpu &adapter, const std::vector<std::wstring> &partitionableNames) {
  // An empty id would be found in every name, because searching for an empty string matches at 0.
  if (adapter.VenDev.empty()) return false;
  const std::wstring venDev = Text::ToUpperInvariant(adapter.VenDev);
  return std::ranges::any_of(partitionableNames, [&](const std::wstring &name) {
    return Text::ToUpperInvariant(name).find(venDev) != std::wstring::npos;
  });
}

} // namespace

GpuPartitioningPlatform &GpuPartitioningSeam() { return g_platform; }

CheckItem CheckGpuPartitioning(HypervisorInfo hv, const std::vector<Gpu> &adapters) {
  const wchar_t *title = L"顯示卡 GPU 分割（GPU-P）";
  if (adapters.empty())
    return {title, Level::Fail, L"找不到 NVIDIA／AMD／Intel 顯示卡，或尚未安裝官方顯示卡驅動程式。", Fix::None};

  const std::wstring lines = AdapterLines(adapters);
  if (!hv.RootPartition)
    return {title, Level::Warn, lines + L"\n需先啟用 Hyper-V 才能確認顯示卡驅動是否支援 GPU 分割。啟用後請再檢測一次。",
            Fix::None};

  const std::optional<std::vector<std::wstring>> names =
      g_platform.QueryWmiStrings(L"root\\virtualization\\v2", L"SELECT Name FROM Msvm_PartitionableGpu", L"Name");
  // nullopt (the query failed) is kept apart from an empty list (nothing is partitionable).
  if (!names)
    return {title, Level::Warn, lines + L"\n無法讀取 Hyper-V 顯示卡資訊，請以系統管理員身分重新檢測。", Fix::None};
  if (names->empty())
    return {title, Level::Fail,
            lines + L"\n目前的顯示卡或驅動程式不支援 GPU 分割。"
                    L"請從顯示卡官方網站更新為最新版驅動程式後再檢測；部分較舊或特定型號的顯示卡不支援。",
            Fix::None};

  // Once any adapter matches, every line carries its own mark.
  std::wstring marked;
  bool anyMatched = false;
  for (size_t i = 0; i < adapters.size(); ++i) {
    const bool partitionable = IsPartitionable(adapters[i], *names);
    anyMatched = anyMatched || partitionable;
    if (i > 0) marked += L'\n';
    marked += AdapterLine(adapters[i]);
    marked += partitionable ? L"：支援 GPU 分割" : L"：不支援分割";
  }
  if (anyMatched) return {title, Level::Pass, marked, Fix::None};
  // If Hyper-V lists two GPUs but no id matches, the row still passes: the lines stay unmarked and
  // the text reports the count 2.
  return {title, Level::Pass, lines + L"\n系統回報 " + std::to_wstring(names->size()) + L" 張顯示卡支援 GPU 分割。",
          Fix::None};
}

} // namespace Tarvelin::Probe
