// The program file itself: its manifest, application icon, version information and the
// DLLs and functions it imports.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "checks/report.h"
#include "host_path.h"

namespace Tarvelin {
namespace {

// The path of the program under test, written by the build and mapped for this process. Every test
// in this file reads this one file.
const std::wstring Exe = Testing::HostPath(TARVELIN_EXE);

std::string Lower(std::string text) {
  // Lowers ASCII letters only, by adding 32 ('A' is 65, 'a' is 97). Other bytes pass through
  // unchanged, so DLL names can be compared without regard to ASCII case.
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return text;
}

// The program file's bytes with its PE headers and section table.
struct PeFile {
  // Bytes holds the whole file. Nt and Sections are copies that the constructor reads out of it.
  std::vector<char> Bytes;
  IMAGE_NT_HEADERS64 Nt{};
  std::vector<IMAGE_SECTION_HEADER> Sections;

  explicit PeFile(const std::wstring &path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    // Reads the whole file into memory. A file that cannot be read leaves Bytes empty, and the
    // first At call then throws.
    Bytes.assign(std::istreambuf_iterator<char>(file), {});
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, At(0, sizeof dos), sizeof dos);
    // The DOS header's e_lfanew gives the file offset of the NT headers, which are read in the
    // 64-bit layout.
    std::memcpy(&Nt, At(dos.e_lfanew, sizeof Nt), sizeof Nt);
    // The section table follows the optional header. The header's size is taken from the file
    // header, not from sizeof.
    const size_t sectionsAt =
        dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + Nt.FileHeader.SizeOfOptionalHeader;
    Sections.resize(Nt.FileHeader.NumberOfSections);
    std::memcpy(Sections.data(), At(sectionsAt, Sections.size() * sizeof(IMAGE_SECTION_HEADER)),
                Sections.size() * sizeof(IMAGE_SECTION_HEADER));
  }

  const char *At(size_t offset, size_t size) const {
    // Every read is checked against the file's size and throws out_of_range if it would run past
    // the end.
    if (offset + size > Bytes.size()) throw std::out_of_range("outside the file");
    return Bytes.data() + offset;
  }

  // Maps a relative virtual address to a file offset through the section that contains it. For a
  // section at 0x2000 that is stored at file offset 0x800, RVA 0x2010 maps to 0x810. The larger of
  // the virtual and raw sizes bounds the section.
  size_t FileOffset(DWORD rva) const {
    for (const auto &s : Sections)
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    throw std::out_of_range("address in no section");
  }

