// The drawing libraries are loaded only when the first Gfx is made, and only from the system
// folder: an elevated program must not pick up a d2d1.dll or DWrite.dll lying beside it.
// Its own test program, so that nothing else has loaded them first.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

#include "checks/text.h"
#include "gfx/gfx.h"

namespace Tarvelin {
namespace {

std::wstring ModuleFolder(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L'\\'));
}

TEST(GfxLoading, LibrariesComeFromTheSystemFolderWhenTheFirstObjectIsMade) {
  const wchar_t *libraries[] = {L"d2d1.dll", L"dwrite.dll"};
  for (const wchar_t *library : libraries)
    EXPECT_EQ(GetModuleHandleW(library), nullptr) << "loaded before use: " << library;

  Gfx gfx;

  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  for (const wchar_t *library : libraries) {
    SCOPED_TRACE(testing::Message() << library);
    HMODULE module = GetModuleHandleW(library);
    ASSERT_NE(module, nullptr);
    const std::wstring folder = ModuleFolder(module);
    EXPECT_TRUE(Text::EqualsIgnoreCase(folder, std::wstring_view(system, length))) << folder;
  }
}

TEST(GfxLoading, AFailedCallWithoutAnErrorCodeStillFails) {
  const std::pair<DWORD, HRESULT> cases[] = {
      {ERROR_SUCCESS, E_FAIL},
      {ERROR_ACCESS_DENIED, static_cast<HRESULT>(0x80070005)},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, static_cast<HRESULT>(0x80070715)},
  };
  for (const auto &[error, result] : cases) {
    SCOPED_TRACE(error);
    SetLastError(error);
    const HResultError failure = LastError();
    EXPECT_EQ(failure.Result(), result);
    EXPECT_TRUE(FAILED(failure.Result()));
  }
}

} // namespace
} // namespace Tarvelin
