#pragma once

#include "checks/report.h"

#include <windows.h>

#include <shtypes.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarvelin::Probe {

// A runtime version of two to four components. An absent build or revision is -1, so it
// orders below any present one: 10.0 < 10.0.0 < 10.0.14 < 10.0.14.0 < 10.1.
struct RuntimeVersion {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Build = -1;
  int32_t Revision = -1;

  auto operator<=>(const RuntimeVersion &) const = default;

  // Present components only, in decimal, joined by ".".
  std::wstring ToString() const;

  // Two to four "."-separated components, each a decimal of 0 to 2^31-1; ASCII white space
  // around a component and a leading "+" are accepted. nullopt for anything else.
  static std::optional<RuntimeVersion> Parse(std::wstring_view text);
};

// The row for the runtime names found, in the order found (registry first, then folders).
CheckItem DesktopRuntimeRow(const std::vector<std::wstring> &names);

// Collects the installed desktop runtime versions from the registry and from the runtime's
// folder under Program Files, and rates the highest one of the required major release.
CheckItem CheckDesktopRuntime();

// The calls behind the two sources. A real run lists the registry values with ValueNames
// (checks/registry.h) and asks the shell for the Program Files folder; tests put in a
// folder of their own, or failing calls, with ScopedSeam (checks/seam.h).
struct DesktopRuntimePlatform {
  std::vector<std::wstring> (*ValueNames)(HKEY key, LSTATUS *status);
  HRESULT(WINAPI *KnownFolderPath)(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR *path);
};

DesktopRuntimePlatform &DesktopRuntimeSeam();

} // namespace Tarvelin::Probe
