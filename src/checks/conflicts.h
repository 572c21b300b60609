#pragma once

#include "checks/report.h"

#include <string>
#include <vector>

namespace Tarvelin::Probe {

// Settings and software that get in the way of partitioned-GPU virtual machines: one row
// per finding in a fixed order, or a single pass row when nothing is found. Throws when
// the current user's WSL key (or one of its subkeys) is refused or cannot be listed.
std::vector<CheckItem> CheckConflicts();

// Trimmed display names from the machine's and the user's uninstall lists, in list order,
// duplicates and empty names kept. A list that fails keeps the names read before.
std::vector<std::wstring> ListInstalledProgramNames();

} // namespace Tarvelin::Probe
