#pragma once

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

} // namespace Tarvelin::Probe
