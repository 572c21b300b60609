/*
 * Table tests for the Text helpers: strict int32 parsing, upper-casing that maps one character to
 * one, ordinal case-insensitive equality, white-space classification and trimming, and decimal
 * digits across scripts. Each case names its input and expected result, and a failing row prints
 * its input.
 */
#include "checks/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using namespace Tarvelin;

// ParseInt32 accepts one optional sign and ASCII digits, with any number of leading zeros,
// surrounded only by the six ASCII blanks. Anything else gives nullopt, as does a value outside
// int32. "+2147483648" fails even though "-2147483648" fits.
TEST(Text, ParseInt32) {
  const struct {
    std::wstring text;
    std::optional<int32_t> expected;
  } cases[] = {
      {L"0", 0},
      {L"19045", 19045},
      {L"000000000000000000042", 42},
      {L" \t\n\v\f\r22000 \r\n", 22000},
      {L"+0", 0},
      {L"-0", 0},
      {L"2147483647", INT32_MAX},
      {L"-2147483648", INT32_MIN},
      {L"2147483648", std::nullopt},
      {L"+2147483648", std::nullopt},
      {L"-2147483649", std::nullopt},
      {L"99999999999999999999", std::nullopt},
      {L"", std::nullopt},
      {L"  ", std::nullopt},
      {L"+", std::nullopt},
      {L"-", std::nullopt},
      {L"+-1", std::nullopt},
      {L"- 1", std::nullopt},
      {L"1 2", std::nullopt},
      {L"19045.1", std::nullopt},
      {L"0x10", std::nullopt},
      {L"1e3", std::nullopt},
      {L"１２", std::nullopt},     // full-width digits
      {L"\u00A012", std::nullopt}, // no-break space is not among the blanks allowed
      {L"12\u3000", std::nullopt}, // nor is the ideographic space
      {std::wstring(L"12\0", 3), std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Text::ParseInt32(c.text), c.expected) << c.text;
}

// Every character maps to exactly one character: "ß" stays as it is, while Latin, Greek, Cyrillic
// and full-width letters change. The regional settings play no part.
TEST(Text, UpperCaseIsCultureIndependent) {
  const struct {
    const wchar_t *text;
    const wchar_t *expected;
  } cases[] = {
      {L"", L""},
      {L"pci\\ven_10de&dev_26a4", L"PCI\\VEN_10DE&DEV_26A4"},
      {L"istanbul", L"ISTANBUL"}, // no dotted capital I, whatever the regional settings
      {L"äéωя", L"ÄÉΩЯ"},
      {L"ａｂｃ", L"ＡＢＣ"},
      {L"ß", L"ß"}, // one character maps to one character
      {L"顯示卡 0-9 ABC", L"顯示卡 0-9 ABC"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Text::ToUpperInvariant(c.text), c.expected) << c.text;
  // The length of 3 keeps the middle NUL, which is passed through unchanged.
  EXPECT_EQ(Text::ToUpperInvariant(std::wstring(L"a\0b", 3)), std::wstring(L"A\0B", 3));
}

// Lengths must match exactly, so a trailing space or NUL makes strings differ. There is no folding
// of one character into two ("ss" and "ß"), and no special case for the dotted capital I. A
// default-constructed view equals an empty string.
TEST(Text, EqualsIgnoreCaseIsOrdinal) {
  EXPECT_TRUE(Text::EqualsIgnoreCase(L"Professional", L"pROFESSIONAL"));
  EXPECT_TRUE(Text::EqualsIgnoreCase(L"", L""));
  EXPECT_TRUE(Text::EqualsIgnoreCase(std::wstring_view(), L""));
  EXPECT_TRUE(Text::EqualsIgnoreCase(std::wstring_view(), std::wstring_view()));
  EXPECT_TRUE(Text::EqualsIgnoreCase(L"Äω", L"äΩ"));
  EXPECT_FALSE(Text::EqualsIgnoreCase(L"Core", L"CoreN"));
  EXPECT_FALSE(Text::EqualsIgnoreCase(L"Core", L"Core "));
  EXPECT_FALSE(Text::EqualsIgnoreCase(L"ss", L"ß"));
  EXPECT_FALSE(Text::EqualsIgnoreCase(L"i", L"\u0130"));
  EXPECT_FALSE(Text::EqualsIgnoreCase(L"Core", std::wstring(L"Core\0", 5)));
}

TEST(Text, WhiteSpaceAndTrim) {
  // The characters listed here count as white space.
  for (wchar_t c : {L'\t', L'\n', L'\v', L'\f', L'\r', L' ', L'\u0085', L'\u00A0', L'\u1680', L'\u2000', L'\u200A',
                    L'\u2028', L'\u2029', L'\u202F', L'\u205F', L'\u3000'})
    EXPECT_TRUE(Text::IsWhiteSpace(c)) << static_cast<int>(c);
  // Control characters outside the blanks and several invisible format characters are not white
  // space.
  for (wchar_t c : {L'\0', L'\u0008', L'\u000E', L'\u001F', L'a', L'\u180E', L'\u200B', L'\u2060', L'\uFEFF'})
    EXPECT_FALSE(Text::IsWhiteSpace(c)) << static_cast<int>(c);

  // Trim strips from both ends only; inner runs such as "a  b" are kept.
  EXPECT_EQ(Text::Trim(L"\u3000 Intel(R) Core(TM) i9 \t\r\n\u00A0"), L"Intel(R) Core(TM) i9");
  EXPECT_EQ(Text::Trim(L"a  b"), L"a  b");
  EXPECT_EQ(Text::Trim(L" \u2028 "), L"");
  EXPECT_EQ(Text::Trim(L""), L"");
  // Characters that are not white space are left in place even when they are invisible.
  EXPECT_EQ(Text::Trim(L"\u200Bx\u200B"), L"\u200Bx\u200B");
}

TEST(Text, DecimalDigitsOfEveryScript) {
  // Digits from several scripts, including full-width ones, are accepted.
  for (wchar_t c :
       {L'0', L'9', L'\u0660', L'\u0669', L'\u0966', L'\u0E59', L'\u1946', L'\u194F', L'\uABF9', L'\uFF10', L'\uFF19'})
    EXPECT_TRUE(Text::IsDecimalDigit(c)) << static_cast<int>(c);
  // Neighbours of the digit runs, and digit-like characters of other categories.
  for (wchar_t c : {L'/', L':', L'a', L'\u065F', L'\u066A', L'\u1945', L'\u1950', L'\u00B2', L'\u2460', L'\u3007',
                    L'\u4E00', L'\uFF0F', L'\uFF1A'})
    EXPECT_FALSE(Text::IsDecimalDigit(c)) << static_cast<int>(c);
}
