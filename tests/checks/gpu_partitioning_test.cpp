/*
 * Tests CheckGpuPartitioning, which turns the adapter list and the hypervisor flags into one check
 * row. The tests swap its WMI query for FakeQuery through a ScopedSeam. FakeQuery records each
 * call and its arguments in the shared g_wmi and returns the answer the case stored there, so
 * every case resets g_wmi before installing the seam. The tests pin the level and wording for each
 * mix of adapters, root partition and answer, show that only the root-partition flag gates the
 * query, and run the real query once without a fake.
 */
#include "checks/gpu_partitioning.h"
#include "checks/seam.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;

namespace {

using Answer = std::optional<std::vector<std::wstring>>;
using Names = std::vector<std::wstring>;

// Built as an int64_t so that products such as 12 * kGiB are computed in 64 bits.
constexpr int64_t kGiB = int64_t{1} << 30;

const std::wstring kNoAdapter = L"找不到 NVIDIA／AMD／Intel 顯示卡，或尚未安裝官方顯示卡驅動程式。";
// kEnableHyperV, kCannotRead and kNotSupported start with a newline because the expected rows
// append them right after the last adapter line, while kNoAdapter is the whole detail on its own.
const std::wstring kEnableHyperV = L"\n需先啟用 Hyper-V 才能確認顯示卡驅動是否支援 GPU 分割。啟用後請再檢測一次。";
const std::wstring kCannotRead = L"\n無法讀取 Hyper-V 顯示卡資訊，請以系統管理員身分重新檢測。";
const std::wstring kNotSupported =
    L"\n目前的顯示卡或驅動程式不支援 GPU "
    L"分割。請從顯示卡官方網站更新為最新版驅動程式後再檢測；部分較舊或特定型號的顯示卡不支援。";

const Gpu kRtx = {L"NVIDIA GeForce RTX 4070", L"NVIDIA", L"VEN_10DE&DEV_2786", 12 * kGiB};
const Gpu kRtx8 = {L"NVIDIA GeForce RTX 4060", L"NVIDIA", L"VEN_10DE&DEV_2882", 8 * kGiB};
const Gpu kUhd = {L"Intel(R) UHD Graphics 770", L"Intel", L"VEN_8086&DEV_4680", 0};
const Gpu kRadeon = {L"AMD Radeon RX 7600", L"AMD", L"VEN_1002&DEV_7480", 3 * kGiB / 2};

// How Hyper-V names a partitionable GPU: its device instance path.
std::wstring HyperVName(const std::wstring &venDev) {
  // Embeds the VEN_&DEV_ pair in a longer path, so a match has to be found inside the name rather
  // than by equality.
  return L"\\\\?\\PCI#" + venDev + L"&SUBSYS_88AC1043&REV_A1#4&2d71e9a0&0&0008#{064092b3-625e-43bf-9eb5-dc845897dd59}";
}

CheckItem Row(Level level, const std::wstring &detail) {
  return {L"顯示卡 GPU 分割（GPU-P）", level, detail, Fix::None};
}

// What the fake WMI call answers, and what it was asked.
struct FakeWmi {
  Answer answer;
  int calls = 0;
  std::wstring wmiNamespace, query, property;
} g_wmi;

// Records each call in g_wmi so the test can check how often it was asked and with what, then
// returns the answer the case stored.
Answer FakeQuery(const std::wstring &wmiNamespace, const std::wstring &query, const std::wstring &property) {
  ++g_wmi.calls;
  g_wmi.wmiNamespace = wmiNamespace;
  g_wmi.query = query;
  g_wmi.property = property;
  return g_wmi.answer;
}

struct GpuCase {
  const char *label;
  std::vector<Gpu> adapters;
  bool rootPartition;
  Answer answer;
  CheckItem expected;
};

} // namespace

