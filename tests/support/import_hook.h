#pragma once

#include <windows.h>

namespace Tarvelin::Testing {

// Points one entry of this test program's import table at a replacement while the object
// lives, so that every call the program makes to that system function (the program's own
// code included) reaches the replacement. For observing calls that no seam exposes, such as
// the window procedure's default handling.
class ScopedImportHook {
public:
  ScopedImportHook(const char *library, const char *function, const void *replacement);
  ~ScopedImportHook();
  ScopedImportHook(const ScopedImportHook &) = delete;
  ScopedImportHook &operator=(const ScopedImportHook &) = delete;

  // The system's own function, for a replacement that passes calls on.
  template <class Function> Function Original() const { return reinterpret_cast<Function>(original_); }

private:
  void **entry_ = nullptr;
  void *original_ = nullptr;
};

} // namespace Tarvelin::Testing
