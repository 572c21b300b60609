#pragma once

#include "checks/report.h"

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

} // namespace Probe

} // namespace Tarvelin
