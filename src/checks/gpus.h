#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The vendor and device ids of a PCI device id.
struct VenDevMatch {
  std::wstring_view Vendor; // group 1: four of 0-9, A-F
  std::wstring_view Device; // group 2
};

// The pattern VEN_([0-9A-F]{4})&DEV_([0-9A-F]{4}): ordinal and case-sensitive, the
// leftmost match wins. The match refers into the searched text.
struct VenDevPattern {
  std::optional<VenDevMatch> Search(std::wstring_view text) const;
};
inline constexpr VenDevPattern VenDevRe{};

// How ListGpus lists the display class key's subkeys. A real run uses SubkeyNames;
// tests put in a listing that fails part way with ScopedSeam (checks/seam.h).
struct GpuListing {
  std::vector<std::wstring> (*ListSubkeys)(HKEY key, LSTATUS *status);
};

GpuListing &GpuListingSeam();

} // namespace Tarvelin::Probe
