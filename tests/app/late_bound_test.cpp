// The system functions that the program looks up by name when it first needs them. A name
// that is not found is no error to the program (it falls back or goes without), so a wrong
// name would go unnoticed: this program watches every lookup, from its start, because each
// function is looked up once per process and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/late_bound.h"
#include "app/main_window.h"
#include "checks/seam.h"
#include "gfx/gfx.h"
#include "gfx/hidden_window.h"
#include "support/import_hook.h"
#include "support/live_window.h"

namespace Tarvelin {
namespace {

using Testing::ScopedImportHook;

using GetProcAddressFunction = FARPROC(WINAPI *)(HMODULE, LPCSTR);
using SetAttributeFunction = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

// One call of DwmSetWindowAttribute: the value as the bytes it points at, as many as `Size` says.
struct AttributeCall {
  HWND Window;
  DWORD Attribute;
  std::vector<BYTE> Value;
  DWORD Size;
};

// Written by the replacement functions, read by the tests.
std::mutex g_lock;
GetProcAddressFunction g_realGetProcAddress = nullptr;
SetAttributeFunction g_realSetAttribute = nullptr;
std::set<std::string> g_lookups; // "library!name", with " (not found)" after a name that was not found
std::vector<AttributeCall> g_attributeCalls;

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

// The dark title bar leaves nothing to look at where the system ignores the attribute (Wine
// does): its lookup hands out this stand-in, which notes each call and passes it on.
HRESULT WINAPI NoteSetAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  const auto *bytes = static_cast<const BYTE *>(value);
  SetAttributeFunction real = nullptr;
  {
    std::lock_guard lock(g_lock);
    AttributeCall call{window, attribute, {}, size};
    if (bytes != nullptr) call.Value.assign(bytes, bytes + std::min<DWORD>(size, 64));
    g_attributeCalls.push_back(std::move(call));
    real = g_realSetAttribute;
  }
  return real(window, attribute, value, size);
}

// A function's name, or its number after '#' for a lookup by number.
std::string FunctionName(LPCSTR name) {
  const auto value = reinterpret_cast<ULONG_PTR>(name);
  if (HIWORD(value) != 0) return name;
  std::string number = std::to_string(LOWORD(value));
  return number.insert(0, 1, '#');
}

FARPROC WINAPI NoteGetProcAddress(HMODULE module, LPCSTR name) {
  FARPROC found = g_realGetProcAddress(module, name);
  const DWORD error = GetLastError();
  const std::string function = FunctionName(name);
  std::lock_guard lock(g_lock);
  g_lookups.insert(LibraryName(module) + "!" + function + (found ? "" : " (not found)"));
  if (found && function == "DwmSetWindowAttribute") {
    g_realSetAttribute = reinterpret_cast<SetAttributeFunction>(reinterpret_cast<void (*)()>(found));
    found = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&NoteSetAttribute));
  }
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

std::set<std::string> Lookups() {
  std::lock_guard lock(g_lock);
  return g_lookups;
}

std::vector<AttributeCall> TakeAttributeCalls() {
  std::lock_guard lock(g_lock);
  return std::exchange(g_attributeCalls, {});
}

TEST(LateBound, EveryFunctionLookedUpByNameIsFoundInItsLibrary) {
  Testing::HiddenWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  // Every path of the program that looks a function up: the window's DPI, the dark title
  // bar, the probe thread's name, and the drawing object's two factories.
  EXPECT_GT(LateBound::DpiForWindow(window.Handle()), 0u);
  LateBound::UseDarkTitleBar(window.Handle());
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

// The program's window, as Run's first run found it, and what happened when it was shown.
HWND g_runWindow = nullptr;
HWND g_shownWindow = nullptr;
size_t g_attributeCallsWhenShown = 0;

BOOL WINAPI NoteShow(HWND window, int) {
  g_shownWindow = window;
  std::lock_guard lock(g_lock);
  g_attributeCallsWhenShown = g_attributeCalls.size();
  return FALSE; // never shown: the window would cover the windows of other tests
}

// Notes the window and closes it, which ends Run's message loop.
void NoteWindowAndClose() {
  g_runWindow = MainWindow::Hwnd;
  PostMessageW(MainWindow::Hwnd, WM_CLOSE, 0, 0);
}

TEST(LateBound, RunAsksForTheDarkTitleBarOfItsWindowBeforeShowingIt) {
  g_runWindow = g_shownWindow = nullptr;
  TakeAttributeCalls();
  {
    const Testing::RunUndone undone;
    ScopedSeam<MainWindow::ProbeStart> start(MainWindow::ProbeStartSeam(), MainWindow::ProbeStart{NoteWindowAndClose});
    ScopedImportHook show("user32.dll", "ShowWindow", reinterpret_cast<const void *>(&NoteShow));
    ASSERT_EQ(MainWindow::Run(), 0);
  }

  ASSERT_NE(g_runWindow, nullptr) << "Run started no run";
  const std::vector<AttributeCall> calls = TakeAttributeCalls();
  ASSERT_EQ(calls.size(), 1u);
  const AttributeCall &call = calls[0];
  EXPECT_EQ(call.Window, g_runWindow) << "not the program's window";
  EXPECT_EQ(call.Attribute, 20u) << "the dark mode attribute";
  const BOOL on = TRUE;
  const auto *onBytes = reinterpret_cast<const BYTE *>(&on);
  EXPECT_EQ(call.Value, std::vector<BYTE>(onBytes, onBytes + sizeof on)) << "a 32-bit TRUE";
  EXPECT_EQ(call.Size, 4u);
  EXPECT_EQ(g_shownWindow, g_runWindow);
  EXPECT_EQ(g_attributeCallsWhenShown, 1u) << "the window was shown before its title bar was made dark";
}

} // namespace
} // namespace Tarvelin
