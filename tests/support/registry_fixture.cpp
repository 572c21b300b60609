#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace Tarvelin::Testing {

namespace {

// Each scratch key stands on its own directly under Software, which always exists: no
// parent is shared between test programs, so none can delete one while another creates
// its key there.
constexpr wchar_t kPrefix[] = L"Software\\TarvelinTests-";

HKEY CreateOrThrow(HKEY parent, const std::wstring &path, DWORD *disposition = nullptr) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot create a scratch registry key");
  return key;
}

std::wstring UniqueName() {
  static std::atomic<int> counter{0};
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
         std::to_wstring(counter++);
}

} // namespace

ScratchKey::ScratchKey() {
  // A key of that name left behind by an earlier program is not ours to use or delete:
  // take the next name instead.
  for (DWORD disposition = 0; disposition != REG_CREATED_NEW_KEY;) {
    path_ = kPrefix + UniqueName();
    key_ = RegKey(CreateOrThrow(HKEY_CURRENT_USER, path_, &disposition));
  }
}

ScratchKey::~ScratchKey() {
  key_ = RegKey();
  // Given a subkey, RegDeleteTreeW deletes the key itself as well.
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void ScratchKey::CreateKey(const std::wstring &path) const { RegKey(CreateOrThrow(key_.Get(), path)); }

void ScratchKey::SetRaw(const std::wstring &path, const std::wstring &name, DWORD type,
                        const std::vector<uint8_t> &data) const {
  RegKey key(CreateOrThrow(key_.Get(), path));
  LSTATUS status = RegSetValueExW(key.Get(), name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                  static_cast<DWORD>(data.size()));
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot write a scratch registry value";
}

void ScratchKey::SetText(const std::wstring &path, const std::wstring &name, const std::wstring &text,
                         DWORD type) const {
  std::vector<uint8_t> data = Utf16Bytes(text);
  data.push_back(0);
  data.push_back(0);
  SetRaw(path, name, type, data);
}

void ScratchKey::SetDword(const std::wstring &path, const std::wstring &name, uint32_t value) const {
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &value, 4);
  SetRaw(path, name, REG_DWORD, data);
}

void ScratchKey::SetQword(const std::wstring &path, const std::wstring &name, uint64_t value) const {
  std::vector<uint8_t> data(8);
  std::memcpy(data.data(), &value, 8);
  SetRaw(path, name, REG_QWORD, data);
}

RegistryFixture::RegistryFixture()
    : localMachine_(CreateOrThrow(scratch_.Get(), L"LocalMachine")),
      localMachine32_(CreateOrThrow(scratch_.Get(), L"LocalMachine32")),
      currentUser_(CreateOrThrow(scratch_.Get(), L"CurrentUser")) {
  RegistryRoots roots;
  roots.LocalMachine = {localMachine_.Get(), KEY_WOW64_64KEY};
  roots.LocalMachine32 = {localMachine32_.Get(), KEY_WOW64_64KEY};
  roots.CurrentUser = {currentUser_.Get(), KEY_WOW64_64KEY};
  roots_ = std::make_unique<ScopedSeam<RegistryRoots>>(RegistryRootsSeam(), roots);
}

std::vector<uint8_t> Utf16Bytes(const std::wstring &text) {
  std::vector<uint8_t> bytes(text.size() * sizeof(wchar_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

} // namespace Tarvelin::Testing
