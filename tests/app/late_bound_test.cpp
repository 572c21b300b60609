// The system functions that the program looks up by name when it first needs them. A name
// that is not found is no error to the program (it falls back or goes without), so a wrong
// name would go unnoticed: this program watches every lookup, from its start, because each
// function is looked up once per process and kept.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/late_bound.h"
#include "gfx/gfx.h"
#include "support/import_hook.h"

namespace Tarvelin {
namespace {

using Testing::ScopedImportHook;

using GetProcAddressFunction = FARPROC(WINAPI *)(HMODULE, LPCSTR);

// Written by the replacement functions, read by the tests.
std::mutex g_lock;
GetProcAddressFunction g_realGetProcAddress = nullptr;
std::set<std::string> g_lookups; // "library!name", with " (not found)" after a name that was not found

// The file name of a loaded library, in lower case.
std::string LibraryName(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  const wchar_t *file = path;
  for (const wchar_t *c = path; *c != 0; ++c) {
    if (*c == L'\\' || *c == L'/') file = c + 1;
  }
  std::string name;
  for (; *file != 0; ++file)
    name += static_cast<char>(*file < 0x80 ? towlower(*file) : '?');
  return name;
}

// A function's name, or its number after '#' for a lookup by number.
std::string FunctionName(LPCSTR name) {
  const auto value = reinterpret_cast<ULONG_PTR>(name);
  if (HIWORD(value) != 0) return name;
  std::string number = std::to_string(LOWORD(value));
  return number.insert(0, 1, '#');
}

FARPROC WINAPI NoteGetProcAddress(HMODULE module, LPCSTR name) {
  const FARPROC found = g_realGetProcAddress(module, name);
  const DWORD error = GetLastError();
  const std::string function = FunctionName(name);
  std::lock_guard lock(g_lock);
  g_lookups.insert(LibraryName(module) + "!" + function + (found ? "" : " (not found)"));
  SetLastError(error);
  return found;
}

// Watches every lookup of this program from before its first test to after its last.
class LookupWatch : public ::testing::Environment {
public:
  void SetUp() override {
    hook_ = std::make_unique<ScopedImportHook>("kernel32.dll", "GetProcAddress",
                                               reinterpret_cast<const void *>(&NoteGetProcAddress));
    g_realGetProcAddress = hook_->Original<GetProcAddressFunction>();
  }
  void TearDown() override { hook_.reset(); }

private:
  std::unique_ptr<ScopedImportHook> hook_;
};

[[maybe_unused]] ::testing::Environment *const g_watch = ::testing::AddGlobalTestEnvironment(new LookupWatch);

// A hidden top-level window, destroyed with this object.
class PlainWindow {
public:
  PlainWindow()
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr)) {}
  ~PlainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  PlainWindow(const PlainWindow &) = delete;
  PlainWindow &operator=(const PlainWindow &) = delete;
  HWND Get() const { return hwnd_; }

private:
  HWND hwnd_;
};

std::set<std::string> Lookups() {
  std::lock_guard lock(g_lock);
  return g_lookups;
}

TEST(LateBound, EveryFunctionLookedUpByNameIsFoundInItsLibrary) {
  PlainWindow window;
  ASSERT_NE(window.Get(), nullptr);
  // Every path of the program that looks a function up: the window's DPI, the dark title
  // bar, the probe thread's name, and the drawing object's two factories.
  EXPECT_GT(LateBound::DpiForWindow(window.Get()), 0u);
  LateBound::UseDarkTitleBar(window.Get());
  std::thread([] { LateBound::NameCurrentThread(L"probe"); }).join();
  Gfx gfx;
  gfx.Dispose();

  // Every lookup since the program started, this test's and those of any test before it.
  EXPECT_EQ(Lookups(), (std::set<std::string>{
                           "d2d1.dll!D2D1CreateFactory",
                           "dwmapi.dll!DwmSetWindowAttribute",
                           "dwrite.dll!DWriteCreateFactory",
                           "kernel32.dll!SetThreadDescription",
                           "user32.dll!GetDpiForWindow",
                       }));
}

} // namespace
} // namespace Tarvelin
