/*
 * Tests RunAll, which calls the step callables of a RunSteps in a fixed order and assembles a
 * Report. FakeSteps supplies one lambda per step; each records its name and the arguments it
 * received, and throws when listed in g_failing. Tests compare that log and the report's row
 * titles against kAllReceived and kAllTitles, with chosen entries replaced or dropped. The
 * fixture's SetUp clears both globals, and the scenario loop resets them per case. Together the
 * cases show which steps RunAll guards with a fallback row or a zero value and which let
 * exceptions escape; a last test runs the real steps on this machine.
 */
#include "checks/probe.h"

#include "checks/conflicts.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;

namespace {

// One recorder for every fake step: each call is written down with the arguments the step
// received, and a step named in g_failing throws after it is written down.
std::vector<std::string> g_received;
// The throw is std::runtime_error, raised after recording, so a failing step's call still appears
// in g_received.
std::set<std::string> g_failing;

// Each wchar_t is truncated to a char, which only reproduces the text for ASCII.
std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); } // ASCII test data

std::string Describe(HypervisorInfo hv) {
  // std::to_string of a bool gives "1" or "0", so kHv describes as "hv 110".
  return "hv " + std::to_string(hv.Present) + std::to_string(hv.MicrosoftHypervisor) + std::to_string(hv.RootPartition);
}

// For kAdapters this gives "[GPU A NVIDIA VEN_10DE&DEV_2684 8589934592;GPU B Intel
// VEN_8086&DEV_A780 0;]", since 8 << 30 is 8589934592.
std::string Describe(const std::vector<Gpu> &adapters) {
  std::string text = "[";
  for (const Gpu &gpu : adapters)
    text += Narrow(gpu.Name) + " " + Narrow(gpu.Vendor) + " " + Narrow(gpu.VenDev) + " " +
            std::to_string(gpu.VramBytes) + ";";
  return text + "]";
}

std::string Describe(const CpuInfo &cpu) {
  // Written as name, logical processors, then cores: kCpu gives "cpu 16/8".
  return Narrow(cpu.Name) + " " + std::to_string(cpu.LogicalProcessors) + "/" + std::to_string(cpu.Cores);
}

void Record(const std::string &step, const std::string &arguments = "") {
  g_received.push_back(step + "(" + arguments + ")");
  if (g_failing.contains(step)) throw std::runtime_error(step + " failed");
}

// Every fake check row differs only by title, so the title alone identifies which step produced a
// row.
CheckItem Row(const wchar_t *title) { return {title, Level::Pass, L"ok", Fix::None}; }

// Values that differ from every empty value, so a step handed an empty one shows it.
const HypervisorInfo kHv{true, true, false};
const std::vector<Gpu> kAdapters = {{L"GPU A", L"NVIDIA", L"VEN_10DE&DEV_2684", 8LL << 30},
                                    {L"GPU B", L"Intel", L"VEN_8086&DEV_A780", 0}};
const CpuInfo kCpu{L"cpu", 16, 8};
// 32 << 30 is 34359738368, the figure in kAllReceived.
const int64_t kMemory = int64_t{32} << 30;

// The lambdas fill RunSteps' members by position, so their order here must follow the order in
// which RunSteps declares them.
RunSteps FakeSteps() {
  return {
      [] {
        Record("DetectHypervisor");
        return kHv;
      },
      [] {
        Record("ListGpus");
        return kAdapters;
      },
      [] {
        Record("CheckWindows");
        return Row(L"Windows");
      },
      [](HypervisorInfo hv) {
        Record("CheckPhysicalMachine", Describe(hv));
        return Row(L"Physical");
      },
      [](HypervisorInfo hv) {
        Record("CheckFirmware", Describe(hv));
        return Row(L"Firmware");
      },
      [](HypervisorInfo hv) {
        Record("CheckHyperV", Describe(hv));
        return Row(L"HyperV");
      },
      [](HypervisorInfo hv, const std::vector<Gpu> &adapters) {
        Record("CheckGpuPartitioning", Describe(hv) + ", " + Describe(adapters));
        return Row(L"GpuP");
      },
      [] {
        Record("ReadCpu");
        return kCpu;
      },
      [](const CpuInfo &cpu) {
        Record("CheckProcessor", Describe(cpu));
        return Row(L"Processor");
      },
      [] {
        Record("ReadTotalMemory");
        return kMemory;
      },
      [](int64_t bytes) {
        Record("CheckMemory", std::to_string(bytes));
        return Row(L"Memory");
      },
      [] {
        Record("CheckDisk");
        return Row(L"Disk");
      },
      [] {
        Record("CheckDesktopRuntime");
        return Row(L"Runtime");
      },
      [] {
        Record("CheckConflicts");
        // The second row has its own level and fix so a test can check that conflict rows pass
        // through whole.
        return std::vector<CheckItem>{Row(L"Conflict 1"), {L"Conflict 2", Level::Warn, L"x", Fix::PowerOptions}};
      },
      [](int32_t logical, int64_t memory, const std::vector<Gpu> &adapters) {
        Record("EstimateConcurrentVms",
               std::to_string(logical) + ", " + std::to_string(memory) + ", " + Describe(adapters));
        // A fixed estimate, so tests can confirm the report copies it unchanged.
        return VmEstimate{true, 5};
      },
  };
}

