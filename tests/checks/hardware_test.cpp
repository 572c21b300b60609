/*
 * Tests the hardware rows: byte formatting, the concurrent-VM estimate, the processor, memory and
 * disk rows, and the readers beneath them. Readers reach the operating system through
 * HardwareSeam. Each faked test copies the current HardwarePlatform and replaces one or a few
 * function pointers with fakes driven by a global answer: g_rateControl, g_records, g_memory or
 * g_drives. It then installs the copy with ScopedSeam for the one case. The tests that run on this
 * machine use the real calls and check bounds rather than exact values.
 */
#include "checks/hardware.h"
#include "checks/seam.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

using namespace Tarvelin;
using namespace Tarvelin::Probe;
using Tarvelin::Testing::RegistryFixture;

namespace {

constexpr int64_t kGiB = 1073741824;

// ---------------------------------------------------------------- FormatBytes

TEST(FormatBytes, Table) {
  // Below one GiB the value is whole MB, rounded half away from zero, so 524288 bytes (half a MB)
  // shows as 1 MB and 1073741823 stays 1024 MB. From one GiB it is GB with one decimal, rounded
  // the same way, and a trailing .0 is dropped, so 17079156736 bytes, 15.906 GiB, shows as 15.9
  // GB.
  const struct {
    int64_t bytes;
    const wchar_t *text;
  } cases[] = {
      {0, L"0 MB"},
      {524287, L"0 MB"},
      {524288, L"1 MB"},
      {1073217536, L"1024 MB"}, // 1023.5 rounds away from zero
      {1073741823, L"1024 MB"},
      {1073741824, L"1 GB"},
      {1342177280, L"1.3 GB"}, // 1.25 rounds away from zero
      {1610612736, L"1.5 GB"},
      {2093796557, L"2 GB"}, // 1.95.. carries into the integer and drops ".0"
      {1127428915, L"1 GB"}, // just below 1.05
      {17079156736, L"15.9 GB"},
      {17179869184, L"16 GB"},
      {1099511627776, L"1024 GB"},
      // 8000000.2499999991 GB: at 15 significant digits it is 8000000.25000000, which rounds up.
      {8589934860435455, L"8000000.3 GB"},
      {INT64_MAX, L"8589934592 GB"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.bytes;
}

// ---------------------------------------------------------------- Estimate

Gpu Adapter(int64_t vram) { return {L"GPU", L"NVIDIA", L"VEN_10DE&DEV_2684", vram}; }

// 16 processors, 32 GiB and an 8 GiB adapter give 6, so the adapter bounds the result below the
// processors. Memory alone gives 0 at 3 and 4 GiB, 1 at 7 GiB and 4 at 16 GiB. Only the largest
// adapter counts, adapters with zero or negative memory set no bound, and the result never exceeds
// 64. Non-positive processors or memory give {false, 0}.
TEST(EstimateConcurrentVms, Table) {
  const struct {
    const char *label;
    int32_t logical;
    int64_t memory;
    std::vector<Gpu> adapters;
    VmEstimate expected;
  } cases[] = {
      {"video memory bounds", 16, 32 * kGiB, {Adapter(8 * kGiB)}, {true, 6}},
      {"processors bound", 4, 64 * kGiB, {}, {true, 4}},
      {"capped at 64", 128, 1024 * kGiB, {}, {true, 64}},
      {"1 GiB adapter gives 0", 16, 32 * kGiB, {Adapter(kGiB)}, {true, 0}},
      {"memory bounds", 32, 16 * kGiB, {Adapter(24 * kGiB)}, {true, 4}},
      {"largest adapter counts", 32, 64 * kGiB, {Adapter(2 * kGiB), Adapter(12 * kGiB), Adapter(4 * kGiB)}, {true, 9}},
      {"below 4 GiB", 8, 3 * kGiB, {}, {true, 0}},
      {"exactly 4 GiB", 8, 4 * kGiB, {}, {true, 0}},
      {"one machine's worth", 8, 7 * kGiB, {}, {true, 1}},
      {"adapters without memory set no bound", 8, 64 * kGiB, {Adapter(0), Adapter(0)}, {true, 8}},
      {"negative video memory sets no bound", 8, 64 * kGiB, {Adapter(-5)}, {true, 8}},
      {"no processors", 0, 64 * kGiB, {}, {false, 0}},
      {"negative processors", -1, 64 * kGiB, {}, {false, 0}},
      {"no memory", 8, 0, {}, {false, 0}},
      {"negative memory", 8, -kGiB, {}, {false, 0}},
      {"huge memory", 64, INT64_MAX, {}, {true, 64}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EstimateConcurrentVms(c.logical, c.memory, c.adapters), c.expected) << c.label;
}

// ---------------------------------------------------------------- Processor row

TEST(CheckProcessor, Table) {
  // 8 and 32 logical processors pass, 7 and 4 warn, 3 and 0 fail, judged on logical processors, so
  // 16 cores with 4 usable still warn. Cores appear only when positive, and an empty name is
  // replaced by the row title.
  const std::wstring name = L"AMD Ryzen 9 7950X 16-Core Processor";
  const struct {
    CpuInfo cpu;
    CheckItem expected;
  } cases[] = {
      {{name, 32, 16}, {L"處理器", Level::Pass, name + L"\u300016 核心 / 32 執行緒", Fix::None}},
      {{name, 8, 4}, {L"處理器", Level::Pass, name + L"\u30004 核心 / 8 執行緒", Fix::None}},
      {{name, 7, 0},
       {L"處理器", Level::Warn, name + L"\u30007 執行緒\n可使用，但能同時執行的虛擬機數量有限。", Fix::None}},
      // judged on the processors the process may use, not on the cores
      {{name, 4, 16},
       {L"處理器", Level::Warn, name + L"\u300016 核心 / 4 執行緒\n可使用，但能同時執行的虛擬機數量有限。", Fix::None}},
      {{L"", 3, 2}, {L"處理器", Level::Fail, L"處理器\u30002 核心 / 3 執行緒\n至少需要 4 執行緒。", Fix::None}},
      {{L"", 0, -1}, {L"處理器", Level::Fail, L"處理器\u30000 執行緒\n至少需要 4 執行緒。", Fix::None}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CheckProcessor(c.cpu), c.expected) << c.cpu.LogicalProcessors;
}

TEST(ReadCpu, NameIsTrimmedOfUnicodeWhiteSpace) {
  // The name from ProcessorNameString is expanded when stored as REG_EXPAND_SZ and trimmed of
  // ASCII and Unicode white space such as ideographic and no-break spaces. An unknown variable
  // stays as written, and a missing value gives an empty name.
  const std::wstring key = RegistryFixture::LocalMachine(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
  const struct {
    std::optional<std::wstring> stored;
    DWORD type;
    std::wstring expected;
  } cases[] = {
      {L" \t Intel(R) Core(TM) i7  \u3000\u00A0", REG_SZ, L"Intel(R) Core(TM) i7"},
      {L" \u3000 ", REG_SZ, L""},
      {L" %TARVELIN_CPU_MAKER% Core i5 ", REG_EXPAND_SZ, L"Intel Core i5"},
      {L"%NO_SUCH_VARIABLE_X% CPU", REG_EXPAND_SZ, L"%NO_SUCH_VARIABLE_X% CPU"},
      {std::nullopt, REG_SZ, L""},
  };
  // Set before the loop so the REG_EXPAND_SZ case can expand it, and removed afterwards so it does
  // not reach other tests.
  SetEnvironmentVariableW(L"TARVELIN_CPU_MAKER", L"Intel");
  for (const auto &c : cases) {
    RegistryFixture fixture;
    fixture.Scratch().CreateKey(key);
    if (c.stored) fixture.Scratch().SetText(key, L"ProcessorNameString", *c.stored, c.type);
    CpuInfo cpu = ReadCpu();
    EXPECT_EQ(cpu.Name, c.expected);
    EXPECT_GE(cpu.LogicalProcessors, 1);
  }
  SetEnvironmentVariableW(L"TARVELIN_CPU_MAKER", nullptr);
  RegistryFixture fixture;
  fixture.Scratch().SetDword(key, L"ProcessorNameString", 7);
  EXPECT_EQ(ReadCpu().Name, L"") << "a number is not a name";
}

// ---------------------------------------------------------------- Logical processors

TEST(AvailableLogicalProcessors, Table) {
  // The facts are two affinity masks, two processor counts and a rate cap in hundredths of a
  // percent. Non-zero masks give the set bits of the first; with zero masks the third field
  // counts, or the fourth when that is zero too. With 16 processors, a cap of 5000 gives 8, 3000
  // gives 4.8 rounded up to 5, and 1 gives 1. The result never exceeds the affinity count and is
  // at least one.
  const struct {
    const char *label;
    AffinityFacts facts;
    int32_t expected;
  } cases[] = {
      {"whole single group", {0xFFFF, 0xFFFF, 16, 16, 0}, 16},
      {"4 of 16 by affinity", {0x0F00, 0xFFFF, 16, 16, 0}, 4},
      {"one group of two, unrestricted", {~0ull, ~0ull, 64, 128, 0}, 64},
      {"threads in two groups", {0, 0, 128, 128, 0}, 128},
      {"narrowed inside a group of a larger machine", {0x3, ~0ull, 64, 128, 0}, 2},
      {"nothing known but the machine", {0, 0, 0, 12, 0}, 12},
      {"mask known, groups not", {0xFF, 0xFF, 0, 8, 0}, 8},
      {"half the machine's cycles", {0xFFFF, 0xFFFF, 16, 16, 5000}, 8},
      {"cap rounds up to whole processors", {0xFFFF, 0xFFFF, 16, 16, 1}, 1},
      {"cap of 30 %", {0xFFFF, 0xFFFF, 16, 16, 3000}, 5},
      {"cap above the affinity changes nothing", {0x3, 0xFFFF, 16, 16, 5000}, 2},
      {"full cap", {0xFFFF, 0xFFFF, 16, 16, 10000}, 16},
      {"never below one", {0, 0, 0, 0, 0}, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(AvailableLogicalProcessors(c.facts), c.expected) << c.label;
}

// The job's processor-rate control as the fake query reports it; nullopt when the
// process is in no job and the query fails.
std::optional<JOBOBJECT_CPU_RATE_CONTROL_INFORMATION> g_rateControl;

// Checks that the caller asks about its own job's rate control with a buffer of exactly that
// structure's size, then copies the stored answer or fails as for a process in no job.
BOOL WINAPI FakeJobInformation(HANDLE job, JOBOBJECTINFOCLASS kind, LPVOID info, DWORD length, LPDWORD written) {
  EXPECT_EQ(job, nullptr) << "the job of this process";
  EXPECT_EQ(kind, JobObjectCpuRateControlInformation);
  EXPECT_EQ(length, sizeof(JOBOBJECT_CPU_RATE_CONTROL_INFORMATION));
  if (!g_rateControl) return FALSE;
  std::memcpy(info, &*g_rateControl, sizeof *g_rateControl);
  if (written) *written = sizeof *g_rateControl;
  return TRUE;
}

// A cap is read only when ENABLE is set and WEIGHT_BASED is not. With HARD_CAP, CpuRate itself
// counts; with MIN_MAX_RATE, the maximum in the high 16 bits counts, so 1000 | 4000 << 16 gives
// 4000. Anything else gives 0.
TEST(ReadAffinityFacts, AHardCapOrAMaximumRateOfTheJobCounts) {
  constexpr DWORD enable = JOB_OBJECT_CPU_RATE_CONTROL_ENABLE, hardCap = JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP,
                  weight = JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED, notify = JOB_OBJECT_CPU_RATE_CONTROL_NOTIFY;
  constexpr DWORD minMax = 0x10; // JOB_OBJECT_CPU_RATE_CONTROL_MIN_MAX_RATE, not in MinGW's headers
  const struct {
    const char *label;
    std::optional<DWORD> flags; // nullopt: the process is in no job
    DWORD rate;                 // CpuRate, Weight, or MinRate | MaxRate << 16
    uint32_t expected;
  } cases[] = {
      {"in no job", std::nullopt, 0, 0},
      {"hard cap", enable | hardCap, 2500, 2500},
      {"hard cap with notification", enable | hardCap | notify, 5000, 5000},
      {"hard cap not enabled", hardCap, 2500, 0},
      {"enabled without a hard cap", enable, 2500, 0},
      {"weight based", enable | weight, 5, 0},
      {"weight based and hard cap", enable | weight | hardCap, 5, 0},
      {"minimum and maximum rate", enable | minMax, 1000 | 4000u << 16, 4000},
      {"maximum rate at the full machine", enable | minMax, 0 | 10000u << 16, 10000},
      {"minimum and maximum rate not enabled", minMax, 1000 | 4000u << 16, 0},
      {"weight based and minimum and maximum rate", enable | weight | minMax, 1000 | 4000u << 16, 0},
  };
  for (const auto &c : cases) {
    g_rateControl.reset();
    if (c.flags) {
      g_rateControl.emplace();
      g_rateControl->ControlFlags = *c.flags;
      g_rateControl->CpuRate = c.rate;
    }
    // Copying the current platform leaves every other call real, so only the job query is faked.
    HardwarePlatform fake = HardwareSeam();
    fake.JobInformation = FakeJobInformation;
    ScopedSeam seam(HardwareSeam(), fake);
    AffinityFacts facts = ReadAffinityFacts();
    EXPECT_EQ(facts.CpuRateCap, c.expected) << c.label;
    // ReadCpu must take its count from the same facts, so the cap reaches the processor row.
    EXPECT_EQ(ReadCpu().LogicalProcessors, AvailableLogicalProcessors(facts)) << c.label;
  }
}

TEST(ReadCpu, FollowsTheProcessAffinityOnThisMachine) {
  DWORD_PTR processMask = 0, systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
  // The comparison with the mask below covers only one group, hence this precondition.
  ASSERT_EQ(GetActiveProcessorGroupCount(), 1) << "this test expects one processor group";
  CpuInfo cpu = ReadCpu();
  EXPECT_EQ(cpu.LogicalProcessors, std::popcount(static_cast<uint64_t>(processMask)));
  EXPECT_GE(cpu.Cores, 1);
  EXPECT_LE(cpu.Cores, static_cast<int32_t>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));

  if (std::popcount(static_cast<uint64_t>(processMask)) < 2) GTEST_SKIP() << "one processor only";
  // x & (~x + 1) keeps only the lowest set bit: 0b1100 gives 0b0100.
  DWORD_PTR lowest = processMask & (~processMask + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  int32_t restricted = ReadCpu().LogicalProcessors;
  // The original mask is restored before the expectation, so later tests run on the original
  // processors again.
  SetProcessAffinityMask(GetCurrentProcess(), processMask);
  EXPECT_EQ(restricted, 1);
}

// ---------------------------------------------------------------- Physical cores

struct RecordsAnswer {
  // Length reported by the sizing call; 0 ends the read after one call.
  DWORD FirstLength = 0;
  bool SecondFails = false;
  std::vector<uint8_t> Records;
  std::optional<DWORD> SecondLength; // what the second call reports; the records' size otherwise
  int Calls = 0;
} g_records;

// Plays both calls. The sizing call, with no buffer and length 0, fails with
// ERROR_INSUFFICIENT_BUFFER and reports FirstLength. The second call expects that length back,
// copies no more of Records than it holds, and reports SecondLength or else the records' size.
BOOL WINAPI FakeRecords(LOGICAL_PROCESSOR_RELATIONSHIP relation, PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX buffer,
                        PDWORD length) {
  ++g_records.Calls;
  EXPECT_EQ(relation, RelationProcessorCore);
  if (!buffer) {
    EXPECT_EQ(*length, 0u);
    *length = g_records.FirstLength;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  EXPECT_EQ(*length, g_records.FirstLength);
  if (g_records.SecondFails) return FALSE;
  std::memcpy(buffer, g_records.Records.data(), std::min<size_t>(*length, g_records.Records.size()));
  *length = g_records.SecondLength.value_or(static_cast<DWORD>(g_records.Records.size()));
  return TRUE;
}

// One record: relation and size, then filler up to the size.
void AddRecord(std::vector<uint8_t> &out, DWORD relation, DWORD size, DWORD filled = 0) {
  const size_t start = out.size();
  // filled, when given, is the number of bytes actually written, so a header can claim a size the
  // bytes do not have; AddRecord(v, core, 4096, 48) writes 48 bytes that claim 4096. At least
  // eight bytes are written so that relation and size always fit, and the rest is 0xCC.
  out.resize(start + std::max<DWORD>(filled ? filled : size, 8), 0xCC);
  std::memcpy(out.data() + start, &relation, 4);
  std::memcpy(out.data() + start + 4, &size, 4);
}

TEST(CountPhysicalCores, WalksTheRecordsDefensively) {
  // Only RelationProcessorCore records count. A size of 0 ends the walk, and a record running past
  // the end is counted and then ends it. The walk stops at the smaller of the reported length and
  // the buffer, and a tail shorter than a header is not read. Traced: mixed is 184 bytes, cores of
  // 48 and 80 around a 56-byte cache record, and gives 2.
  std::vector<uint8_t> threeCores, coreThenZero, coreThenOverrun, coreThenHuge, mixed, shortTail;
  for (int i = 0; i < 3; ++i)
    AddRecord(threeCores, RelationProcessorCore, 48);
  AddRecord(coreThenZero, RelationProcessorCore, 48);
  AddRecord(coreThenZero, RelationProcessorCore, 0, 48);
  AddRecord(coreThenZero, RelationProcessorCore, 48);
  AddRecord(coreThenOverrun, RelationProcessorCore, 48);
  AddRecord(coreThenOverrun, RelationProcessorCore, 4096, 48);
  AddRecord(coreThenHuge, RelationProcessorCore, 48);
  AddRecord(coreThenHuge, RelationProcessorCore, 0xFFFFFFE0, 48); // offset + size would wrap to 16
  AddRecord(mixed, RelationProcessorCore, 48);
  AddRecord(mixed, RelationCache, 56);
  AddRecord(mixed, RelationProcessorCore, 80);
  AddRecord(shortTail, RelationProcessorCore, 48);
  shortTail.resize(shortTail.size() + 6, 0); // less than a record header left

  const struct {
    const char *label;
    RecordsAnswer answer;
    int32_t expected;
  } cases[] = {
      {"three cores", {144, false, threeCores, std::nullopt}, 3},
      {"length of 0", {0, false, threeCores, std::nullopt}, 0},
      {"second call fails", {144, true, threeCores, std::nullopt}, 0},
      {"record of size 0 ends the walk", {144, false, coreThenZero, std::nullopt}, 1},
      {"record running past the end counts, then ends the walk", {96, false, coreThenOverrun, std::nullopt}, 2},
      {"a huge size does not wrap the offset", {96, false, coreThenHuge, std::nullopt}, 2},
      {"other relations are not counted", {184, false, mixed, std::nullopt}, 2},
      {"walk stops at the reported length", {144, false, threeCores, 96}, 2},
      {"reported length beyond the buffer", {96, false, threeCores, 4000}, 2},
      {"a partial header is not read", {54, false, shortTail, std::nullopt}, 1},
  };
  for (const auto &c : cases) {
    g_records = c.answer;
    HardwarePlatform fake = HardwareSeam();
    fake.ProcessorRecords = FakeRecords;
    ScopedSeam seam(HardwareSeam(), fake);
    EXPECT_EQ(CountPhysicalCores(), c.expected) << c.label;
    // The second call is made only when the sizing call reports a non-zero length.
    EXPECT_EQ(g_records.Calls, c.answer.FirstLength == 0 ? 1 : 2) << c.label;
  }
}

// ---------------------------------------------------------------- Memory

std::optional<uint64_t> g_memory;

// The caller must set dwLength to 64, the size of MEMORYSTATUSEX, and leave the total at zero;
// nullopt makes the call fail, which reads as 0.
BOOL WINAPI FakeMemoryStatus(LPMEMORYSTATUSEX status) {
  EXPECT_EQ(status->dwLength, 64u);
  EXPECT_EQ(status->ullTotalPhys, 0u);
  if (!g_memory) return FALSE;
  status->ullTotalPhys = *g_memory;
  return TRUE;
}

TEST(ReadTotalMemory, ReadsTheTotalOrZero) {
  HardwarePlatform fake = HardwareSeam();
  fake.MemoryStatus = FakeMemoryStatus;
  for (std::optional<uint64_t> memory : {std::optional<uint64_t>(17079156736ull), std::optional<uint64_t>()}) {
    g_memory = memory;
    ScopedSeam seam(HardwareSeam(), fake);
    EXPECT_EQ(ReadTotalMemory(), static_cast<int64_t>(memory.value_or(0)));
  }
}

TEST(ReadTotalMemory, OnThisMachine) { EXPECT_GT(ReadTotalMemory(), 0); }

TEST(CheckMemory, Thresholds) {
  // The bounds are exact byte counts: 15 GiB passes and one byte less warns, though both show as
  // 15 GB; 7 GiB warns and one byte less fails.
  const std::wstring warn = L"\n可使用，建議 16 GB 以上以同時執行多台虛擬機。";
  const std::wstring fail = L"\n至少需要 8 GB。";
  const struct {
    int64_t bytes;
    Level level;
    std::wstring detail;
  } cases[] = {
      {17079156736, Level::Pass, L"共 15.9 GB"},      {16106127360, Level::Pass, L"共 15 GB"},
      {16106127359, Level::Warn, L"共 15 GB" + warn}, {7516192768, Level::Warn, L"共 7 GB" + warn},
      {7516192767, Level::Fail, L"共 7 GB" + fail},   {0, Level::Fail, L"共 0 MB" + fail},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CheckMemory(c.bytes), (CheckItem{L"記憶體", c.level, c.detail, Fix::None})) << c.bytes;
}

// ---------------------------------------------------------------- Disk

TEST(JudgeDisk, Table) {
  // Only the drive with the most free space decides: 120 GiB or more passes and names that drive,
  // 60 GiB or more warns, and less fails; on equal space the earlier drive wins. One byte under
  // 120 GiB shows as 120 GB yet warns, so the judgement uses bytes. No drive at all warns with its
  // own message.
  const std::wstring warn = L"\n可使用，建議至少保留 120 GB 可用空間（每多一台虛擬機約再需要 10–40 GB）。";
  const std::wstring fail = L"\n可用空間不足，至少需要 60 GB。";
  const struct {
    const char *label;
    std::vector<DriveSpace> drives;
    Level level;
    std::wstring detail;
  } cases[] = {
      {"no drive", {}, Level::Warn, L"無法讀取硬碟資訊。"},
      {"exactly 120 GiB", {{L"C:", 128849018880}}, Level::Pass, L"C: 可用 120 GB\n建議把虛擬機放在 C:。"},
      {"just under 120 GiB", {{L"C:", 128849018879}}, Level::Warn, L"C: 可用 120 GB" + warn},
      {"exactly 60 GiB", {{L"C:", 64424509440}}, Level::Warn, L"C: 可用 60 GB" + warn},
      {"just under 60 GiB", {{L"C:", 64424509439}}, Level::Fail, L"C: 可用 60 GB" + fail},
      {"best drive named",
       {{L"C:", 50 * kGiB}, {L"D:", 500 * kGiB}, {L"E:", 10 * kGiB}},
       Level::Pass,
       L"C: 可用 50 GB\u3000D: 可用 500 GB\u3000E: 可用 10 GB\n建議把虛擬機放在 D:。"},
      {"equal space, first letter wins",
       {{L"D:", 200 * kGiB}, {L"E:", 200 * kGiB}},
       Level::Pass,
       L"D: 可用 200 GB\u3000E: 可用 200 GB\n建議把虛擬機放在 D:。"},
      {"only the best decides",
       {{L"C:", 10 * kGiB}, {L"D:", 70 * kGiB}},
       Level::Warn,
       L"C: 可用 10 GB\u3000D: 可用 70 GB" + warn},
      {"small drive in MB", {{L"C:", 512 * 1048576}}, Level::Fail, L"C: 可用 512 MB" + fail},
  };
  for (const auto &c : cases)
    EXPECT_EQ(JudgeDisk(c.drives), (CheckItem{L"硬碟空間", c.level, c.detail, Fix::None})) << c.label;
}

// A fake set of drives by letter.
struct FakeDrive {
  UINT Type = DRIVE_FIXED;
  bool Ready = true;
  bool IsFolder = true;
  std::optional<uint64_t> Free; // nullopt: the free-space call fails
};

struct DrivesAnswer {
  DWORD Mask = 0; // 0: the list cannot be read
  std::map<wchar_t, FakeDrive> Drives;
  std::vector<DWORD> ModesDuringFreeSpace;
} g_drives;

// Roots arrive as a letter followed by :\, and map::at throws for a letter the case did not set
// up.
const FakeDrive &DriveOf(LPCWSTR root) {
  EXPECT_EQ(std::wstring(root + 1), L":\\");
  return g_drives.Drives.at(root[0]);
}

DWORD WINAPI FakeLogicalDrives() { return g_drives.Mask; }
UINT WINAPI FakeDriveType(LPCWSTR root) { return DriveOf(root).Type; }

BOOL WINAPI FakeFileAttributes(LPCWSTR root, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
  EXPECT_EQ(level, GetFileExInfoStandard);
  const FakeDrive &drive = DriveOf(root);
  // A drive that is not ready fails the attributes call; a ready one reports a directory or a
  // plain file, as IsFolder says.
  if (!drive.Ready) return FALSE;
  static_cast<WIN32_FILE_ATTRIBUTE_DATA *>(data)->dwFileAttributes =
      drive.IsFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  return TRUE;
}

BOOL WINAPI FakeFreeSpace(LPCWSTR root, PULARGE_INTEGER available, PULARGE_INTEGER, PULARGE_INTEGER) {
  g_drives.ModesDuringFreeSpace.push_back(GetThreadErrorMode());
  const FakeDrive &drive = DriveOf(root);
  if (!drive.Free) return FALSE;
  available->QuadPart = *drive.Free;
  return TRUE;
}

HardwarePlatform FakeDrivesPlatform() {
  HardwarePlatform fake = HardwareSeam();
  fake.LogicalDrives = FakeLogicalDrives;
  fake.DriveType = FakeDriveType;
  fake.FileAttributes = FakeFileAttributes;
  fake.FreeSpace = FakeFreeSpace;
  return fake;
}

TEST(ReadFixedDrives, KeepsFixedReadyDrivesInLetterOrder) {
  g_drives = {};
  // Kept are fixed drives that are ready, are folders and whose free space can be read, in letter
  // order. The removable, CD, not-ready, non-folder, failed-free-space and remote drives drop out.
  // Zero free space stays, and 2^63 free bytes read as signed become INT64_MIN.
  const std::pair<wchar_t, FakeDrive> drives[] = {
      {L'A', {DRIVE_REMOVABLE, false, true, 1}},     {L'C', {DRIVE_FIXED, true, true, 300 * kGiB}},
      {L'D', {DRIVE_CDROM, true, true, 5}},          {L'E', {DRIVE_FIXED, false, true, 7}},
      {L'F', {DRIVE_FIXED, true, false, 8}},         {L'G', {DRIVE_FIXED, true, true, std::nullopt}},
      {L'H', {DRIVE_REMOTE, true, true, 9}},         {L'X', {DRIVE_FIXED, true, true, 0}},
      {L'Z', {DRIVE_FIXED, true, true, 1ull << 63}}, // read as signed
  };
  for (const auto &[letter, drive] : drives) {
    // Bit n of the mask is letter A + n, so C sets bit 2.
    g_drives.Mask |= 1u << (letter - L'A');
    g_drives.Drives[letter] = drive;
  }
  ScopedSeam seam(HardwareSeam(), FakeDrivesPlatform());
  const DWORD modeBefore = GetThreadErrorMode();
  std::vector<DriveSpace> expected = {{L"C:", 300 * kGiB}, {L"X:", 0}, {L"Z:", INT64_MIN}};
  EXPECT_EQ(ReadFixedDrives(), expected);
  EXPECT_EQ(GetThreadErrorMode(), modeBefore);
  // Free space is asked only for fixed, ready folders, G among them, though its call then fails.
  ASSERT_EQ(g_drives.ModesDuringFreeSpace.size(), 4u); // C, G, X and Z
  // Critical-error dialogs are switched off around each free-space call, and the check above shows
  // the mode is put back afterwards.
  for (DWORD mode : g_drives.ModesDuringFreeSpace)
    EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS);
}

TEST(CheckDisk, NoReadyDriveWarns) {
  g_drives = {};
  g_drives.Mask = 0b1100; // C: and D:
  g_drives.Drives[L'C'] = {DRIVE_FIXED, false, true, 1};
  g_drives.Drives[L'D'] = {DRIVE_FIXED, true, true, std::nullopt};
  ScopedSeam seam(HardwareSeam(), FakeDrivesPlatform());
  // Both drives drop out, one not ready and one without free space, and the empty list that
  // remains warns.
  EXPECT_EQ(CheckDisk(), (CheckItem{L"硬碟空間", Level::Warn, L"無法讀取硬碟資訊。", Fix::None}));
}

TEST(CheckDisk, UnreadableDriveListFails) {
  g_drives = {};
  ScopedSeam seam(HardwareSeam(), FakeDrivesPlatform());
  // A mask of 0 means the drive list could not be read, which throws instead of warning.
  EXPECT_THROW(CheckDisk(), std::runtime_error);
}

TEST(CheckDisk, OnThisMachine) {
  std::vector<DriveSpace> drives = ReadFixedDrives();
  ASSERT_FALSE(drives.empty());
  for (const DriveSpace &drive : drives) {
    EXPECT_EQ(drive.Drive.size(), 2u);
    EXPECT_GE(drive.FreeBytes, 0);
  }
  CheckItem row = CheckDisk();
  EXPECT_EQ(row.Title, L"硬碟空間");
  EXPECT_EQ(row.Detail.substr(0, 2), drives.front().Drive);
}

} // namespace
