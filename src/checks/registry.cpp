/*
 * Reads the Windows registry for the checks. RegKey owns open handles, OpenKey opens read-only
 * keys in a chosen view, and ReadValue turns one raw query into a typed RegValue that the Read
 * helpers narrow to a single form. Local-machine opens go through g_roots, the one object both
 * ActiveRegistryRoots and RegistryRootsSeam return, so swapping it redirects every later open.
 * Subkey and value listing share one loop.
 */
#include "checks/registry.h"

#include <cstring>

namespace Tarvelin {

namespace {

RegistryRoots g_roots;

struct RawValue {
  DWORD Type = REG_NONE;
  std::vector<uint8_t> Data;
};

// One query, retried with the size the registry asks for while the value grows.
std::optional<RawValue> QueryRaw(HKEY key, const wchar_t *name) {
  RawValue value;
  value.Data.resize(256);
  for (;;) {
    DWORD size = static_cast<DWORD>(value.Data.size());
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.Type, value.Data.data(), &size);
    if (status == ERROR_SUCCESS) {
      value.Data.resize(size);
      return value;
    }
    if (status != ERROR_MORE_DATA) return std::nullopt;
    // On ERROR_MORE_DATA, size holds the length needed; the buffer grows to it, or doubles when
    // that is not larger, before the next query.
    value.Data.resize(size > value.Data.size() ? size : value.Data.size() * 2);
  }
}

// UTF-16 text of the data; an odd trailing byte becomes the low byte of a last
// character, and one terminating NUL is dropped.
std::wstring TextOf(const std::vector<uint8_t> &data) {
  std::wstring text((data.size() + 1) / 2, L'\0');
  if (!data.empty()) std::memcpy(text.data(), data.data(), data.size());
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::wstring Expand(const std::wstring &text) {
  // ExpandEnvironmentStringsW stops at a NUL, so expand each NUL-separated piece.
  std::wstring out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(L'\0', start);
    // Each NUL-separated piece is expanded on its own and a NUL is put back between pieces, so the
    // separators survive in the result.
    std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!piece.empty()) {
      DWORD needed = ExpandEnvironmentStringsW(piece.c_str(), nullptr, 0);
      std::wstring expanded(needed, L'\0');
      // needed counts the terminating NUL, which the resize drops; when either call fails the
      // piece is kept unexpanded.
      if (needed > 0 && ExpandEnvironmentStringsW(piece.c_str(), expanded.data(), needed) == needed) {
        expanded.resize(needed - 1);
        piece = std::move(expanded);
      }
    }
    out += piece;
    if (end == std::wstring::npos) return out;
    out += L'\0';
    start = end + 1;
  }
}

// REG_MULTI_SZ: texts separated by NULs, the list ending at an empty text.
std::vector<std::wstring> MultiTextOf(const std::wstring &text) {
  std::vector<std::wstring> texts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\0', start);
    // An empty text ends the list: for "a", NUL, "b" the result is {a, b}, but for "a", NUL, NUL,
    // "b" it is only {a}.
    if (end == start) break;
    texts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return texts;
}

template <class T> T LittleEndian(const std::vector<uint8_t> &data) {
  T value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

using NameEnumerator = LSTATUS (*)(HKEY, DWORD, wchar_t *, DWORD *);

LSTATUS EnumKey(HKEY key, DWORD index, wchar_t *name, DWORD *length) {
  return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS EnumValue(HKEY key, DWORD index, wchar_t *name, DWORD *length) {
  return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

std::vector<std::wstring> ListNames(HKEY key, NameEnumerator enumerate, LSTATUS *status) {
  std::vector<std::wstring> names;
  // Key names are at most 255 characters, value names at most 16383.
  std::wstring buffer(16384, L'\0');
  LSTATUS result = ERROR_SUCCESS;
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    result = enumerate(key, index, buffer.data(), &length);
    if (result != ERROR_SUCCESS) break;
    // On success length holds the name's length without its NUL, so the unused tail of the buffer
    // is not copied.
    names.emplace_back(buffer.data(), length);
  }
  // Running out of items is the normal end of a listing, so it is reported as success.
  if (result == ERROR_NO_MORE_ITEMS) result = ERROR_SUCCESS;
  if (status) *status = result;
  return names;
}

} // namespace

RegKey &RegKey::operator=(RegKey &&other) noexcept {
  if (this != &other) {
    // Closes the handle held here before taking the other's; the self check stops a self-move from
    // closing the key it keeps.
    if (key_) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegKey::~RegKey() {
  if (key_) RegCloseKey(key_);
}

const RegistryRoots &ActiveRegistryRoots() { return g_roots; }

RegistryRoots &RegistryRootsSeam() { return g_roots; }

RegKey OpenKey(HKEY parent, const std::wstring &path, REGSAM view, LSTATUS *status) {
  HKEY key = nullptr;
  // view picks the 64- or 32-bit registry view; KEY_READ makes every opened key read-only.
  LSTATUS result = RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | view, &key);
  if (status) *status = result;
  return result == ERROR_SUCCESS ? RegKey(key) : RegKey();
}

RegKey OpenKey(const RegistryRoot &root, const std::wstring &path, LSTATUS *status) {
  return OpenKey(root.Key, path, root.View, status);
}

// g_roots is read at each call, so a swapped root applies from the next open on.
RegKey OpenLocalMachineKey(const std::wstring &path) { return OpenKey(g_roots.LocalMachine, path); }

RegValue ReadValue(HKEY key, const wchar_t *name) {
  std::optional<RawValue> raw = QueryRaw(key, name);
  if (!raw) return {};
  switch (raw->Type) {
  case REG_SZ: return TextOf(raw->Data);
  case REG_EXPAND_SZ: return Expand(TextOf(raw->Data));
  case REG_DWORD:
  case REG_QWORD:
    // Length decides the form, not the type: 4 bytes give int32_t, 8 give int64_t, and any other
    // length stays raw bytes.
    if (raw->Data.size() == 4) return LittleEndian<int32_t>(raw->Data);
    if (raw->Data.size() == 8) return LittleEndian<int64_t>(raw->Data);
    return std::move(raw->Data);
  case REG_NONE:
  case REG_BINARY:
  case REG_DWORD_BIG_ENDIAN: return std::move(raw->Data);
  case REG_MULTI_SZ: return MultiTextOf(TextOf(raw->Data));
  default: return {};
  }
}

namespace {

template <class T> std::optional<T> ReadAs(HKEY key, const wchar_t *name) {
  RegValue value = ReadValue(key, name);
  // get_if accepts only the exact alternative, so a REG_DWORD asked for as int64_t yields nullopt.
  if (T *form = std::get_if<T>(&value)) return std::move(*form);
  return std::nullopt;
}

} // namespace

std::optional<std::wstring> ReadText(HKEY key, const wchar_t *name) { return ReadAs<std::wstring>(key, name); }

std::optional<int32_t> ReadInt32(HKEY key, const wchar_t *name) { return ReadAs<int32_t>(key, name); }

std::optional<int64_t> ReadInt64(HKEY key, const wchar_t *name) { return ReadAs<int64_t>(key, name); }

std::optional<std::vector<uint8_t>> ReadBytes(HKEY key, const wchar_t *name) {
  return ReadAs<std::vector<uint8_t>>(key, name);
}

std::vector<std::wstring> SubkeyNames(HKEY key, LSTATUS *status) { return ListNames(key, EnumKey, status); }

std::vector<std::wstring> ValueNames(HKEY key, LSTATUS *status) { return ListNames(key, EnumValue, status); }

} // namespace Tarvelin
