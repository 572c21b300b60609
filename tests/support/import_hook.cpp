/*
 * Redirects one named import of the running executable by rewriting the address slot that the
 * loader filled in its import table. FindEntry finds the slot, and the constructor saves the
 * slot's current address before Write stores the replacement. The destructor writes the saved
 * address back, so two hooks on the same slot must end in reverse order of creation.
 */
#include "support/import_hook.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace Tarvelin::Testing {

namespace {

template <class T> T *At(BYTE *base, DWORD offset) { return reinterpret_cast<T *>(base + offset); }

// The address slot that the loader filled for library!function in this program's imports.
void **FindEntry(const char *library, const char *function) {
  auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
  auto *nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The descriptor list ends with an entry whose Name is zero.
  for (auto *module = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); module->Name != 0; ++module) {
    // Library names match without regard to case; function names at the strcmp below must match
    // exactly.
    if (_stricmp(At<char>(base, module->Name), library) != 0) continue;
    // OriginalFirstThunk keeps the import names and FirstThunk the addresses filled at load, so
    // both are walked in step.
    auto *names = At<IMAGE_THUNK_DATA>(base, module->OriginalFirstThunk);
    auto *entries = At<IMAGE_THUNK_DATA>(base, module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      // Imports by ordinal carry no name and can never match.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto *byName = At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) == 0)
        return reinterpret_cast<void **>(&entries->u1.Function);
    }
  }
  throw std::runtime_error(std::string("not imported: ") + library + "!" + function);
}

void Write(void **entry, void *value) {
  DWORD old = 0;
  // The slot is made writable for the size of one pointer only.
  if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) throw std::runtime_error("import table locked");
  *entry = value;
  VirtualProtect(entry, sizeof *entry, old, &old);
}

} // namespace

ScopedImportHook::ScopedImportHook(const char *library, const char *function, const void *replacement)
    : entry_(FindEntry(library, function)), original_(*entry_) {
  Write(entry_, const_cast<void *>(replacement));
}

ScopedImportHook::~ScopedImportHook() { Write(entry_, original_); }

} // namespace Tarvelin::Testing
