#include "checks/probe.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;

namespace {

// Every fake step records its name, so tests see what ran and in which order.
std::vector<std::string> g_calls;
std::vector<Gpu> g_estimateAdapters;
std::vector<Gpu> g_partitioningAdapters;
int32_t g_estimateLogical = -1;
int64_t g_estimateMemory = -1;

CheckItem Row(const wchar_t *title) { return {title, Level::Pass, L"ok", Fix::None}; }

const std::vector<Gpu> kAdapters = {{L"GPU A", L"NVIDIA", L"VEN_10DE&DEV_2684", 8LL << 30},
                                    {L"GPU B", L"Intel", L"VEN_8086&DEV_A780", 0}};

RunSteps FakeSteps() {
  return {
      [] {
        g_calls.push_back("DetectHypervisor");
        return HypervisorInfo{true, true, true};
      },
      [] {
        g_calls.push_back("ListGpus");
        return kAdapters;
      },
      [] {
        g_calls.push_back("CheckWindows");
        return Row(L"Windows");
      },
      [](HypervisorInfo hv) {
        g_calls.push_back("CheckPhysicalMachine");
        EXPECT_TRUE(hv.RootPartition);
        return Row(L"Physical");
      },
      [](HypervisorInfo) {
        g_calls.push_back("CheckFirmware");
        return Row(L"Firmware");
      },
      [](HypervisorInfo) {
        g_calls.push_back("CheckHyperV");
        return Row(L"HyperV");
      },
      [](HypervisorInfo, const std::vector<Gpu> &adapters) {
        g_calls.push_back("CheckGpuPartitioning");
        g_partitioningAdapters = adapters;
        return Row(L"GpuP");
      },
      [] {
        g_calls.push_back("ReadCpu");
        return CpuInfo{L"cpu", 16, 8};
      },
      [](const CpuInfo &) {
        g_calls.push_back("CheckProcessor");
        return Row(L"Processor");
      },
      [] {
        g_calls.push_back("ReadTotalMemory");
        return int64_t{32} << 30;
      },
      [](int64_t) {
        g_calls.push_back("CheckMemory");
        return Row(L"Memory");
      },
      [] {
        g_calls.push_back("CheckDisk");
        return Row(L"Disk");
      },
      [] {
        g_calls.push_back("CheckDesktopRuntime");
        return Row(L"Runtime");
      },
      [] {
        g_calls.push_back("CheckConflicts");
        return std::vector<CheckItem>{Row(L"Conflict 1"), {L"Conflict 2", Level::Warn, L"x", Fix::PowerOptions}};
      },
      [](int32_t logical, int64_t memory, const std::vector<Gpu> &adapters) {
        g_calls.push_back("EstimateConcurrentVms");
        g_estimateLogical = logical;
        g_estimateMemory = memory;
        g_estimateAdapters = adapters;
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

const std::vector<std::wstring> kAllTitles = {L"Windows", L"Physical",   L"Firmware",  L"HyperV",
                                              L"GpuP",    L"Processor",  L"Memory",    L"Disk",
                                              L"Runtime", L"Conflict 1", L"Conflict 2"};

class RunAllTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls.clear();
    g_estimateAdapters.clear();
    g_partitioningAdapters.clear();
    g_estimateLogical = -1;
    g_estimateMemory = -1;
  }
};

CheckItem ThrowRow() { throw std::runtime_error("check failed"); }
CheckItem ThrowIntRow() { throw 42; }

} // namespace

TEST_F(RunAllTest, RunsEveryStepInOrderAndStoresTheEstimate) {
  Report report = RunAll(FakeSteps());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"DetectHypervisor", "ListGpus", "CheckWindows", "CheckPhysicalMachine",
                                               "CheckFirmware", "CheckHyperV", "CheckGpuPartitioning", "ReadCpu",
                                               "CheckProcessor", "ReadTotalMemory", "CheckMemory", "CheckDisk",
                                               "CheckDesktopRuntime", "CheckConflicts", "EstimateConcurrentVms"}));
  EXPECT_EQ(Titles(report), kAllTitles);
  EXPECT_EQ(report.Items[10].Fix, Fix::PowerOptions);
  EXPECT_TRUE(report.EstimateAvailable);
  EXPECT_EQ(report.EstimatedVmCount, 5);
  EXPECT_EQ(g_estimateLogical, 16);
  EXPECT_EQ(g_estimateMemory, int64_t{32} << 30);
  EXPECT_EQ(g_estimateAdapters, kAdapters);
  EXPECT_EQ(g_partitioningAdapters, g_estimateAdapters) << "the estimate uses the adapters the GPU check got";
}

