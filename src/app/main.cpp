#include <windows.h>

#include <objbase.h>

#include <cstdlib>

#include "app/main_window.h"

namespace Tarvelin::Program {

// COM on the main thread, the window, COM clean-up. A failure to start COM or to make the
// drawing layer ends the program before any window exists.
int32_t Main() {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) std::_Exit(static_cast<int>(com));
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);
  int32_t result;
  try {
    result = MainWindow::Run();
  } catch (...) {
    CoUninitialize();
    std::_Exit(2);
  }
  CoUninitialize();
  return result;
}

} // namespace Tarvelin::Program

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The program runs elevated and is often started from a downloads folder: every DLL it
  // loads comes from System32, never from the program's own folder.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const int32_t result = Tarvelin::Program::Main();
  // A run still under way is abandoned. Its thread may be inside static objects of the
  // checks, so end without running static destructors under it.
  if (Tarvelin::MainWindow::Busy.load(std::memory_order_acquire)) std::_Exit(result);
  return result;
}
