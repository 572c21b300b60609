#include "checks/gpus.h"

#include "checks/registry.h"
#include "checks/text.h"

#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <variant>

namespace Tarvelin::Probe {

namespace {

GpuListing g_listing{SubkeyNames};

constexpr wchar_t kDisplayClass[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

bool IsUpperHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }

// Four hexadecimal digits at `at`.
bool HexIdAt(std::wstring_view text, size_t at) {
  for (size_t i = 0; i < 4; ++i)
    if (!IsUpperHexDigit(text[at + i])) return false;
  return true;
}

const wchar_t *VendorName(std::wstring_view vendorId) {
  if (vendorId == L"10DE") return L"NVIDIA";
  if (vendorId == L"1002") return L"AMD";
  if (vendorId == L"8086") return L"Intel";
  return nullptr;
}

// Driver instances are named by four decimal digits, of any script.
bool IsInstanceName(const std::wstring &name) {
  if (name.size() != 4) return false;
  for (wchar_t c : name)
    if (!Text::IsDecimalDigit(c)) return false;
  return true;
}

// The adapter one driver instance describes, if it is one that counts.
std::optional<Gpu> ReadAdapter(HKEY key) {
  std::wstring description = ReadText(key, L"DriverDesc").value_or(L"");
  std::wstring deviceId = Text::ToUpperInvariant(ReadText(key, L"MatchingDeviceId").value_or(L""));
  if (description.empty() || !deviceId.starts_with(L"PCI\\")) return std::nullopt;
  std::optional<VenDevMatch> ids = VenDevRe.Search(deviceId);
  if (!ids) return std::nullopt;
  const wchar_t *vendor = VendorName(ids->Vendor);
  if (!vendor) return std::nullopt;
  std::wstring venDev = L"VEN_" + std::wstring(ids->Vendor) + L"&DEV_" + std::wstring(ids->Device);
  return Gpu{std::move(description), vendor, std::move(venDev), ReadVramBytes(key)};
}

// A value as an integer of sizeof(Int) bytes: the registry integer of that size, or the
// first bytes of a byte value at least that long.
template <class Int> std::optional<Int> LeadingInteger(const RegValue &value) {
  if (const auto *number = std::get_if<std::make_signed_t<Int>>(&value)) return static_cast<Int>(*number);
  if (const auto *data = std::get_if<std::vector<uint8_t>>(&value); data && data->size() >= sizeof(Int)) {
    Int number;
    std::memcpy(&number, data->data(), sizeof number);
    return number;
  }
  return std::nullopt;
}

// Drops every adapter whose Name and VenDev both equal an earlier one's.
std::vector<Gpu> WithoutDuplicates(const std::vector<Gpu> &adapters) {
  std::unordered_set<std::wstring> seen;
  std::vector<Gpu> kept;
  for (const Gpu &adapter : adapters) {
    // VenDev has a fixed length, so the pair is unambiguous without a separator.
    if (seen.insert(adapter.VenDev + adapter.Name).second) kept.push_back(adapter);
  }
  return kept;
}

} // namespace

GpuListing &GpuListingSeam() { return g_listing; }

std::optional<VenDevMatch> VenDevPattern::Search(std::wstring_view text) const {
  constexpr std::wstring_view ven = L"VEN_", dev = L"&DEV_";
  constexpr size_t length = 17; // VEN_xxxx&DEV_xxxx
  for (size_t at = 0; at + length <= text.size(); ++at) {
    if (text.substr(at, 4) == ven && HexIdAt(text, at + 4) && text.substr(at + 8, 5) == dev && HexIdAt(text, at + 13))
      return VenDevMatch{text.substr(at + 4, 4), text.substr(at + 13, 4)};
  }
  return std::nullopt;
}

int64_t ReadVramBytes(HKEY adapterKey) {
  // Each value is read once and judged by the form it comes in.
  if (std::optional<int64_t> bytes =
          LeadingInteger<int64_t>(ReadValue(adapterKey, L"HardwareInformation.qwMemorySize")))
    return *bytes;
  if (std::optional<uint32_t> bytes =
          LeadingInteger<uint32_t>(ReadValue(adapterKey, L"HardwareInformation.MemorySize")))
    return *bytes;
  return 0;
}

std::vector<Gpu> ListGpus() {
  std::vector<Gpu> found;
  try {
    RegKey classKey = OpenLocalMachineKey(kDisplayClass);
    if (!classKey) return found;
    // A listing that fails part way still gives the names before the failure; the walk
    // covers those and ends there.
    LSTATUS listed = ERROR_SUCCESS;
    for (const std::wstring &name : g_listing.ListSubkeys(classKey.Get(), &listed)) {
      if (!IsInstanceName(name)) continue;
      LSTATUS opened = ERROR_SUCCESS;
      RegKey adapter = OpenKey(classKey.Get(), name, ActiveRegistryRoots().LocalMachine.View, &opened);
      if (!adapter) {
        if (opened == ERROR_FILE_NOT_FOUND) continue; // gone since the listing
        break;                                        // refused: keep what was found
      }
      if (std::optional<Gpu> gpu = ReadAdapter(adapter.Get())) found.push_back(std::move(*gpu));
    }
  } catch (...) {
    // Any failure ends the walk; the adapters found so far stand.
  }
  try {
    return WithoutDuplicates(found);
  } catch (...) {
    // Out of memory while sorting out duplicates: the adapters stand as found.
    return found;
  }
}

} // namespace Tarvelin::Probe