std::vector<std::wstring> Titles(const Report &report) {
  std::vector<std::wstring> titles;
  for (const CheckItem &item : report.Items)
    titles.push_back(item.Title);
  return titles;
}

const std::string kHvText = Describe(kHv);
const std::string kAdaptersText = Describe(kAdapters);

// What every step receives in a run where nothing fails.
const std::vector<std::string> kAllReceived = {
    "DetectHypervisor()",
    "ListGpus()",
    "CheckWindows()",
    "CheckPhysicalMachine(" + kHvText + ")",
    "CheckFirmware(" + kHvText + ")",
    "CheckHyperV(" + kHvText + ")",
    "CheckGpuPartitioning(" + kHvText + ", " + kAdaptersText + ")",
    "ReadCpu()",
    "CheckProcessor(cpu 16/8)",
    "ReadTotalMemory()",
    "CheckMemory(34359738368)",
    "CheckDisk()",
    "CheckDesktopRuntime()",
    "CheckConflicts()",
    "EstimateConcurrentVms(16, 34359738368, " + kAdaptersText + ")",
};

const std::wstring kFallback = FallbackRow().Title;
// Nine fixed rows, then the two rows the fake conflict check returns.
const std::vector<std::wstring> kAllTitles = {L"Windows", L"Physical",   L"Firmware",  L"HyperV",
                                              L"GpuP",    L"Processor",  L"Memory",    L"Disk",
                                              L"Runtime", L"Conflict 1", L"Conflict 2"};

// kAllReceived with entry `at` replaced (or dropped when `with` is empty).
std::vector<std::string> ReceivedWith(size_t at, const std::string &with) {
  // For example, ReceivedWith(8, "") drops "CheckProcessor(cpu 16/8)".
  std::vector<std::string> received = kAllReceived;
  if (with.empty())
    received.erase(received.begin() + at);
  else
    received[at] = with;
  return received;
}

// kAllTitles with the given positions turned into fallback rows, and only `keep` rows.
std::vector<std::wstring> TitlesWith(std::initializer_list<size_t> fallbacks, size_t keep = kAllTitles.size()) {
  // TitlesWith({5}) turns "Processor" into the fallback title; TitlesWith({}, 9) keeps only the
  // nine fixed titles.
  std::vector<std::wstring> titles(kAllTitles.begin(), kAllTitles.begin() + keep);
  for (size_t at : fallbacks)
    titles[at] = kFallback;
  return titles;
}

class RunAllTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_received.clear();
    g_failing.clear();
  }
};

} // namespace

TEST_F(RunAllTest, EachStepGetsItsArgumentsInEveryScenario) {
  const struct {
    const char *label;
    std::set<std::string> failing;
    std::vector<std::string> received;
    std::vector<std::wstring> titles;
  } scenarios[] = {
      {"every step succeeds", {}, kAllReceived, kAllTitles},
      {"processor reading fails: fallback row, the estimate gets 0 logical processors",
       {"ReadCpu"},
       [] {
         // A failed processor reading skips CheckProcessor, puts a fallback row in its place and
         // hands the estimate 0 logical processors.
         std::vector<std::string> received = ReceivedWith(8, ""); // CheckProcessor is not asked
         received.back() = "EstimateConcurrentVms(0, 34359738368, " + kAdaptersText + ")";
         return received;
       }(),
       TitlesWith({5})},
      {"memory reading fails: the memory row is judged on 0 bytes, the estimate gets 0 bytes",
       {"ReadTotalMemory"},
       [] {
         // A failed memory reading is not a failed row: CheckMemory still runs, on 0, and its own
         // row stays.
         std::vector<std::string> received = ReceivedWith(10, "CheckMemory(0)");
         received.back() = "EstimateConcurrentVms(16, 0, " + kAdaptersText + ")";
         return received;
       }(),
       kAllTitles},
      {"checks throw: fallback rows in their places, later steps unchanged",
       {"CheckWindows", "CheckFirmware", "CheckGpuPartitioning", "CheckProcessor", "CheckMemory"},
       kAllReceived,
       TitlesWith({0, 2, 4, 5, 6})},
      {"conflicts fail: no conflict rows", {"CheckConflicts"}, kAllReceived, TitlesWith({}, 9)},
  };
  for (const auto &s : scenarios) {
    SCOPED_TRACE(s.label);
    g_received.clear();
    g_failing = s.failing;
    // No scenario here makes RunAll throw.
    Report report = RunAll(FakeSteps());
    EXPECT_EQ(g_received, s.received);
    EXPECT_EQ(Titles(report), s.titles);
    for (const CheckItem &item : report.Items) {
      // A fallback row must equal FallbackRow in every field, not just in title.
      if (item.Title == kFallback) {
        EXPECT_EQ(item, FallbackRow());
      }
    }
    // The estimate comes from the fake, which ignores its arguments, so every scenario reports it.
    EXPECT_TRUE(report.EstimateAvailable);
    EXPECT_EQ(report.EstimatedVmCount, 5);
  }
}

