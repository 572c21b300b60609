#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace Tarvelin::Testing {

namespace {

constexpr wchar_t kBase[] = L"Software\\TarvelinTests";

HKEY CreateOrThrow(HKEY parent, const std::wstring &path) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot create a scratch registry key");
  return key;
}

std::wstring UniqueName() {
  static std::atomic<int> counter{0};
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
         std::to_wstring(counter++);
}

} // namespace

ScratchKey::ScratchKey() : path_(std::wstring(kBase) + L"\\" + UniqueName()) {
  key_ = RegKey(CreateOrThrow(HKEY_CURRENT_USER, path_));
}

ScratchKey::~ScratchKey() {
  key_ = RegKey();
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
  // Leaves the shared parent only when no other test program still uses it.
  RegDeleteKeyW(HKEY_CURRENT_USER, kBase);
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
