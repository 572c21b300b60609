/*
 * Tests Probe::QueryWmiStrings, which runs a WQL query in a namespace and collects one string
 * property from each object. It gives nullopt when a setup step or a property read is refused, and
 * otherwise a list, possibly empty. Tests against the local service check answers, duplicates, and
 * that thousands of queries leave handle count and private memory flat. Tests against a scripted
 * FakeWmi cover answers the real service never gives, check that every object handed out is
 * released, and compare its call log in order. COM is initialised once for the whole process by a
 * global gtest environment.
 */
#include "checks/fake_wmi.h"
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
using namespace Tarvelin::Testing;

namespace {

using Answer = std::optional<std::vector<std::wstring>>;

// The query runs on a thread in the multithreaded apartment with process-wide COM
// security set the way the program sets it; both happen once for the test process,
// on the thread that runs the tests.
class ComEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // ASSERT failures in an environment's SetUp stop the tests before any query runs.
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // CoInitializeSecurity can succeed only once per process, so it belongs here rather than in a
    // test.
    ASSERT_HRESULT_SUCCEEDED(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr));
  }
  // Balances the CoInitializeEx made in SetUp.
  void TearDown() override { CoUninitialize(); }
};

// Registered during static initialisation so gtest runs it before the first test; gtest takes
// ownership of the environment and deletes it.
[[maybe_unused]] const auto *const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Matches how Win32_Process reports Name, the file name without its directory.
std::wstring OwnExeName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text = path;
  // If there is no slash, npos + 1 wraps to 0 and the whole path is kept.
  return text.substr(text.find_last_of(L"\\/") + 1);
}

// Drive names as Win32_LogicalDisk gives them ("C:"), in letter order, for every letter
// that holds a real drive.
std::vector<std::wstring> LogicalDrives() {
  std::vector<std::wstring> names;
  DWORD mask = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    // Bit 0 of the mask is drive A.
    if (!(mask & (1u << (letter - L'A')))) continue;
    const wchar_t root[] = {letter, L':', L'\\', 0};
    // Roots whose type is DRIVE_NO_ROOT_DIR or lower are skipped; each remaining name is the
    // letter plus a colon.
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
  // The information class and status code the query below relies on.
  constexpr ULONG kSystemExtendedHandleInformation = 64;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  using QueryFn = LONG(WINAPI *)(ULONG, void *, ULONG, ULONG *);
  // Looked up once; the detour through a plain function-pointer type lets the FARPROC be converted
  // to the real signature.
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  // Starts at 64 Ki pointer-sized slots and doubles while the call reports a length mismatch.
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
  // The call needs the structure's size filled in to know which layout to fill.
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
  // Lets a query select exactly this test process.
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
  // Guards against an empty drive list, which would make the several-objects case prove nothing.
  ASSERT_FALSE(cases[2].expected->empty());
  for (const QueryCase &c : cases) {
    SCOPED_TRACE(c.label);
    // A valid query that matches nothing, or names an unknown class, gives an empty list. A
    // numeric property is skipped rather than failing. A property the objects lack, a malformed
    // query, a bad WHERE or an unknown namespace gives nullopt.
    EXPECT_EQ(Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property), c.expected);
  }
}

// Names are not de-duplicated: three processes of one program give its name three times.
TEST(QueryWmiStrings, KeepsDuplicates) {
  // Two suspended copies of this test binary share its executable name, so three matching
  // processes exist while the query runs.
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
    // Each child's ID is ORed into the WHERE clause.
    query += L" OR ProcessId = " + std::to_wstring(child.dwProcessId);
  }

  Answer names = Probe::QueryWmiStrings(L"root\\cimv2", query, L"Name");

  for (PROCESS_INFORMATION &child : children) {
    // Children are ended before the expectation, so they never outlive the test even when it
    // fails; each gets up to 5000 ms to exit.
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 5000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  const std::wstring name = OwnExeName();
  // One name per process, with duplicates kept.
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
  // For each case: take a first answer, run 200 warm-up queries, then measure around the timed
  // loop. The handle count must not change, and memory may grow by less than 16 bytes per query
  // (under 160000 bytes for 10000 queries). The answer afterwards must match the first.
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
    // Non-zero readings show both measurements actually worked.
    EXPECT_GT(handlesBefore, 0u);
    EXPECT_GT(bytesBefore, 0u);
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_LT(growth, kMarginBytesPerQuery * c.iterations);
    EXPECT_EQ(Probe::QueryWmiStrings(c.wmiNamespace, c.query, c.property), first);
  }
}

