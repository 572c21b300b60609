/*
 * Reads hypervisor facts from the processor identification instruction, then turns them into three
 * report rows using two registry keys and two processor feature queries. DetectHypervisor runs
 * first, and its HypervisorInfo is passed by value to CheckPhysicalMachine, CheckFirmware and
 * CheckHyperV. Every instruction and feature query goes through the g_platform function pointers,
 * which HypervisorSeam exposes for tests to swap. Registry keys are opened through
 * OpenLocalMachineKey.
 */
#include "checks/hypervisor.h"

#include "checks/registry.h"

#ifdef _MSC_VER
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include <cstring>

namespace Tarvelin::Probe {

namespace {

void ExecuteProcessorId(uint32_t leaf, uint32_t registers[4]) {
#ifdef _MSC_VER
  // __cpuidex fills signed ints; their bytes are copied unchanged into the unsigned registers, EAX
  // to EDX in order.
  int values[4];
  __cpuidex(values, static_cast<int>(leaf), 0);
  std::memcpy(registers, values, sizeof values);
#else
  // The raw instruction: the hypervisor leaves lie above the maximum that leaf 0 reports.
  __cpuid_count(leaf, 0, registers[0], registers[1], registers[2], registers[3]);
#endif
}

// Shared by every check in this file; real runs keep these two functions, and tests replace them
// through HypervisorSeam.
HypervisorPlatform g_platform{ExecuteProcessorId, IsProcessorFeaturePresent};

bool LocalMachineKeyExists(const wchar_t *path) { return static_cast<bool>(OpenLocalMachineKey(path)); }

} // namespace

HypervisorPlatform &HypervisorSeam() { return g_platform; }

HypervisorInfo DetectHypervisor() {
  HypervisorInfo info;
  uint32_t r[4];
  g_platform.ProcessorId(1, r);
  // Without the hypervisor-present bit no other leaf is queried and all three fields stay false.
  if (!(r[2] & (1u << 31))) return info;
  info.Present = true;

  g_platform.ProcessorId(0x40000000, r);
  char vendor[12];
  std::memcpy(vendor, &r[1], 4); // EBX, ECX, EDX, each little-endian
  std::memcpy(vendor + 4, &r[2], 4);
  std::memcpy(vendor + 8, &r[3], 4);
  // A different signature leaves MicrosoftHypervisor false, and RootPartition is then never read.
  info.MicrosoftHypervisor = std::memcmp(vendor, "Microsoft Hv", 12) == 0;

  if (info.MicrosoftHypervisor) {
    g_platform.ProcessorId(0x40000003, r);
    info.RootPartition = (r[1] & 1u) != 0;
  }
  return info;
}

CheckItem CheckPhysicalMachine(HypervisorInfo hv) {
  const bool guest = LocalMachineKeyExists(L"SOFTWARE\\Microsoft\\Virtual Machine\\Guest\\Parameters");
  // A Hyper-V host has Present, MicrosoftHypervisor and RootPartition all true, so only the guest
  // key can mark it as a virtual machine; a Hyper-V guest lacks RootPartition, and any
  // non-Microsoft hypervisor counts as a virtual machine at once.
  const bool virtualMachine =
      (hv.Present && !hv.MicrosoftHypervisor) || guest || (hv.MicrosoftHypervisor && !hv.RootPartition);
  const wchar_t *title = L"實體電腦確認";
  if (virtualMachine)
    return {title, Level::Fail, L"偵測到這台電腦本身是虛擬機。請在要安裝的實體電腦上執行檢測。", Fix::None};
  return {title, Level::Pass, L"正在實體電腦上執行。", Fix::None};
}

CheckItem CheckFirmware(HypervisorInfo hv) {
  const bool firmwareOn = g_platform.ProcessorFeature(PF_VIRT_FIRMWARE_ENABLED) != FALSE;
  const wchar_t *title = L"BIOS 虛擬化";
  // A running root partition passes without looking at firmwareOn, although the feature query
  // above has already run.
  if (hv.RootPartition) return {title, Level::Pass, L"已開啟（Hyper-V 虛擬化層正在運作）。", Fix::None};
  if (!firmwareOn)
    return {title, Level::Fail,
            L"BIOS／UEFI 中的虛擬化功能未開啟。\n"
            L"請重新開機進入 BIOS，開啟 Intel VT-x（Intel Virtualization Technology）或 AMD SVM Mode 後儲存。",
            Fix::Firmware};
  if (g_platform.ProcessorFeature(PF_SECOND_LEVEL_ADDRESS_TRANSLATION))
    return {title, Level::Pass, L"已在 BIOS／UEFI 中開啟，CPU 支援 SLAT。", Fix::None};
  return {title, Level::Fail, L"虛擬化已開啟，但 CPU 不支援 SLAT（第二層位址轉譯），無法使用 Hyper-V。", Fix::None};
}

CheckItem CheckHyperV(HypervisorInfo hv) {
  // Only the existence of the vmms service key is tested; none of its values are read.
  const bool installed = LocalMachineKeyExists(L"SYSTEM\\CurrentControlSet\\Services\\vmms");
  const wchar_t *title = L"Hyper-V 功能";
  if (!installed)
    return {title, Level::Warn, L"尚未啟用。可在「Windows 功能」中勾選 Hyper-V 後重新開機。", Fix::WindowsFeatures};
  if (!hv.RootPartition)
    return {title, Level::Warn, L"已安裝，但虛擬化層沒有在運作。請重新開機；若仍相同，請確認 BIOS 虛擬化已開啟。",
            Fix::WindowsFeatures};
  return {title, Level::Pass, L"已啟用並正在運作。", Fix::None};
}

} // namespace Tarvelin::Probe
