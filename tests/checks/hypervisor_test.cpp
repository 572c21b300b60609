/*
 * Tests the hypervisor detection and the three hypervisor check rows. It swaps the
 * processor-identification and processor-feature calls for fakes through a scoped seam, and
 * creates registry keys in a scratch fixture. Constructing FakeProcessor installs the fakes and
 * clears the shared g_cpu answers, so each case builds one before filling g_cpu. The tests compare
 * both the returned values and the exact leaves and features queried, which pins down which
 * questions the code asks. A last test runs the real calls on the current machine and checks only
 * that the results agree with each other.
 */
#include "checks/hypervisor.h"
#include "checks/seam.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;
using Tarvelin::Testing::RegistryFixture;

namespace {

// The table cases create these keys in the fixture's scratch area to simulate a guest parameters
// key or an installed management service.
const std::wstring kGuestKey =
    RegistryFixture::LocalMachine(L"SOFTWARE\\Microsoft\\Virtual Machine\\Guest\\Parameters");
const std::wstring kVmmsKey = RegistryFixture::LocalMachine(L"SYSTEM\\CurrentControlSet\\Services\\vmms");

// ---------------------------------------------------------------- processor answers

struct ProcessorAnswers {
  // Four register values per leaf; Signature puts the vendor text in indexes 1 to 3, so index 0 is
  // EAX.
  std::map<uint32_t, std::array<uint32_t, 4>> Leaves;
  // Every leaf asked for, in call order, so a test can require that a leaf is never consulted.
  std::vector<uint32_t> LeavesAsked;
  bool Firmware = false; // feature 21
  bool Slat = false;     // feature 20
  std::vector<DWORD> FeaturesAsked;
} g_cpu;

// A leaf with no entry in Leaves is inserted by operator[] as four zeros, so an unexpected leaf
// doesn't fail here but shows up in LeavesAsked.
void FakeProcessorId(uint32_t leaf, uint32_t registers[4]) {
  g_cpu.LeavesAsked.push_back(leaf);
  std::array<uint32_t, 4> values = g_cpu.Leaves[leaf];
  std::memcpy(registers, values.data(), sizeof values);
}

// Only features 21 and 20 are answered; asking for any other fails the current test.
BOOL WINAPI FakeProcessorFeature(DWORD feature) {
  g_cpu.FeaturesAsked.push_back(feature);
  if (feature == 21) return g_cpu.Firmware;
  if (feature == 20) return g_cpu.Slat;
  ADD_FAILURE() << "unexpected feature " << feature;
  return FALSE;
}

class FakeProcessor {
public:
  // seam_ is initialized before the body runs, so the reset of g_cpu comes after the fakes are
  // installed; callers must fill g_cpu only after constructing this.
  FakeProcessor() : seam_(HypervisorSeam(), {FakeProcessorId, FakeProcessorFeature}) { g_cpu = {}; }

private:
  ScopedSeam<HypervisorPlatform> seam_;
};

// Leaf 0x40000000 with a 12-byte vendor signature in EBX, ECX, EDX.
std::array<uint32_t, 4> Signature(const char (&text)[13]) {
  // Only 12 bytes are copied from the 13-byte literal, dropping the terminator and filling EBX,
  // ECX and EDX in order; "Microsoft vH" therefore changes only the last register.
  std::array<uint32_t, 4> r{0x40000006, 0, 0, 0};
  std::memcpy(&r[1], text, 12);
  return r;
}

// ---------------------------------------------------------------- DetectHypervisor

TEST(DetectHypervisor, ReadsTheThreeFlags) {
  // Bit 31 of leaf 1 ECX; the "no hypervisor" case sets every other bit (0x7FFFFFFF), so only this
  // bit decides.
  const uint32_t present = 1u << 31;
  const struct {
    const char *label;
    uint32_t leaf1Ecx;
    std::array<uint32_t, 4> vendor;
    uint32_t leaf3Ebx;
    HypervisorInfo expected;
    // The expected leaf order: without the present bit, detection stops after leaf 1; with a
    // signature that isn't an exact "Microsoft Hv" it stops after 0x40000000; only an exact match
    // goes on to 0x40000003, whose EBX bit 0 sets RootPartition (1 gives true, 0xFFFFFFFE gives
    // false).
    std::vector<uint32_t> leaves;
  } cases[] = {
      {"no hypervisor", 0x7FFFFFFF, Signature("Microsoft Hv"), 1, {false, false, false}, {1}},
      {"Microsoft root", present, Signature("Microsoft Hv"), 1, {true, true, true}, {1, 0x40000000, 0x40000003}},
      {"Microsoft root, other bits too",
       present | 1,
       Signature("Microsoft Hv"),
       0xFFFFFFFF,
       {true, true, true},
       {1, 0x40000000, 0x40000003}},
      {"Microsoft guest",
       present,
       Signature("Microsoft Hv"),
       0xFFFFFFFE,
       {true, true, false},
       {1, 0x40000000, 0x40000003}},
      {"letter case differs", present, Signature("microsoft hv"), 1, {true, false, false}, {1, 0x40000000}},
      {"another vendor", present, Signature("KVMKVMKVM\0\0\0"), 1, {true, false, false}, {1, 0x40000000}},
      {"registers out of order", present, Signature("Microsoft vH"), 1, {true, false, false}, {1, 0x40000000}},
  };
  // Each case gets a new FakeProcessor, so the three leaves set below are the only answers and
  // LeavesAsked starts empty.
  for (const auto &c : cases) {
    FakeProcessor fake;
    g_cpu.Leaves[1] = {0, 0, c.leaf1Ecx, 0};
    g_cpu.Leaves[0x40000000] = c.vendor;
    g_cpu.Leaves[0x40000003] = {0, c.leaf3Ebx, 0, 0};
    EXPECT_EQ(DetectHypervisor(), c.expected) << c.label;
    EXPECT_EQ(g_cpu.LeavesAsked, c.leaves) << c.label;
  }
}

// ---------------------------------------------------------------- the three rows

const CheckItem kPhysical{L"實體電腦確認", Level::Pass, L"正在實體電腦上執行。", Fix::None};
// Rows are compared as whole CheckItems, so title, level, text and fix action must all match.
const CheckItem kVirtual{L"實體電腦確認", Level::Fail, L"偵測到這台電腦本身是虛擬機。請在要安裝的實體電腦上執行檢測。",
                         Fix::None};
const CheckItem kFirmwareRunning{L"BIOS 虛擬化", Level::Pass, L"已開啟（Hyper-V 虛擬化層正在運作）。", Fix::None};
const CheckItem kFirmwareOff{L"BIOS 虛擬化", Level::Fail,
                             L"BIOS／UEFI 中的虛擬化功能未開啟。\n請重新開機進入 BIOS，開啟 Intel VT-x（Intel "
                             L"Virtualization Technology）或 AMD SVM Mode 後儲存。",
                             Fix::Firmware};
const CheckItem kFirmwareSlat{L"BIOS 虛擬化", Level::Pass, L"已在 BIOS／UEFI 中開啟，CPU 支援 SLAT。", Fix::None};
const CheckItem kFirmwareNoSlat{L"BIOS 虛擬化", Level::Fail,
                                L"虛擬化已開啟，但 CPU 不支援 SLAT（第二層位址轉譯），無法使用 Hyper-V。", Fix::None};
const CheckItem kHyperVMissing{L"Hyper-V 功能", Level::Warn,
                               L"尚未啟用。可在「Windows 功能」中勾選 Hyper-V 後重新開機。", Fix::WindowsFeatures};
const CheckItem kHyperVStopped{L"Hyper-V 功能", Level::Warn,
                               L"已安裝，但虛擬化層沒有在運作。請重新開機；若仍相同，請確認 BIOS 虛擬化已開啟。",
                               Fix::WindowsFeatures};
const CheckItem kHyperVRunning{L"Hyper-V 功能", Level::Pass, L"已啟用並正在運作。", Fix::None};

TEST(HypervisorChecks, Machines) {
  const struct {
    const char *label;
    HypervisorInfo hv;
    // guestKey and vmmsKey choose which registry keys exist; firmware and slat answer features 21
    // and 20.
    bool guestKey, vmmsKey, firmware, slat;
    CheckItem physical, firmwareRow, hyperV;
    // Feature 21 is always asked; 20 only when 21 is on and the machine isn't the root partition;
    // a root partition gets the running row even when 21 is off.
    std::vector<DWORD> featuresAsked;
  } machines[] = {
      {"bare metal, virtualisation on, SLAT, no Hyper-V",
       {false, false, false},
       false,
       false,
       true,
       true,
       kPhysical,
       kFirmwareSlat,
       kHyperVMissing,
       {21, 20}},
      {"Hyper-V host running",
       {true, true, true},
       false,
       true,
       false,
       false,
       kPhysical,
       kFirmwareRunning,
       kHyperVRunning,
       {21}},
      {"root partition, but the management service is not installed",
       {true, true, true},
       false,
       false,
       true,
       true,
       kPhysical,
       kFirmwareRunning,
       kHyperVMissing,
       {21}},
      {"Hyper-V installed, hypervisor not started",
       {false, false, false},
       false,
       true,
       true,
       false,
       kPhysical,
       kFirmwareNoSlat,
       kHyperVStopped,
       {21, 20}},
      {"guest of Microsoft's hypervisor",
       {true, true, false},
       true,
       false,
       false,
       true,
       kVirtual,
       kFirmwareOff,
       kHyperVMissing,
       {21}},
      {"guest of Microsoft's hypervisor, no guest key",
       {true, true, false},
       false,
       true,
       true,
       true,
       kVirtual,
       kFirmwareSlat,
       kHyperVStopped,
       {21, 20}},
      {"guest of another vendor's hypervisor",
       {true, false, false},
       false,
       true,
       true,
       true,
       kVirtual,
       kFirmwareSlat,
       kHyperVStopped,
       {21, 20}},
      {"physical machine with the guest key",
       {false, false, false},
       true,
       false,
       true,
       true,
       kVirtual,
       kFirmwareSlat,
       kHyperVMissing,
       {21, 20}},
      {"firmware off wins over SLAT",
       {false, false, false},
       false,
       false,
       false,
       true,
       kPhysical,
       kFirmwareOff,
       kHyperVMissing,
       {21}},
  };
  // A fresh fixture and fake per machine, with keys created before any check runs.
  for (const auto &m : machines) {
    RegistryFixture fixture;
    if (m.guestKey) fixture.Scratch().CreateKey(kGuestKey);
    if (m.vmmsKey) fixture.Scratch().CreateKey(kVmmsKey);
    FakeProcessor fake;
    g_cpu.Firmware = m.firmware;
    g_cpu.Slat = m.slat;
    // Virtual when the guest key exists or when a hypervisor is present but this isn't its root
    // partition; "physical machine with the guest key" has every hv flag false yet is judged
    // virtual.
    EXPECT_EQ(CheckPhysicalMachine(m.hv), m.physical) << m.label;
    EXPECT_EQ(CheckFirmware(m.hv), m.firmwareRow) << m.label;
    EXPECT_EQ(g_cpu.FeaturesAsked, m.featuresAsked) << m.label;
    // Missing whenever the management service key is absent, even on a root partition; with the
    // key present it is Running on a root partition and Stopped otherwise.
    EXPECT_EQ(CheckHyperV(m.hv), m.hyperV) << m.label;
    // Every hv fact comes from m.hv, so no leaf may be read here.
    EXPECT_TRUE(g_cpu.LeavesAsked.empty()) << "the checks use the facts they are given";
  }
}

// ---------------------------------------------------------------- this machine

TEST(HypervisorChecks, OnThisMachine) {
  // With no keys present, the Hyper-V row is expected to be Missing on any machine.
  RegistryFixture fixture; // neither key exists
  HypervisorInfo hv = DetectHypervisor();
  // A second detection must give the same facts.
  EXPECT_EQ(DetectHypervisor(), hv);
  // RootPartition implies MicrosoftHypervisor, which implies Present, as in every table case
  // above.
  EXPECT_TRUE(!hv.RootPartition || hv.MicrosoftHypervisor);
  EXPECT_TRUE(!hv.MicrosoftHypervisor || hv.Present);

  // The same guest rule the table shows, with the guest key left out because the fixture doesn't
  // create it.
  const bool guest = (hv.Present && !hv.MicrosoftHypervisor) || (hv.MicrosoftHypervisor && !hv.RootPartition);
  EXPECT_EQ(CheckPhysicalMachine(hv), guest ? kVirtual : kPhysical);
  CheckItem firmware = CheckFirmware(hv);
  EXPECT_TRUE(firmware == kFirmwareRunning || firmware == kFirmwareOff || firmware == kFirmwareSlat ||
              firmware == kFirmwareNoSlat);
  // The running firmware row appears exactly when the machine is a root partition.
  EXPECT_EQ(firmware == kFirmwareRunning, hv.RootPartition);
  EXPECT_EQ(CheckHyperV(hv), kHyperVMissing);
}

} // namespace