  // Reads a NUL-terminated string starting at the given address.
  std::string Text(DWORD rva) const { return std::string(At(FileOffset(rva), 1)); }
};

// DLL name (lower case) to the function names imported from it.
std::map<std::string, std::set<std::string>> Imports(const PeFile &pe) {
  std::map<std::string, std::set<std::string>> imports;
  // The import directory is a run of descriptors, one per DLL, ending with a descriptor whose Name
  // is 0.
  const DWORD directory = pe.Nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (size_t entry = pe.FileOffset(directory);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor;
    std::memcpy(&descriptor, pe.At(entry, sizeof descriptor), sizeof descriptor);
    if (descriptor.Name == 0) break;
    auto &names = imports[Lower(pe.Text(descriptor.Name))];
    // Names are read from the lookup table when there is one, and otherwise from the address
    // table.
    DWORD thunks = descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
    // Each thunk is a 64-bit value, and a zero value ends that DLL's list.
    for (size_t thunk = pe.FileOffset(thunks);; thunk += sizeof(ULONGLONG)) {
      ULONGLONG value;
      std::memcpy(&value, pe.At(thunk, sizeof value), sizeof value);
      if (value == 0) break;
      // Entries with the ordinal flag set import by number and are skipped. For the others, the
      // low 32 bits give the address of a hint/name entry, whose name starts after the 2-byte
      // hint.
      if ((value & IMAGE_ORDINAL_FLAG64) == 0) names.insert(pe.Text(static_cast<DWORD>(value) + 2));
    }
  }
  return imports;
}

TEST(ProgramFile, SixtyFourBitGuiProgramWithoutSymbolsOrDebugData) {
  const PeFile pe(Exe);
  EXPECT_EQ(pe.Nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(pe.Nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // All three flag bits must be set, not just one of them.
  EXPECT_EQ(pe.Nt.OptionalHeader.DllCharacteristics & 0x0160, 0x0160) << "high-entropy ASLR, dynamic base and DEP";
  // A stripped image keeps no COFF symbol table, and so no long section names either:
  // in an image those ("/4", "/19", ...) only ever name debug sections.
  EXPECT_EQ(pe.Nt.FileHeader.PointerToSymbolTable, 0u);
  for (const IMAGE_SECTION_HEADER &section : pe.Sections) {
    const std::string name(reinterpret_cast<const char *>(section.Name),
                           strnlen(reinterpret_cast<const char *>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
    // A section whose name starts with ".debug" or "/" fails the test.
    EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    EXPECT_NE(name.rfind("/", 0), 0u) << name;
  }
}

TEST(ProgramFile, ImportsOnlyKnownDllsAndNothingNewerThanFirstWindows10) {
  const auto imports = Imports(PeFile(Exe));
  ASSERT_FALSE(imports.empty());
  // Known DLLs always come from System32, whatever lies beside the program.
  const std::set<std::string> known = {"kernel32.dll", "user32.dll",  "gdi32.dll",   "advapi32.dll", "ole32.dll",
                                       "oleaut32.dll", "shell32.dll", "shlwapi.dll", "msvcrt.dll",   "comdlg32.dll",
                                       "imm32.dll",    "ws2_32.dll",  "rpcrt4.dll",  "combase.dll",  "ntdll.dll"};
  for (const auto &[dll, names] : imports)
    EXPECT_TRUE(known.count(dll)) << dll << " is not a known DLL";
  // Functions that the oldest Windows 10 lacks are looked up at run time instead.
  for (const char *late :
       {"GetDpiForWindow", "SetThreadDescription", "AdjustWindowRectExForDpi", "GetSystemMetricsForDpi",
        "DwmSetWindowAttribute", "D2D1CreateFactory", "DWriteCreateFactory"})
    for (const auto &[dll, names] : imports)
      EXPECT_FALSE(names.count(late)) << late << " imported from " << dll;
  // This function must appear in the import table, so the program binds to it at load time rather
  // than looking it up at run time.
  EXPECT_TRUE(imports.at("kernel32.dll").count("SetDefaultDllDirectories"));
}

struct ResourceFile {
  // The file is loaded as data and as an image resource only, so no code runs and no imports are
  // resolved. The handle is null if loading fails, and each test asserts on that.
  HMODULE module = LoadLibraryExW(Exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ~ResourceFile() {
    if (module) FreeLibrary(module);
  }
  std::string Bytes(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = FindResourceW(module, name, type);
    // A missing resource gives an empty string, which callers test with empty().
    if (!found) return {};
    const char *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }
};

TEST(ProgramFile, ManifestAsksForAdministratorDpiAndUtf8) {
  ResourceFile file;
  ASSERT_TRUE(file.module);
  // Resource id 1 of type 24 (RT_MANIFEST) is the application manifest. Each expected part is
  // searched for as plain text.
  const std::string manifest = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  for (const char *part :
       {"level=\"requireAdministrator\"", ">PerMonitorV2", ">UTF-8</activeCodePage>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  // Test programs must start without elevation.
  HRSRC own = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (own != nullptr) {
    // A null module here means this test program's own module.
    const char *data = static_cast<const char *>(LockResource(LoadResource(nullptr, own)));
    EXPECT_EQ(std::string(data, SizeofResource(nullptr, own)).find("requireAdministrator"), std::string::npos);
  }
}

TEST(ProgramFile, IconGroupHasSixThirtyTwoBitSizes) {
  ResourceFile file;
  ASSERT_TRUE(file.module);
  const std::string group = file.Bytes(MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u);
  // Reads a little-endian 16-bit value at a byte offset into the group data.
  const auto word = [&](size_t at) { return static_cast<unsigned>(uint8_t(group[at]) | uint8_t(group[at + 1]) << 8); };
  // The word at offset 4 of the group header is the entry count. It follows the reserved word and
  // the type word.
  ASSERT_EQ(word(4), 6u);
  // The size must be a 6-byte header plus 6 entries of 14 bytes each, which is 90 bytes in all.
  ASSERT_EQ(group.size(), 6u + 6 * 14);
  std::set<unsigned> sizes;
  for (size_t i = 0; i < 6; ++i) {
    const size_t entry = 6 + i * 14; // width, height, colours, reserved, planes, bit count, bytes, id
    // A width byte of 0 stands for 256 pixels.
    sizes.insert(uint8_t(group[entry]) == 0 ? 256 : uint8_t(group[entry]));
    EXPECT_EQ(group[entry], group[entry + 1]) << "square";
    EXPECT_EQ(word(entry + 6), 32u) << "bits per pixel";
    // The last word of each entry is the id of an RT_ICON (type 3) resource, and that resource
    // must exist.
    EXPECT_FALSE(file.Bytes(MAKEINTRESOURCEW(word(entry + 12)), MAKEINTRESOURCEW(3)).empty()) << "image present";
  }
  EXPECT_EQ(sizes, (std::set<unsigned>{16, 24, 32, 48, 64, 256}));
}

TEST(ProgramFile, VersionInformation) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(Exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
  // The high word of the MS part is the major version and the low word is the minor, so 0x00010000
  // is 1.0. An LS part of 0 makes the build and revision 0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  auto text = [&](const wchar_t *name) {
    wchar_t *value = nullptr;
    UINT chars = 0;
    // Only the 040904B0 string table is queried. A missing key gives an empty string, so the
    // comparison fails instead of the test stopping.
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void **>(&value), &chars)) return std::wstring();
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"ProductVersion"), AppVersion);
  EXPECT_EQ(text(L"CompanyName"), L"Tarvelin");
  EXPECT_EQ(text(L"FileDescription"), L"Tarvelin");
  EXPECT_EQ(text(L"ProductName"), L"Corvane Tarvelin");
  EXPECT_EQ(text(L"Comments"), L"Hyper-V GPU-P environment pre-purchase check");
}

} // namespace
} // namespace Tarvelin
