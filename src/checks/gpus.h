#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvelin::Probe {

// One display adapter of NVIDIA, AMD or Intel on the PCI bus.
struct Gpu {
  std::wstring Name;   // "DriverDesc" as read, never empty
  std::wstring Vendor; // "NVIDIA", "AMD" or "Intel"
  std::wstring VenDev; // "VEN_xxxx&DEV_xxxx", upper-case hex
  int64_t VramBytes = 0;

  bool operator==(const Gpu &) const = default;
};

// The adapters of the display class key in registry order, de-duplicated; never fails.
std::vector<Gpu> ListGpus();

// Dedicated video memory recorded in one adapter key, or 0.
int64_t ReadVramBytes(HKEY adapterKey);

} // namespace Tarvelin::Probe
