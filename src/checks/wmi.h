#pragma once

#include <windows.h>

#include <objbase.h>

#include <optional>
#include <string>
#include <vector>

namespace Tarvelin::Probe {

// Runs one WQL query in a namespace of the local machine and returns the string
// property of every object found, in delivery order (duplicates kept).
//   nullopt: the query could not be run, or an object could not be read;
//   empty:   the query ran and gave no usable object.
// The calling thread must be in the multithreaded apartment with process COM
// security already set. Never throws.
std::optional<std::vector<std::wstring>> QueryWmiStrings(const std::wstring &wmiNamespace, const std::wstring &query,
                                                         const std::wstring &property) noexcept;

// How the query makes its WMI locator. A real run uses CoCreateInstance; tests hand out
// a stand-in of the WMI objects with ScopedSeam (checks/seam.h). The proxy security call
// needs no seam of its own: it goes to the services object's IClientSecurity.
struct WmiPlatform {
  HRESULT(WINAPI *CreateInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID *);
};

WmiPlatform &WmiSeam();

} // namespace Tarvelin::Probe
