/*
 * Calls system functions that may be missing, looking each up by name when called and falling back
 * if absent. A missing per-window DPI call falls back to the screen DPI, and the thread name and
 * dark title bar are skipped. Lookups in user32 and kernel32 are cached once in function statics.
 * dwmapi is loaded and freed on every call.
 */
#include "app/late_bound.h"

namespace Tarvelin::LateBound {
namespace {

template <typename Function> Function Find(HMODULE module, const char *name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

UINT DpiForWindow(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
  // Resolved on the first call only; a missing export stays null for the rest of the process.
  static const auto getDpiForWindow = Find<GetDpiForWindowFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    // An answer of 0 falls through to the screen DPI below.
    if (UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // 96 when neither source yields a positive value.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void NameCurrentThread(const wchar_t *name) {
  using SetThreadDescriptionFn = HRESULT(WINAPI *)(HANDLE, PCWSTR);
  static const auto setThreadDescription =
      Find<SetThreadDescriptionFn>(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription");
  if (setThreadDescription != nullptr) setThreadDescription(GetCurrentThread(), name);
}

void UseDarkTitleBar(HWND window) {
  // Only from System32: the program runs elevated, often from a downloads folder.
  HMODULE dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dwmapi == nullptr) return;
  using DwmSetWindowAttributeFn = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
  if (auto setAttribute = Find<DwmSetWindowAttributeFn>(dwmapi, "DwmSetWindowAttribute")) {
    const BOOL on = TRUE;
    constexpr DWORD UseImmersiveDarkMode = 20;
    setAttribute(window, UseImmersiveDarkMode, &on, sizeof on);
  }
  // Freed only after the call, since setAttribute points into this library.
  FreeLibrary(dwmapi);
}

} // namespace Tarvelin::LateBound
