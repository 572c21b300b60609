#pragma once

#include "checks/registry.h"
#include "checks/seam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarvelin::Testing {

// A scratch key HKEY_CURRENT_USER\Software\TarvelinTests-<process>-<time>-<n>, deleted with its whole
// tree when the object goes away. Tests never write any other key.
class ScratchKey {
public:
  ScratchKey();
  ~ScratchKey();
  ScratchKey(const ScratchKey &) = delete;
  ScratchKey &operator=(const ScratchKey &) = delete;

  HKEY Get() const { return key_.Get(); }

  // Creates `path` (and its parents) below the scratch key.
  void CreateKey(const std::wstring &path) const;
  // Writes a value of any type with exactly these bytes, creating the key as needed.
  void SetRaw(const std::wstring &path, const std::wstring &name, DWORD type, const std::vector<uint8_t> &data) const;
  void SetText(const std::wstring &path, const std::wstring &name, const std::wstring &text,
               DWORD type = REG_SZ) const; // with its terminating NUL
  void SetDword(const std::wstring &path, const std::wstring &name, uint32_t value) const;
  void SetQword(const std::wstring &path, const std::wstring &name, uint64_t value) const;

private:
  std::wstring path_;
  RegKey key_;
};

// Redirects all registry roots of the checks to subkeys of one scratch key:
// "LocalMachine", "LocalMachine32" and "CurrentUser".
class RegistryFixture {
public:
  RegistryFixture();

  const ScratchKey &Scratch() const { return scratch_; }
  // Paths below the scratch key for a value under each root.
  static std::wstring LocalMachine(const std::wstring &path) { return L"LocalMachine\\" + path; }
  static std::wstring LocalMachine32(const std::wstring &path) { return L"LocalMachine32\\" + path; }
  static std::wstring CurrentUser(const std::wstring &path) { return L"CurrentUser\\" + path; }

  HKEY LocalMachineRoot() const { return localMachine_.Get(); }
  HKEY LocalMachine32Root() const { return localMachine32_.Get(); }
  HKEY CurrentUserRoot() const { return currentUser_.Get(); }

private:
  ScratchKey scratch_;
  RegKey localMachine_, localMachine32_, currentUser_;
  std::unique_ptr<ScopedSeam<RegistryRoots>> roots_;
};

// Bytes of a UTF-16 text, without terminator.
std::vector<uint8_t> Utf16Bytes(const std::wstring &text);

} // namespace Tarvelin::Testing
