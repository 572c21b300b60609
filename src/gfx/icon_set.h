#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Tarvelin::IconSet {

// Names of the icons embedded in the program file, in the order of their file names.
std::span<const std::wstring_view> Names();

// The stored bytes of the icon document "icon." + name, exactly as embedded, or none when the
// set has no icon of that exact (case-sensitive) name. Throws HResultError when a stored icon
// cannot be read.
std::optional<std::string_view> Find(std::wstring_view name);

// The text of a stored icon: its bytes decoded as UTF-8, without a byte-order mark at the start,
// from the first "<svg" on. The licence comment in front of the document is dropped; a text
// that starts with "<svg" or holds none is kept whole.
std::wstring DocumentText(std::string_view stored);

} // namespace Tarvelin::IconSet
