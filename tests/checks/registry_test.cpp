/*
 * Tests the registry helpers against keys that a RegistryFixture writes into a scratch area. While
 * a fixture exists, the active local-machine root points away from HKEY_LOCAL_MACHINE, so
 * OpenLocalMachineKey reaches the scratch keys; once the fixture is destroyed, the real root is
 * active again. Values are written through Scratch() with an explicit type and byte payload. They
 * are read back through ReadValue, whose result form depends on type and length, and through typed
 * readers that give nothing for a value of another form. Listing tests compare SubkeyNames and
 * ValueNames with the raw enumeration order.
 */
#include "checks/registry.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tarvelin;
using Tarvelin::Testing::RegistryFixture;
using Tarvelin::Testing::Utf16Bytes;

namespace {

// Narrows each int to its low 8 bits, so one case can mix characters such as 'A' with hex bytes
// such as 0xFE.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values)
    out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The expected form of a value after reading.
struct FormCase {
  // Streamed after a failed expectation to tell the table's cases apart.
  const char *label;
  DWORD type;
  // Written to the registry byte for byte, whatever length the type would normally have.
  std::vector<uint8_t> data;
  // The alternative the RegValue holds is part of the check: int32_t, int64_t, std::wstring,
  // bytes, a list of strings or std::monostate.
  RegValue expected;
};

class RegistryValues : public ::testing::Test {
protected:
  // Declared before path and the reads, so the redirected root is in place before any key is
  // opened.
  RegistryFixture fixture;
  const std::wstring path = RegistryFixture::LocalMachine(L"Values");

  // Reopens the key for every read. EXPECT_TRUE is used because gtest's ASSERT macros only work in
  // functions returning void; a missing key then shows up as a mismatched value.
  RegValue Read(const std::wstring &name) {
    RegKey key = OpenLocalMachineKey(L"Values");
    EXPECT_TRUE(key);
    return ReadValue(key.Get(), name.c_str());
  }
};

} // namespace

TEST_F(RegistryValues, EachTypeAndLengthGivesItsForm) {
  // Five bytes: the four UTF-16 bytes of "ab" followed by the lone byte 'c'.
  std::vector<uint8_t> odd = Utf16Bytes(L"ab");
  odd.push_back('c');
  // Explicit lengths keep the embedded NULs, which a constructor from a plain wchar_t pointer
  // would stop at.
  std::vector<uint8_t> embedded = Utf16Bytes(std::wstring(L"a\0b", 3));
  // Nine characters: "one", NUL, "two", NUL, NUL, a multi-string ending in an empty entry.
  std::vector<uint8_t> multi = Utf16Bytes(std::wstring(L"one\0two\0\0", 9));
  // Only one trailing NUL is dropped from REG_SZ, so "x\0\0" reads as "x\0", and a lone trailing
  // byte becomes a character of its own. Four bytes read as int32_t and eight as int64_t under
  // both REG_DWORD and REG_QWORD. For example, FE FF FF FF read little-endian gives -2. A DWORD of
  // 0, 3 or 5 bytes comes back as raw bytes.
  const FormCase cases[] = {
      {"sz with terminator", REG_SZ, Utf16Bytes(std::wstring(L"text\0", 5)), std::wstring(L"text")},
      {"sz without terminator", REG_SZ, Utf16Bytes(L"text"), std::wstring(L"text")},
      {"sz two terminators keeps one", REG_SZ, Utf16Bytes(std::wstring(L"x\0\0", 3)), std::wstring(L"x\0", 2)},
      {"sz of 0 bytes", REG_SZ, {}, std::wstring()},
      {"sz of 1 byte", REG_SZ, Bytes({'A'}), std::wstring(L"A")},
      {"sz of odd length", REG_SZ, odd, std::wstring(L"abc")},
      {"sz with embedded NUL", REG_SZ, embedded, std::wstring(L"a\0b", 3)},
      {"dword of 4 bytes", REG_DWORD, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), int32_t{-2}},
      {"dword of 8 bytes", REG_DWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0x80}), int64_t{INT64_MIN + 1}},
      {"dword of 0 bytes", REG_DWORD, {}, std::vector<uint8_t>{}},
      {"dword of 3 bytes", REG_DWORD, Bytes({1, 2, 3}), Bytes({1, 2, 3})},
      {"dword of 5 bytes", REG_DWORD, Bytes({1, 2, 3, 4, 5}), Bytes({1, 2, 3, 4, 5})},
      {"qword of 4 bytes", REG_QWORD, Bytes({7, 0, 0, 0}), int32_t{7}},
      {"qword of 8 bytes", REG_QWORD, Bytes({0, 0, 0, 0, 1, 0, 0, 0}), int64_t{1} << 32},
      {"binary", REG_BINARY, Bytes({9, 8}), Bytes({9, 8})},
      {"none", REG_NONE, Bytes({1}), Bytes({1})},
      {"big endian dword", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 1}), Bytes({0, 0, 0, 1})},
      {"multi sz", REG_MULTI_SZ, multi, std::vector<std::wstring>{L"one", L"two"}},
      {"link has no form", REG_LINK, Utf16Bytes(L"x"), std::monostate{}},
      {"resource list has no form", REG_RESOURCE_LIST, Bytes({1, 2}), std::monostate{}},
  };
  // Each case gets its own value name (v0, v1, ...), so no case overwrites another.
  int index = 0;
  for (const FormCase &c : cases) {
    std::wstring name = L"v" + std::to_wstring(index++);
    // SetRaw is the only way to reach sizes the typed setters never produce, such as 3 or 5 bytes.
    fixture.Scratch().SetRaw(path, name, c.type, c.data);
    EXPECT_EQ(Read(name), c.expected) << c.label;
  }
  // A value that was never written reads as a default-constructed RegValue.
  EXPECT_EQ(Read(L"absent"), RegValue{}) << "absent value";
}