TEST_F(RunAllTest, RowsAreTheChecksOwnRows) {
  Report report = RunAll(FakeSteps());
  ASSERT_EQ(report.Items.size(), kAllTitles.size());
  // Position 6 is the memory row, which RunAll must store as the check returned it.
  EXPECT_EQ(report.Items[6], Row(L"Memory"));
  EXPECT_EQ(report.Items[10], (CheckItem{L"Conflict 2", Level::Warn, L"x", Fix::PowerOptions}));
}

TEST_F(RunAllTest, EveryFixedCheckFailingGivesNineFallbackRows) {
  g_failing = {"CheckWindows",   "CheckPhysicalMachine", "CheckFirmware", "CheckHyperV",        "CheckGpuPartitioning",
               "CheckProcessor", "CheckMemory",          "CheckDisk",     "CheckDesktopRuntime"};
  Report report = RunAll(FakeSteps());
  // Nine fallback rows plus the two conflict rows.
  ASSERT_EQ(report.Items.size(), 11u);
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(report.Items[i], FallbackRow()) << i;
  EXPECT_EQ(report.Items[9].Title, L"Conflict 1");
  // Fallback rows are Warn and no row is Fail, so the worst level is Warn.
  EXPECT_EQ(report.WorstLevel(), Level::Warn);
  EXPECT_EQ(FallbackRow(),
            (CheckItem{L"檢測項目", Level::Warn, L"此項目無法完成檢測，請以系統管理員身分重新執行。", Fix::None}));
}

TEST_F(RunAllTest, AnyKindOfFailureInACheckGivesTheFallbackRow) {
  RunSteps steps = FakeSteps();
  // Thrown types unrelated to std::exception, such as an int or a std::string, still become the
  // fallback row.
  steps.CheckWindows = []() -> CheckItem { throw std::bad_alloc(); };
  steps.CheckDisk = []() -> CheckItem { throw 42; };
  steps.CheckDesktopRuntime = []() -> CheckItem { throw std::string("x"); };
  EXPECT_EQ(Titles(RunAll(steps)), TitlesWith({0, 7, 8}));
}

TEST_F(RunAllTest, FailedProcessorReadingGivesNoEstimate) {
  // The real estimate declines 0 logical processors, even when memory and adapters would allow one.
  RunSteps steps = FakeSteps();
  steps.ReadCpu = []() -> CpuInfo { throw std::bad_alloc(); };
  // The real estimate, which is handed 0 logical processors after the failed reading.
  steps.EstimateConcurrentVms = EstimateConcurrentVms;
  Report report = RunAll(steps);
  EXPECT_FALSE(report.EstimateAvailable);
  EXPECT_EQ(report.EstimatedVmCount, 0);
}

TEST_F(RunAllTest, UnguardedFailuresLeaveRunAll) {
  // These three steps are not guarded, so their exceptions leave RunAll.
  for (const char *step : {"DetectHypervisor", "ListGpus", "EstimateConcurrentVms"}) {
    g_failing = {step};
    EXPECT_THROW(RunAll(FakeSteps()), std::runtime_error) << step;
  }
}

TEST(RunAllOnThisMachine, GivesNineFixedRowsThenThisMachinesConflictRows) {
  // The run expects a thread in the multithreaded apartment, as the probe thread is.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  // The real steps, run in the multithreaded apartment set up above.
  Report report = RunAll();
  CoUninitialize();
  ASSERT_GE(report.Items.size(), 9u);
  const wchar_t *titles[] = {
      L"Windows 版本", L"實體電腦確認", L"BIOS 虛擬化", L"Hyper-V 功能",        L"顯示卡 GPU 分割（GPU-P）",
      L"處理器",       L"記憶體",       L"硬碟空間",    L".NET 10 桌面執行環境"};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(report.Items[i].Title, titles[i]) << i;
  // However many conflicts this machine has, they follow the fixed rows as the check gives them.
  std::vector<CheckItem> conflicts;
  // The conflict check runs again on its own; the comparison below relies on it giving the same
  // rows as the run above.
  try {
    conflicts = CheckConflicts();
  } catch (...) {
    // A conflict check that fails adds no rows.
  }
  EXPECT_EQ(std::vector<CheckItem>(report.Items.begin() + 9, report.Items.end()), conflicts);

  std::wstring text = report.ToPlainText();
  // rfind with position 0 returning 0 tests that the text starts with the heading.
  EXPECT_EQ(text.rfind(L"Corvane 電腦環境檢測結果\r\n", 0), 0u);
  size_t lines = 0;
  // Counts CRLF pairs; searching from at + 2 moves past the pair just found.
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2))
    ++lines;
  // Four header lines, or five when there is an estimate above zero and no row fails, plus two
  // lines per row: nine rows without an estimate line give 4 + 18 = 22.
  size_t header = report.EstimateAvailable && report.EstimatedVmCount > 0 && report.WorstLevel() != Level::Fail ? 5 : 4;
  EXPECT_EQ(lines, header + 2 * report.Items.size());
}