TEST_F(RunAllTest, EveryFixedCheckFailingGivesNineFallbackRows) {
  RunSteps steps = FakeSteps();
  steps.CheckWindows = ThrowRow;
  steps.CheckPhysicalMachine = [](HypervisorInfo) -> CheckItem { throw std::bad_alloc(); };
  steps.CheckFirmware = [](HypervisorInfo) -> CheckItem { throw 1; };
  steps.CheckHyperV = [](HypervisorInfo) -> CheckItem { throw std::string("x"); };
  steps.CheckGpuPartitioning = [](HypervisorInfo, const std::vector<Gpu> &) -> CheckItem {
    throw std::logic_error("");
  };
  steps.CheckProcessor = [](const CpuInfo &) -> CheckItem { throw std::runtime_error(""); };
  steps.CheckMemory = [](int64_t) -> CheckItem { throw std::runtime_error(""); };
  steps.CheckDisk = ThrowIntRow;
  steps.CheckDesktopRuntime = ThrowRow;
  Report report = RunAll(steps);
  ASSERT_EQ(report.Items.size(), 11u);
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(report.Items[i], FallbackRow()) << i;
  EXPECT_EQ(report.Items[9].Title, L"Conflict 1");
  EXPECT_EQ(report.WorstLevel(), Level::Warn);
  EXPECT_EQ(FallbackRow(),
            (CheckItem{L"檢測項目", Level::Warn, L"此項目無法完成檢測，請以系統管理員身分重新執行。", Fix::None}));
}

TEST_F(RunAllTest, FailedMiddleCheckLeavesTheOtherRows) {
  RunSteps steps = FakeSteps();
  steps.CheckDisk = ThrowRow;
  Report report = RunAll(steps);
  std::vector<std::wstring> expected = kAllTitles;
  expected[7] = L"檢測項目";
  EXPECT_EQ(Titles(report), expected);
  EXPECT_EQ(report.Items[6], Row(L"Memory"));
  EXPECT_EQ(report.Items[8], Row(L"Runtime"));
}

TEST_F(RunAllTest, FailedProcessorReadingSkipsTheCheckAndTheEstimate) {
  RunSteps steps = FakeSteps();
  steps.ReadCpu = []() -> CpuInfo { throw std::bad_alloc(); };
  steps.EstimateConcurrentVms = [](int32_t logical, int64_t, const std::vector<Gpu> &) {
    g_calls.push_back("EstimateConcurrentVms");
    g_estimateLogical = logical;
    return logical > 0 ? VmEstimate{true, 3} : VmEstimate{};
  };
  Report report = RunAll(steps);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "CheckProcessor"), 0) << "not asked without processor facts";
  EXPECT_EQ(report.Items[5], FallbackRow());
  EXPECT_EQ(g_estimateLogical, 0);
  EXPECT_FALSE(report.EstimateAvailable);
  EXPECT_EQ(report.EstimatedVmCount, 0);
}

TEST_F(RunAllTest, FailedMemoryReadingCountsAsZeroBytes) {
  RunSteps steps = FakeSteps();
  steps.ReadTotalMemory = []() -> int64_t { throw std::runtime_error(""); };
  steps.CheckMemory = [](int64_t bytes) {
    EXPECT_EQ(bytes, 0);
    return Row(L"Memory");
  };
  RunAll(steps);
  EXPECT_EQ(g_estimateMemory, 0);
}

TEST_F(RunAllTest, FailedConflictCheckGivesExactlyNineRows) {
  RunSteps steps = FakeSteps();
  steps.CheckConflicts = []() -> std::vector<CheckItem> { throw std::runtime_error("refused"); };
  Report report = RunAll(steps);
  EXPECT_EQ(Titles(report), std::vector<std::wstring>(kAllTitles.begin(), kAllTitles.begin() + 9));
}

TEST_F(RunAllTest, UnguardedFailuresLeaveRunAll) {
  RunSteps hypervisorFails = FakeSteps();
  hypervisorFails.DetectHypervisor = []() -> HypervisorInfo { throw std::runtime_error(""); };
  EXPECT_THROW(RunAll(hypervisorFails), std::runtime_error);
  RunSteps adaptersFail = FakeSteps();
  adaptersFail.ListGpus = []() -> std::vector<Gpu> { throw std::bad_alloc(); };
  EXPECT_THROW(RunAll(adaptersFail), std::bad_alloc);
  RunSteps estimateFails = FakeSteps();
  estimateFails.EstimateConcurrentVms = [](int32_t, int64_t, const std::vector<Gpu> &) -> VmEstimate { throw 7; };
  EXPECT_THROW(RunAll(estimateFails), int);
}

TEST(RunAllOnThisMachine, GivesNineFixedRowsThenConflictRows) {
  // The run expects a thread in the multithreaded apartment, as the probe thread is.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  Report report = RunAll();
  CoUninitialize();
  ASSERT_GE(report.Items.size(), 10u);
  ASSERT_LE(report.Items.size(), 14u);
  const wchar_t *titles[] = {
      L"Windows 版本", L"實體電腦確認", L"BIOS 虛擬化", L"Hyper-V 功能",        L"顯示卡 GPU 分割（GPU-P）",
      L"處理器",       L"記憶體",       L"硬碟空間",    L".NET 10 桌面執行環境"};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(report.Items[i].Title, titles[i]) << i;
  std::wstring text = report.ToPlainText();
  EXPECT_EQ(text.rfind(L"Corvane 電腦環境檢測結果\r\n", 0), 0u);
  size_t lines = 0;
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2))
    ++lines;
  size_t header = report.EstimateAvailable && report.EstimatedVmCount > 0 && report.WorstLevel() != Level::Fail ? 5 : 4;
  EXPECT_EQ(lines, header + 2 * report.Items.size());
}
