#pragma once

#include "checks/report.h"

#include <windows.h>

#include <cstdint>

namespace Tarvelin {

// What the processor identification instruction says about a hypervisor under Windows.
struct HypervisorInfo {
  bool Present = false;             // leaf 1, ECX bit 31
  bool MicrosoftHypervisor = false; // leaf 0x40000000 signature is "Microsoft Hv"
  bool RootPartition = false;       // leaf 0x40000003, EBX bit 0

  bool operator==(const HypervisorInfo &) const = default;
};

namespace Probe {

HypervisorInfo DetectHypervisor();
CheckItem CheckPhysicalMachine(HypervisorInfo hv);
CheckItem CheckFirmware(HypervisorInfo hv);
CheckItem CheckHyperV(HypervisorInfo hv);

// The processor's answers behind these checks. A real run uses the instruction and the
// system's feature query; tests put in their own with ScopedSeam (checks/seam.h).
struct HypervisorPlatform {
  // Executes the identification instruction for `leaf` with sub-leaf 0: EAX, EBX, ECX, EDX.
  void (*ProcessorId)(uint32_t leaf, uint32_t registers[4]);
  BOOL(WINAPI *ProcessorFeature)(DWORD feature);
};

HypervisorPlatform &HypervisorSeam();

} // namespace Probe

} // namespace Tarvelin