TEST(CheckGpuPartitioning, Rules) {
  // Expected adapter lines show memory in brackets in GB, 12 GiB as 12 and 1.5 GiB as 1.5, and no
  // brackets for kUhd's 0 bytes; a negative amount is left out too, as the last case shows.
  const std::wstring rtxLine = L"NVIDIA GeForce RTX 4070（顯示記憶體 12 GB）";
  const std::wstring uhdLine = L"Intel(R) UHD Graphics 770";
  const std::wstring radeonLine = L"AMD Radeon RX 7600（顯示記憶體 1.5 GB）";
  // Reading the table: no adapters fail with kNoAdapter whatever else holds; without the root
  // partition the row warns with kEnableHyperV; with it, no answer warns with kCannotRead and an
  // empty list fails with kNotSupported; a match passes with a mark on every line; names that
  // match no adapter still pass and are counted, duplicates and empty names included.
  const GpuCase cases[] = {
      // No adapter, whatever Hyper-V says.
      {"no adapter, no Hyper-V", {}, false, Names{}, Row(Level::Fail, kNoAdapter)},
      {"no adapter, root partition", {}, true, Names{HyperVName(kRtx.VenDev)}, Row(Level::Fail, kNoAdapter)},
      // Adapters, but Windows is not the root partition.
      {"8 GiB adapter without Hyper-V",
       {kRtx8},
       false,
       Names{HyperVName(kRtx8.VenDev)},
       Row(Level::Warn, L"NVIDIA GeForce RTX 4060（顯示記憶體 8 GB）" + kEnableHyperV)},
      {"adapter lines in list order",
       {kRadeon, kUhd, kRtx},
       false,
       std::nullopt,
       Row(Level::Warn, radeonLine + L"\n" + uhdLine + L"\n" + rtxLine + kEnableHyperV)},
      // What the query answers when it gives no names.
      {"query answers none", {kRtx}, true, std::nullopt, Row(Level::Warn, rtxLine + kCannotRead)},
      {"query answers an empty list",
       {kRtx, kUhd},
       true,
       Names{},
       Row(Level::Fail, rtxLine + L"\n" + uhdLine + kNotSupported)},
      // Some adapter matched; every line gets its mark.
      {"one of two matched, in lower case",
       {kRtx, kUhd},
       true,
       Names{L"pci#ven_10de&dev_2786&subsys_0"},
       Row(Level::Pass, rtxLine + L"：支援 GPU 分割\n" + uhdLine + L"：不支援分割")},
      {"device instance path",
       {kUhd, kRtx},
       true,
       Names{HyperVName(kRtx.VenDev)},
       Row(Level::Pass, uhdLine + L"：不支援分割\n" + rtxLine + L"：支援 GPU 分割")},
      {"adapter without video memory matched",
       {kUhd},
       true,
       Names{HyperVName(kUhd.VenDev)},
       Row(Level::Pass, uhdLine + L"：支援 GPU 分割")},
      {"two matched by two names",
       {kRtx, kRadeon, kUhd},
       true,
       Names{HyperVName(kUhd.VenDev), HyperVName(kRtx.VenDev)},
       Row(Level::Pass,
           rtxLine + L"：支援 GPU 分割\n" + radeonLine + L"：不支援分割\n" + uhdLine + L"：支援 GPU 分割")},
      {"equal adapters share the mark",
       {kRtx, kRtx},
       true,
       Names{HyperVName(kRtx.VenDev)},
       Row(Level::Pass, rtxLine + L"：支援 GPU 分割\n" + rtxLine + L"：支援 GPU 分割")},
      // Names, none of them for these adapters; every name counts.
      {"two names, no match",
       {kRtx, kUhd},
       true,
       Names{HyperVName(L"VEN_1002&DEV_73BF"), L"Some GPU"},
       Row(Level::Pass, rtxLine + L"\n" + uhdLine + L"\n系統回報 2 張顯示卡支援 GPU 分割。")},
      {"the same name twice counts twice",
       {kRtx},
       true,
       Names{L"GPU", L"GPU"},
       Row(Level::Pass, rtxLine + L"\n系統回報 2 張顯示卡支援 GPU 分割。")},
      {"another device of the same vendor",
       {kRtx},
       true,
       Names{HyperVName(L"VEN_10DE&DEV_2788")},
       Row(Level::Pass, rtxLine + L"\n系統回報 1 張顯示卡支援 GPU 分割。")},
      {"only part of the ids",
       {kRtx},
       true,
       Names{L"VEN_10DE&DEV_278"},
       Row(Level::Pass, rtxLine + L"\n系統回報 1 張顯示卡支援 GPU 分割。")},
      {"an empty name", {kRtx}, true, Names{L""}, Row(Level::Pass, rtxLine + L"\n系統回報 1 張顯示卡支援 GPU 分割。")},
      {"empty VenDev never matches",
       {{L"Adapter", L"NVIDIA", L"", 0}},
       true,
       Names{L"Adapter"},
       Row(Level::Pass, L"Adapter\n系統回報 1 張顯示卡支援 GPU 分割。")},
      {"negative video memory is not shown",
       {{L"Odd", L"AMD", L"VEN_1002&DEV_7480", -1}},
       true,
       Names{L"x"},
       Row(Level::Pass, L"Odd\n系統回報 1 張顯示卡支援 GPU 分割。")},
  };
  for (const GpuCase &c : cases) {
    SCOPED_TRACE(c.label);
    // Resetting g_wmi keeps the call count and recorded arguments of the previous case out of this
    // one.
    g_wmi = FakeWmi{};
    g_wmi.answer = c.answer;
    // The seam routes the check's query to FakeQuery until it goes out of scope at the end of the
    // iteration.
    ScopedSeam seam(GpuPartitioningSeam(), {FakeQuery});
    // The third HypervisorInfo field is RootPartition; the first two stay true in every case.
    EXPECT_EQ(CheckGpuPartitioning({true, true, c.rootPartition}, c.adapters), c.expected);
    // WMI is asked once, and only when there are adapters and Windows is the root partition.
    const bool asks = !c.adapters.empty() && c.rootPartition;
    EXPECT_EQ(g_wmi.calls, asks ? 1 : 0);
    if (asks) {
      EXPECT_EQ(g_wmi.wmiNamespace, L"root\\virtualization\\v2");
      EXPECT_EQ(g_wmi.query, L"SELECT Name FROM Msvm_PartitionableGpu");
      EXPECT_EQ(g_wmi.property, L"Name");
    }
  }
}

