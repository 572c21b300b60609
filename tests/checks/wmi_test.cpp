#include "checks/wmi.h"

#include <windows.h>

#include <objbase.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace Tarvelin;

namespace {

using Answer = std::optional<std::vector<std::wstring>>;

// The query runs on a thread in the multithreaded apartment with process-wide COM
// security set the way the program sets it; both happen once for the test process,
// on the thread that runs the tests.
class ComEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ASSERT_HRESULT_SUCCEEDED(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr));
  }
  void TearDown() override { CoUninitialize(); }
};

[[maybe_unused]] const auto *const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

std::wstring OwnExeName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text = path;
  return text.substr(text.find_last_of(L"\\/") + 1);
}

// Drive names as Win32_LogicalDisk gives them ("C:"), in letter order, for every letter
// that holds a real drive.
std::vector<std::wstring> LogicalDrives() {
  std::vector<std::wstring> names;
  DWORD mask = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if (!(mask & (1u << (letter - L'A')))) continue;
    const wchar_t root[] = {letter, L':', L'\\', 0};
    if (GetDriveTypeW(root) > DRIVE_NO_ROOT_DIR) names.push_back({letter, L':'});
  }
  return names;
}

// Handles this process holds, counted in the system's handle list (GetProcessHandleCount
// always answers 0 under Wine). The entry layout is that of SystemExtendedHandleInformation.
size_t ProcessHandleCount() {
  struct Entry {
    void *Object;
    ULONG_PTR ProcessId;
    ULONG_PTR Handle;
    ULONG GrantedAccess;
    USHORT CreatorBackTraceIndex;
    USHORT ObjectTypeIndex;
    ULONG Attributes;
    ULONG Reserved;
  };
  struct Table {
    ULONG_PTR Count;
    ULONG_PTR Reserved;
    Entry Entries[1];
  };
  constexpr ULONG kSystemExtendedHandleInformation = 64;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  using QueryFn = LONG(WINAPI *)(ULONG, void *, ULONG, ULONG *);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<ULONG_PTR> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                        static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &needed);
    if (status == kInfoLengthMismatch) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status < 0) ADD_FAILURE() << "the system's handle list cannot be read";
    break;
  }
  const auto *table = reinterpret_cast<const Table *>(buffer.data());
  size_t count = 0;
  for (ULONG_PTR i = 0; i < table->Count; ++i)
    if (table->Entries[i].ProcessId == GetCurrentProcessId()) ++count;
  return count;
}

// Committed private memory. PrivateUsage stays 0 under Wine; PagefileUsage is the same
// figure on Windows and follows the process's anonymous memory under Wine.
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

struct QueryCase {
  const char *label;
  std::wstring wmiNamespace, query, property;
  Answer expected;
};

} // namespace

// What the local WMI service answers, mapped to none / empty / names.
TEST(QueryWmiStrings, AnswersOfTheLocalService) {
  const std::wstring ownId = std::to_wstring(GetCurrentProcessId());
  const QueryCase cases[] = {
      {"namespace that does not exist", L"root\\doesnotexist", L"SELECT Name FROM Win32_Processor", L"Name",
       std::nullopt},
      {"one object", L"root\\cimv2", L"SELECT Name FROM Win32_Process WHERE ProcessId = " + ownId, L"Name",
       std::vector{OwnExeName()}},
      {"several objects in delivery order", L"root\\cimv2", L"SELECT Name FROM Win32_LogicalDisk", L"Name",
       LogicalDrives()},
      {"a WHERE that matches nothing", L"root\\cimv2", L"SELECT Name FROM Win32_Processor WHERE Name = 'no such cpu'",
       L"Name", std::vector<std::wstring>{}},
      {"a class that does not exist", L"root\\cimv2", L"SELECT Name FROM Win32_NoSuchClass", L"Name",
       std::vector<std::wstring>{}},
      {"a number contributes nothing", L"root\\cimv2", L"SELECT * FROM Win32_Process WHERE ProcessId = " + ownId,
       L"ProcessId", std::vector<std::wstring>{}},
      {"a property the objects lack", L"root\\cimv2", L"SELECT Name FROM Win32_Processor", L"NoSuchProperty",
       std::nullopt},
      {"a malformed query", L"root\\cimv2", L"SELEKT garbage", L"Name", std::nullopt},
      {"a WHERE on an unknown property", L"root\\cimv2", L"SELECT Name FROM Win32_Processor WHERE NoSuchProperty = 1",
       L"Name", std::nullopt},
  };
  ASSERT_FALSE(cases[2].expected->empty());
  for (const QueryCase &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property), c.expected);
  }
}

// Names are not de-duplicated: three processes of one program give its name three times.
TEST(QueryWmiStrings, KeepsDuplicates) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring query = L"SELECT Name FROM Win32_Process WHERE ProcessId = " + std::to_wstring(GetCurrentProcessId());
  PROCESS_INFORMATION children[2] = {};
  for (PROCESS_INFORMATION &child : children) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" --gtest_list_tests";
    ASSERT_TRUE(CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &child));
    query += L" OR ProcessId = " + std::to_wstring(child.dwProcessId);
  }

  Answer names = Probe::QueryWmiStrings(L"root\\cimv2", query, L"Name");

  for (PROCESS_INFORMATION &child : children) {
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 5000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  const std::wstring name = OwnExeName();
  EXPECT_EQ(names, (std::vector{name, name, name}));
}

// Every path gives back what it obtained: many queries leave the handle count and the
// private memory where they were after a warm-up.
TEST(QueryWmiStrings, LeavesNothingBehind) {
  struct LoopCase {
    const char *label;
    const wchar_t *wmiNamespace, *query, *property;
    int iterations;
  };
  const LoopCase cases[] = {
      {"objects read", L"root\\cimv2", L"SELECT Name FROM Win32_Processor", L"Name", 10000},
      {"the object refuses the property", L"root\\cimv2", L"SELECT Name FROM Win32_Processor", L"NoSuchProperty", 5000},
      {"the query is refused", L"root\\cimv2", L"SELEKT garbage", L"Name", 5000},
      {"the namespace is refused", L"root\\doesnotexist", L"SELECT Name FROM Win32_Processor", L"Name", 5000},
  };
  // Far below what one leaked string or object per query adds (about 40 and 550 bytes
  // under Wine), well above the page-sized steps of a heap that only warms up.
  constexpr double kMarginBytesPerQuery = 16;
  for (const LoopCase &c : cases) {
    SCOPED_TRACE(c.label);
    const Answer first = Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property);
    for (int i = 0; i < 200; ++i)
      Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property);
    const size_t handlesBefore = ProcessHandleCount();
    const size_t bytesBefore = PrivateBytes();
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < c.iterations; ++i)
      Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property);
    const ULONGLONG elapsed = GetTickCount64() - start;
    const size_t handlesAfter = ProcessHandleCount();
    const size_t bytesAfter = PrivateBytes();
    const double growth = static_cast<double>(bytesAfter) - static_cast<double>(bytesBefore);
    std::printf("%s: %d queries in %llu ms; handles %zu -> %zu; private bytes %zu -> %zu (%+.0f)\n", c.label,
                c.iterations, elapsed, handlesBefore, handlesAfter, bytesBefore, bytesAfter, growth);
    EXPECT_GT(handlesBefore, 0u);
    EXPECT_GT(bytesBefore, 0u);
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_LT(growth, kMarginBytesPerQuery * c.iterations);
    EXPECT_EQ(Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property), first);
  }
}
