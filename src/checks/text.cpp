/*
 * Locale-independent text helpers: upper-casing, case-insensitive equality, white space tests,
 * trimming, digit tests and integer parsing. Each function works only on its argument and keeps no
 * state. The two case functions call the Windows invariant and ordinal services; the rest test
 * UTF-16 code units directly.
 */
#include "checks/text.h"

#include <windows.h>

#include <cstdint>

namespace Tarvelin::Text {

std::wstring ToUpperInvariant(std::wstring_view text) {
  if (text.empty()) return {};
  std::wstring upper(text);
  // Simple case mapping keeps the length, so the output fits in place.
  int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                              upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  // A written count other than the input length, including 0 on failure, falls back to mapping
  // only ASCII a-z over the copy.
  if (written != static_cast<int>(text.size())) {
    for (wchar_t &c : upper)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper;
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
  // Simple case mapping keeps the length; an empty view may carry no pointer, which the
  // system call would refuse.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool IsWhiteSpace(wchar_t c) {
  return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsWhiteSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

bool IsDecimalDigit(wchar_t c) {
  // The digit zero of every run of ten Nd characters in the Basic Multilingual Plane.
  static constexpr wchar_t kZeros[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                       0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
                                       0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
                                       0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
  // Each listed zero starts a run of ten consecutive digits, so c matches when it lies between
  // zero and zero + 9.
  for (wchar_t zero : kZeros)
    if (c >= zero && c <= zero + 9) return true;
  return false;
}

std::optional<int32_t> ParseInt32(std::wstring_view text) {
  // Only ASCII white space is skipped here, unlike Trim, which also removes U+00A0 and the other
  // Unicode spaces.
  auto asciiSpace = [](wchar_t c) { return (c >= 0x0009 && c <= 0x000D) || c == 0x0020; };
  while (!text.empty() && asciiSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && asciiSpace(text.back()))
    text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
    negative = text.front() == L'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (wchar_t c : text) {
    // Only ASCII digits are accepted; digits of other scripts, which IsDecimalDigit recognizes,
    // make the text malformed.
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
    // Stopping once past 2147483648 keeps the accumulator from overflowing on long digit strings;
    // that one extra value is allowed so "-2147483648" can still become INT32_MIN.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  // Rejects the positive side of that limit: "2147483648" passes the loop but fails here, while
  // "-2147483647" gives -2147483647.
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

} // namespace Tarvelin::Text