// Only RootPartition decides whether Hyper-V is asked; the other two flags do not matter.
TEST(CheckGpuPartitioning, ReadsOnlyRootPartition) {
  for (HypervisorInfo hv :
       {HypervisorInfo{false, false, true}, HypervisorInfo{true, true, false}, HypervisorInfo{true, false, false}}) {
    g_wmi = FakeWmi{};
    g_wmi.answer = Names{};
    ScopedSeam seam(GpuPartitioningSeam(), {FakeQuery});
    const CheckItem row = CheckGpuPartitioning(hv, {kUhd});
    // With kUhd and an empty answer, asking Hyper-V yields Fail (kNotSupported) and not asking
    // yields Warn (kEnableHyperV), so the level alone shows which path was taken.
    EXPECT_EQ(row.Level, hv.RootPartition ? Level::Fail : Level::Warn);
    EXPECT_EQ(g_wmi.calls, hv.RootPartition ? 1 : 0);
  }
}

// A real run asks the machine's WMI; Wine, like Windows without Hyper-V, has no
// root\virtualization\v2, so the answer is none.
TEST(CheckGpuPartitioning, RealQueryWithoutHyperVNamespace) {
  // The real query goes through COM, so the thread enters the multithreaded apartment first and
  // leaves it after the check.
  ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  // No seam is installed here, and a query that gives no answer is reported as kCannotRead.
  EXPECT_EQ(CheckGpuPartitioning({true, true, true}, {kUhd}),
            Row(Level::Warn, L"Intel(R) UHD Graphics 770" + kCannotRead));
  CoUninitialize();
}
