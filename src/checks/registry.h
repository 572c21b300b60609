#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tarvelin {

// Owns one open registry key and closes it exactly once.
class RegKey {
public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}
  RegKey(RegKey &&other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegKey &operator=(RegKey &&other) noexcept;
  RegKey(const RegKey &) = delete;
  RegKey &operator=(const RegKey &) = delete;
  ~RegKey();

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

private:
  HKEY key_ = nullptr;
};

// Where a family of keys is read from: a base key and the registry view to use.
struct RegistryRoot {
  HKEY Key;
  REGSAM View;
};

// The three bases the checks read from. A real run always uses the machine's own;
// tests point them at scratch keys through RegistryRootsSeam() with ScopedSeam
// (checks/seam.h).
struct RegistryRoots {
  RegistryRoot LocalMachine{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
  RegistryRoot LocalMachine32{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
  RegistryRoot CurrentUser{HKEY_CURRENT_USER, KEY_WOW64_64KEY};
};

const RegistryRoots &ActiveRegistryRoots();
RegistryRoots &RegistryRootsSeam();

// Opens `path` read-only under `parent` in the given view. On failure the key is
// empty and `status` (when given) holds the error.
RegKey OpenKey(HKEY parent, const std::wstring &path, REGSAM view = KEY_WOW64_64KEY, LSTATUS *status = nullptr);
RegKey OpenKey(const RegistryRoot &root, const std::wstring &path, LSTATUS *status = nullptr);

// Opens a key under HKEY_LOCAL_MACHINE, read-only, 64-bit view; empty on any failure.
RegKey OpenLocalMachineKey(const std::wstring &path);

// A registry value in the form its type and data length give it: text (REG_SZ, and
// REG_EXPAND_SZ expanded), a 32- or 64-bit integer (REG_DWORD/REG_QWORD of 4 or 8
// bytes), bytes (other lengths, REG_NONE, REG_BINARY, REG_DWORD_BIG_ENDIAN) or a list of
// texts (REG_MULTI_SZ). std::monostate means missing: absent, unreadable or another type.
using RegValue =
    std::variant<std::monostate, std::wstring, int32_t, int64_t, std::vector<uint8_t>, std::vector<std::wstring>>;

// Reads one value with a single query (retried only while the data outgrows the buffer).
RegValue ReadValue(HKEY key, const wchar_t *name);

// The value in one form, or nullopt when it is missing or of another form.
std::optional<std::wstring> ReadText(HKEY key, const wchar_t *name);
std::optional<int32_t> ReadInt32(HKEY key, const wchar_t *name);
std::optional<int64_t> ReadInt64(HKEY key, const wchar_t *name);
std::optional<std::vector<uint8_t>> ReadBytes(HKEY key, const wchar_t *name);

// Names of the direct subkeys (or values) in registry order. Listing stops at the
// first error; the names read so far are returned and `status` holds the error
// (ERROR_SUCCESS when the whole list was read).
std::vector<std::wstring> SubkeyNames(HKEY key, LSTATUS *status = nullptr);
std::vector<std::wstring> ValueNames(HKEY key, LSTATUS *status = nullptr);

} // namespace Tarvelin
