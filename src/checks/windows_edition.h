#pragma once

#include "checks/report.h"

#include <string_view>

namespace Tarvelin::Probe {

// Display name of a known EditionID (ignoring letter case), or nullptr.
const wchar_t *EditionName(std::wstring_view editionId);

// Whether the EditionID is a home edition, which cannot run Hyper-V.
bool IsHomeEdition(std::wstring_view editionId);

// The row "Windows 版本": edition and build of the running Windows.
CheckItem CheckWindows();

} // namespace Tarvelin::Probe
