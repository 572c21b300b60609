#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text rules that must not depend on the machine's regional settings.
namespace Tarvelin::Text {

// Upper case by the invariant culture's mapping.
std::wstring ToUpperInvariant(std::wstring_view text);

// Ordinal comparison that ignores letter case (as for registry names).
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

// Unicode white space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsWhiteSpace(wchar_t c);
std::wstring_view Trim(std::wstring_view text);

// A decimal digit of any script (Unicode category Nd) within one UTF-16 unit.
bool IsDecimalDigit(wchar_t c);

// A 32-bit signed decimal: ASCII white space (U+0009..U+000D, U+0020) may lead and
// trail, one leading '+' or '-' is allowed; nullopt when malformed or out of range.
std::optional<int32_t> ParseInt32(std::wstring_view text);

} // namespace Tarvelin::Text