// Each typed reader accepts only its own form: a 4-byte REG_DWORD satisfies ReadInt32 alone, and
// the text "5" is never converted to a number.
TEST_F(RegistryValues, AskingForAnotherFormIsMissing) {
  fixture.Scratch().SetDword(path, L"dword", 5);
  fixture.Scratch().SetText(path, L"text", L"5");
  RegKey key = OpenLocalMachineKey(L"Values");
  EXPECT_EQ(ReadInt32(key.Get(), L"dword"), 5);
  EXPECT_FALSE(ReadText(key.Get(), L"dword"));
  EXPECT_FALSE(ReadInt64(key.Get(), L"dword"));
  EXPECT_FALSE(ReadBytes(key.Get(), L"dword"));
  EXPECT_EQ(ReadText(key.Get(), L"text"), L"5");
  EXPECT_FALSE(ReadInt32(key.Get(), L"text"));
}

TEST_F(RegistryValues, LongTextIsReadWhole) {
  // At 2 bytes per wchar_t this is 1 MiB, so a read limited to a fixed small buffer would fail the
  // comparison.
  std::wstring big(512 * 1024, L'x'); // 1 MB of data
  // One character outside ASCII, deep inside the value, shows the text is kept as UTF-16
  // throughout.
  big[1000] = L'界';
  fixture.Scratch().SetText(path, L"big", big);
  RegKey key = OpenLocalMachineKey(L"Values");
  std::optional<std::wstring> text = ReadText(key.Get(), L"big");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, big);
}

// ReadText expands REG_EXPAND_SZ values. An unknown variable is left as written, percent signs
// included, and an empty payload gives an empty string rather than nothing.
TEST_F(RegistryValues, ExpandableTextIsExpanded) {
  // Set in this process's own environment, which is where the expansion looks it up.
  SetEnvironmentVariableW(L"TARVELIN_TEST_VAR", L"展開");
  fixture.Scratch().SetText(path, L"known", L"a%TARVELIN_TEST_VAR%b", REG_EXPAND_SZ);
  fixture.Scratch().SetText(path, L"unknown", L"%TARVELIN_NO_SUCH_VAR%\\x", REG_EXPAND_SZ);
  fixture.Scratch().SetRaw(path, L"empty", REG_EXPAND_SZ, {});
  RegKey key = OpenLocalMachineKey(L"Values");
  EXPECT_EQ(ReadText(key.Get(), L"known"), L"a展開b");
  EXPECT_EQ(ReadText(key.Get(), L"unknown"), L"%TARVELIN_NO_SUCH_VAR%\\x");
  EXPECT_EQ(ReadText(key.Get(), L"empty"), L"");
}

// Key lookup ignores case: "a\\b" opens the key created as "A\\B". A missing key gives a RegKey
// that tests false.
TEST_F(RegistryValues, KeysOpenOnlyWhenTheyExist) {
  fixture.Scratch().CreateKey(RegistryFixture::LocalMachine(L"A\\B"));
  EXPECT_TRUE(OpenLocalMachineKey(L"A\\B"));
  EXPECT_TRUE(OpenLocalMachineKey(L"a\\b"));
  EXPECT_FALSE(OpenLocalMachineKey(L"A\\C"));
  // Starting at success proves that OpenKey itself writes ERROR_FILE_NOT_FOUND through the
  // out-parameter.
  LSTATUS status = ERROR_SUCCESS;
  EXPECT_FALSE(OpenKey(ActiveRegistryRoots().LocalMachine, L"Nope", &status));
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
}