// The stand-in service answers as a case of the tables below scripts it.
template <class Case> void Script(FakeWmi &wmi, const Case &c) {
  // Copies the scripted steps and the result of each setup call. It works for any case struct
  // whose members have these names.
  wmi.Steps.assign(c.steps.begin(), c.steps.end());
  wmi.CreateResult = c.createResult;
  wmi.ConnectResult = c.connectResult;
  wmi.BlanketResult = c.blanketResult;
  wmi.ExecResult = c.execResult;
}

// Answers the real service cannot be made to give, from a scripted stand-in: each case
// also leaves no stand-in referenced, whatever path the query took.
TEST(QueryWmiStrings, AnswersOfAStandInService) {
  using Names = std::vector<std::wstring>;
  // The array includes the final NUL; std::size minus 1 keeps "GPU A", the inner NUL and "hidden".
  const wchar_t withNul[] = L"GPU A\0hidden";
  const struct {
    const char *label;
    std::vector<FakeStep> steps;
    Answer expected;
    // Setup calls succeed unless a case overrides one, using designated initialisers.
    HRESULT createResult = S_OK, connectResult = WBEM_S_NO_ERROR, blanketResult = S_OK, execResult = WBEM_S_NO_ERROR;
  } cases[] = {
      {"two objects, then the end", {Object(Named(L"GPU A")), Object(Named(L"GPU B"))}, Names{L"GPU A", L"GPU B"}},
      {"no object at all", {}, Names{}},
      {"the same name twice", {Object(Named(L"GPU A")), Object(Named(L"GPU A"))}, Names{L"GPU A", L"GPU A"}},
      {"an empty name is a name", {Object(Named(L""))}, Names{L""}},
      {"a NUL ends the text", {Object(Named(std::wstring(withNul, std::size(withNul) - 1)))}, Names{L"GPU A"}},
      {"a NUL first gives an empty text", {Object(Named(std::wstring(L"\0GPU", 4)))}, Names{L""}},
      {"the first step fails", {NextFails(WBEM_E_INVALID_QUERY)}, Names{}},
      {"a step fails after two names",
       {Object(Named(L"GPU A")), Object(Named(L"GPU B")), NextFails(WBEM_E_TRANSPORT_FAILURE), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU B"}},
      {"a step times out after two names",
       {Object(Named(L"GPU A")), Object(Named(L"GPU B")), TimesOut(), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU B"}},
      {"a step hands out an empty pointer",
       {Object(Named(L"GPU A")), EmptyPointer(), Object(Named(L"GPU C"))},
       Names{L"GPU A"}},
      {"a step ends early", {Object(Named(L"GPU A")), NoMoreObjects(), Object(Named(L"GPU C"))}, Names{L"GPU A"}},
      {"an absent value is skipped",
       {Object(Named(L"GPU A")), Object(OfType(VT_EMPTY)), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU C"}},
      {"an empty value is skipped",
       {Object(Named(L"GPU A")), Object(OfType(VT_NULL)), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU C"}},
      {"a number is skipped",
       {Object(Named(L"GPU A")), Object(OfType(VT_I4)), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU C"}},
      {"a list of texts is skipped",
       {Object(Named(L"GPU A")), Object(OfType(VT_ARRAY | VT_BSTR)), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU C"}},
      {"a string type without a string is skipped",
       {Object(Named(L"GPU A")), Object(NullString()), Object(Named(L"GPU C"))},
       Names{L"GPU A", L"GPU C"}},
      {"only unusable values", {Object(OfType(VT_NULL)), Object(OfType(VT_I4))}, Names{}},
      {"the third object refuses the property",
       {Object(Named(L"GPU A")), Object(Named(L"GPU B")), Object(Refused())},
       std::nullopt},
      {"the first object refuses the property", {Object(Refused())}, std::nullopt},
      {.label = "no locator",
       .steps = {Object(Named(L"GPU A"))},
       .expected = std::nullopt,
       .createResult = REGDB_E_CLASSNOTREG},
      {.label = "the namespace refuses",
       .steps = {Object(Named(L"GPU A"))},
       .expected = std::nullopt,
       .connectResult = HRESULT(WBEM_E_INVALID_NAMESPACE)},
      {.label = "the proxy security is refused",
       .steps = {Object(Named(L"GPU A"))},
       .expected = std::nullopt,
       .blanketResult = E_ACCESSDENIED},
      {.label = "the query is refused",
       .steps = {Object(Named(L"GPU A"))},
       .expected = std::nullopt,
       .execResult = HRESULT(WBEM_E_INVALID_QUERY)},
  };
  // Objects are read one at a time. Values that are absent, null, non-string, arrays, or a string
  // type with a null pointer are skipped. A failed, timed-out, empty or short step ends the list
  // but keeps the names found so far. A refused property anywhere discards the whole answer, as
  // does any failed setup call.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    FakeWmi wmi;
    Script(wmi, c);
    EXPECT_EQ(Probe::QueryWmiStrings(L"root\\virtualization\\v2", L"SELECT Name FROM Msvm_PartitionableGpu", L"Name"),
              c.expected);
    // Empty on every path: every object handed out has been released by the time the query
    // returns.
    EXPECT_EQ(wmi.StillHeld(), std::vector<std::wstring>{});
  }
}

// Every call with its arguments, in order: one object per step with a 15 s wait, each
// object read into a cleared value and released before the next step; at the end, or at
// a failure, the enumerator, the services and the locator, each only when obtained.
TEST(QueryWmiStrings, CallsOfOneQuery) {
  // Expected log lines, with argument values exactly as the FakeWmi records them.
  const std::wstring create = L"CoCreateInstance WbemLocator no outer context=1 IWbemLocator";
  const std::wstring connect = L"ConnectServer root\\virtualization\\v2 user=null password=null locale=null flags=0 "
                               L"authority=null context=null";
  const std::wstring blanket = L"SetBlanket services authentication=10 authorization=0 principal=null level=3 "
                               L"impersonation=3 identity=null capabilities=0";
  const std::wstring exec = L"ExecQuery WQL SELECT Name FROM Msvm_PartitionableGpu flags=48 context=null";
  const std::wstring next = L"Next timeout=15000 count=1";
  // Appended to each object's label to form that object's Get entry.
  const std::wstring get = L" Name flags=0 value=cleared type=null flavor=null";

  const struct {
    const char *label;
    std::vector<FakeStep> steps;
    std::vector<std::wstring> calls;
    HRESULT createResult = S_OK, connectResult = WBEM_S_NO_ERROR, blanketResult = S_OK, execResult = WBEM_S_NO_ERROR;
  } cases[] = {
      {"two objects, the second without a string",
       {Object(Named(L"GPU A")), Object(OfType(VT_NULL))},
       {create, connect, blanket, exec, next, L"Get object 1" + get, L"release object 1", next, L"Get object 2" + get,
        L"release object 2", next, L"release enumerator", L"release services", L"release locator"}},
      {"an object that refuses the property",
       {Object(Named(L"GPU A")), Object(Refused()), Object(Named(L"GPU C"))},
       {create, connect, blanket, exec, next, L"Get object 1" + get, L"release object 1", next, L"Get object 2" + get,
        L"release object 2", L"release enumerator", L"release services", L"release locator"}},
      {"a step that fails",
       {NextFails(WBEM_E_FAILED), Object(Named(L"GPU A"))},
       {create, connect, blanket, exec, next, L"release enumerator", L"release services", L"release locator"}},
      {.label = "no locator",
       .steps = {Object(Named(L"GPU A"))},
       .calls = {create},
       .createResult = REGDB_E_CLASSNOTREG},
      {.label = "the namespace refuses",
       .steps = {Object(Named(L"GPU A"))},
       .calls = {create, connect, L"release locator"},
       .connectResult = HRESULT(WBEM_E_INVALID_NAMESPACE)},
      {.label = "the proxy security is refused",
       .steps = {Object(Named(L"GPU A"))},
       .calls = {create, connect, blanket, L"release services", L"release locator"},
       .blanketResult = E_ACCESSDENIED},
      {.label = "the query is refused",
       .steps = {Object(Named(L"GPU A"))},
       .calls = {create, connect, blanket, exec, L"release services", L"release locator"},
       .execResult = HRESULT(WBEM_E_INVALID_QUERY)},
  };
  // Each object gets Next, Get, then release. A Next that returns nothing ends the loop, while a
  // refused property stops at once without another Next. Whatever was obtained is released in
  // reverse order: enumerator, services, locator.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    FakeWmi wmi;
    Script(wmi, c);
    Probe::QueryWmiStrings(L"root\\virtualization\\v2", L"SELECT Name FROM Msvm_PartitionableGpu", L"Name");
    // An exact comparison, so an extra call or a missing release fails the case.
    EXPECT_EQ(wmi.Log(), c.calls);
  }
}
