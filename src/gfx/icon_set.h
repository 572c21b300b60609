#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace Tarvelin::IconSet {

// Names of the icons embedded in the program file, in the order of their file names.
std::span<const std::wstring_view> Names();

// The stored bytes of the icon document "icon." + name, exactly as embedded, or none when the
// set has no icon of that exact (case-sensitive) name. Throws HResultError when a stored icon
// cannot be read.
std::optional<std::string_view> Find(std::wstring_view name);

} // namespace Tarvelin::IconSet