// A key opened through the active-root helper and one opened with the fixture's root both refuse
// writes and deletes with ERROR_ACCESS_DENIED. The final read shows the stored 1 is untouched.
TEST_F(RegistryValues, OpenedKeysAreReadOnly) {
  fixture.Scratch().SetDword(path, L"kept", 1);
  RegKey keys[] = {OpenLocalMachineKey(L"Values"), OpenKey(fixture.LocalMachineRoot(), L"Values")};
  for (const RegKey &key : keys) {
    ASSERT_TRUE(key);
    const DWORD value = 2;
    EXPECT_EQ(RegSetValueExW(key.Get(), L"kept", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key.Get(), L"kept"), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(ReadInt32(OpenLocalMachineKey(L"Values").Get(), L"kept"), 1);
}

namespace {

// The names at index 0, 1, ... as the registry itself hands them out.
std::vector<std::wstring> NamesByIndex(HKEY key, bool subkeys) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    // Each name is copied into this buffer before being stored.
    wchar_t name[16384];
    // In-out size: the call replaces it with the name's length, so it must be reset on every pass.
    DWORD length = 16384;
    LSTATUS status = subkeys ? RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)
                             : RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Any status other than success ends the list, including the normal end-of-items code.
    if (status != ERROR_SUCCESS) return names;
    // Built from the returned length, so each name keeps its exact size.
    names.emplace_back(name, length);
  }
}

// Sorts by wchar_t code, so "10.0.10" comes before "10.0.2", as the expected lists show.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST_F(RegistryValues, ListsSubkeysAndValuesInOrder) {
  // Made out of name order, so the listing's order is the registry's and not the making's.
  for (const wchar_t *name : {L"Properties", L"0001", L"0002", L"0000"})
    fixture.Scratch().CreateKey(RegistryFixture::LocalMachine(L"List\\") + name);
  for (const wchar_t *name : {L"10.0.2", L"10.0.10", L"10.0.1"})
    fixture.Scratch().SetDword(RegistryFixture::LocalMachine(L"List"), name, 1);
  RegKey key = OpenLocalMachineKey(L"List");
  // Starting at ERROR_INVALID_FUNCTION proves SubkeyNames writes its status on success.
  LSTATUS status = ERROR_INVALID_FUNCTION;
  std::vector<std::wstring> keys = SubkeyNames(key.Get(), &status);
  EXPECT_EQ(status, ERROR_SUCCESS);
  // The listing must match the raw index order exactly; sorting is applied only afterwards, to
  // compare the set of names.
  EXPECT_EQ(keys, NamesByIndex(key.Get(), true));
  EXPECT_EQ(Sorted(keys), (std::vector<std::wstring>{L"0000", L"0001", L"0002", L"Properties"}));
  std::vector<std::wstring> values = ValueNames(key.Get());
  EXPECT_EQ(values, NamesByIndex(key.Get(), false));
  EXPECT_EQ(Sorted(values), (std::vector<std::wstring>{L"10.0.1", L"10.0.10", L"10.0.2"}));
  // A subkey that holds no values lists as empty.
  EXPECT_TRUE(ValueNames(OpenLocalMachineKey(L"List\\0000").Get()).empty());
}

// With no fixture alive, the roots are HKEY_LOCAL_MACHINE in its 64-bit and 32-bit views, plus
// HKEY_CURRENT_USER.
TEST(RegistryRoots, RealRunReadsTheMachineKeys) {
  const RegistryRoots &roots = ActiveRegistryRoots();
  EXPECT_EQ(roots.LocalMachine.Key, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(roots.LocalMachine.View, static_cast<REGSAM>(KEY_WOW64_64KEY));
  EXPECT_EQ(roots.LocalMachine32.Key, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(roots.LocalMachine32.View, static_cast<REGSAM>(KEY_WOW64_32KEY));
  EXPECT_EQ(roots.CurrentUser.Key, HKEY_CURRENT_USER);
  // Wine's registry has this key, so the real path is exercised too.
  EXPECT_TRUE(OpenLocalMachineKey(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
  {
    // Alive only inside this block; its destruction at the closing brace restores the real root,
    // which is checked next.
    RegistryFixture fixture;
    EXPECT_NE(ActiveRegistryRoots().LocalMachine.Key, HKEY_LOCAL_MACHINE);
  }
  EXPECT_EQ(ActiveRegistryRoots().LocalMachine.Key, HKEY_LOCAL_MACHINE);
}
