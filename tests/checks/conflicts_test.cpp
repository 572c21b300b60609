/*
 * Tests for the conflict check and the two name patterns it uses to recognise installed programs.
 * Each test builds a fresh RegistryFixture and writes keys and values under its scratch tree, at
 * paths formed by the fixture's root helpers. It then compares what Probe::CheckConflicts or
 * Probe::ListInstalledProgramNames returns with rows built from the constants and row helpers
 * below. RefusedKey strips every right from one scratch key, to show which failures end the whole
 * check and which skip only part of it.
 */
#include "checks/conflicts.h"
#include "checks/name_patterns.h"
#include "support/allocation_watch.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

using namespace Tarvelin;
using namespace std::string_literals;
using Tarvelin::Testing::AllocationWatch;
using Tarvelin::Testing::RegistryFixture;
using Tarvelin::Testing::ScratchKey;

namespace {

// Paths whose first segment names a root. SettingsAreReadFromTheMachineOnly relies on this: it
// cuts the path at the first backslash and puts another root in front.
const std::wstring kIntegrity = RegistryFixture::LocalMachine(
    L"SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\HypervisorEnforcedCodeIntegrity");
const std::wstring kPower =
    RegistryFixture::LocalMachine(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power");
const std::wstring kLxss = RegistryFixture::CurrentUser(L"Software\\Microsoft\\Windows\\CurrentVersion\\Lxss");
// A bare path without a root, so the same uninstall list can be placed under the 64-bit machine
// view, the 32-bit machine view and the user root.
const std::wstring kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstall64 = RegistryFixture::LocalMachine(kUninstall);
const std::wstring kUninstall32 = RegistryFixture::LocalMachine32(kUninstall);
const std::wstring kUninstallUser = RegistryFixture::CurrentUser(kUninstall);

// Expected rows must match word for word, full-width punctuation included, and carry the right
// level and fix.
const CheckItem kIntegrityRow{L"核心隔離（記憶體完整性）", Level::Warn,
                              L"目前已開啟，可能降低虛擬機效能或造成部分驅動相容問題。可在「Windows 安全性 > "
                              L"裝置安全性 > 核心隔離」中關閉後重新開機。",
                              Fix::CoreIsolation};
const CheckItem kFastStartRow{L"快速啟動", Level::Warn,
                              L"目前已開啟。建議在「電源選項 > 選擇按下電源按鈕時的行為」中取消勾選「開啟快速啟動」，"
                              L"避免關機後顯示卡與 Hyper-V 狀態沒有完全重置。",
                              Fix::PowerOptions};
const CheckItem kNothingRow{L"衝突項目", Level::Pass, L"沒有發現會影響使用的衝突項目。", Fix::None};

// The count is passed as text, as the row shows it, for example L"12".
CheckItem WslRow(const std::wstring &count) {
  return {L"WSL2", Level::Info,
          L"偵測到 " + count + L" 個 WSL2 Linux 環境。可與 Hyper-V 共存，但執行時會額外佔用記憶體。", Fix::None};
}

// Callers join several names with "、"; a newline separates the list from the advice.
CheckItem EmulatorRow(const std::wstring &names) {
  return {L"Android 模擬器", Level::Warn,
          L"偵測到：" + names + L"\n較舊版本的模擬器在 Hyper-V 開啟時無法執行，請更新為支援 Hyper-V 的版本。",
          Fix::AppsSettings};
}

CheckItem OtherVmRow(const std::wstring &names) {
  return {L"其他虛擬機軟體", Level::Info,
          L"偵測到：" + names + L"\n新版可與 Hyper-V 共存，但效能可能下降；較舊版本需更新。", Fix::None};
}

// Takes every right on one scratch key away, as a locked-down key on a real machine would
// be, and gives them back before the scratch tree is deleted (declare it after the fixture).
class RefusedKey {
public:
  // The key is opened with WRITE_DAC only, which is all that setting the DACL needs. The later
  // KEY_READ probe confirms that the refusal really took effect.
  RefusedKey(const ScratchKey &scratch, const std::wstring &path) {
    scratch.CreateKey(path);
    EXPECT_EQ(RegOpenKeyExW(scratch.Get(), path.c_str(), 0, WRITE_DAC, &key_), ERROR_SUCCESS);
    // An ACL header alone, initialised at its own size, holds no entries, and a DACL with no
    // entries grants nothing to anyone.
    ACL empty;
    InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    EXPECT_EQ(SetDacl(&empty), static_cast<DWORD>(ERROR_SUCCESS));
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExW(scratch.Get(), path.c_str(), 0, KEY_READ, &probe), ERROR_ACCESS_DENIED)
        << "the refusal did not take";
  }
  // The handle keeps the WRITE_DAC right it was opened with, so it can still replace the DACL
  // after the key refuses everyone.
  ~RefusedKey() {
    SetDacl(nullptr); // no DACL: everyone may delete it again
    RegCloseKey(key_);
  }
  RefusedKey(const RefusedKey &) = delete;
  RefusedKey &operator=(const RefusedKey &) = delete;

private:
  // The PROTECTED flag stops entries inherited from the parent key from being merged back in.
  // Without it the empty DACL would not lock the key. Returns a Win32 error code.
  DWORD SetDacl(ACL *dacl) {
    return SetSecurityInfo(key_, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, dacl, nullptr);
  }
  HKEY key_ = nullptr;
};

// A program entry is one subkey of an uninstall list that holds a DisplayName text value.
void AddProgram(const RegistryFixture &registry, const std::wstring &list, const std::wstring &subkey,
                const std::wstring &name) {
  registry.Scratch().SetText(list + L"\\" + subkey, L"DisplayName", name);
}

// A distribution is a subkey of the user's Lxss key whose Version value is a DWORD. Only version 2
// is counted.
void AddDistribution(const RegistryFixture &registry, const std::wstring &subkey, uint32_t version) {
  registry.Scratch().SetDword(kLxss + L"\\" + subkey, L"Version", version);
}

} // namespace

// The s-suffixed literals keep embedded NULs inside the string length. The cases show the rules of
// each pattern. Emulator names match anywhere and ignore case, and the Kelvin sign folds to k but
// long s does not. Only the traditional Chinese forms match. Other-VM names must start the text,
// with exactly one ASCII space between the words. A NUL counts as an ordinary character, so a name
// such as "No\0x" is broken by it.
TEST(NamePatterns, MatchingAndCaseRules) {
  const struct {
    std::wstring name;
    bool emulator, otherVm;
  } cases[] = {
      {L"BlueStacks 5", true, false},
      {L"bluestacks", true, false},
      {L"BLUESTACKS X", true, false},
      {L"BlueStac\u212As", true, false}, // Kelvin sign for k
      {L"BLUESTAC\u212AS", true, false},
      {L"BlueStack\u017F", false, false},                                              // long s is not s
      {L"\uff22\uff4c\uff55\uff45\uff33\uff54\uff41\uff43\uff4b\uff53", false, false}, // full-width letters
      {L"LDPlayer9", true, false},
      {L"ldplayer", true, false},
      {L"雷電模擬器", true, false},
      {L"雷电模拟器", false, false}, // simplified form
      {L"Nox", true, false},
      {L"Equinox Tools", true, false}, // anywhere inside a word
      {L"KNOXVILLE", true, false},
      {L"N o x", false, false},
      {L"\uff2e\uff4f\uff58", false, false},
      {L"夜神模擬器", true, false},
      {L"安裝夜神", true, false},
      {L"夜", false, false},
      {L"MuMu Player 12", true, false},
      {L"mumu", true, false},
      {L"MEmu Play", true, false},
      {L"memu", true, false},
      {L"逍遙安卓", true, false},
      {L"逍遥安卓", false, false}, // simplified form
      {L"VMware Workstation 17 Pro", false, true},
      {L"vmware workstation", false, true},
      {L"VMware Wor\u212Astation", false, true},
      {L"VMware Player 17.5.1", false, true},
      {L"VMWARE PLAYER", false, true},
      {L"Oracle VM VirtualBox 7.0.12", false, true},
      {L"oracle vm virtualbox", false, true},
      {L"Oracle VM V\u0130rtualBox", false, false}, // no Turkish dotted I
      {L"Oracle VM V\u0131rtualBox", false, false}, // nor dotless i
      {L"VMware  Player", false, false},            // two blanks
      {L"VMware\u00a0Player", false, false},        // no-break space is not a blank
      {L"Install VMware Player", false, false},     // only at the start
      {L" VMware Player", false, false},
      {L"VMware Playe", false, false},
      {L"VMware Tools", false, false},
      {L"VMware Horizon Client", false, false},
      {L"VirtualBox", false, false},
      {L"VMware Player and Nox", true, true},
      {L"", false, false},
      {L"Nox\0"s, true, false},
      {L"No\0x"s, false, false},
      {L"\0VMware Player"s, false, false},
      {L"VMware Player\0"s, false, true},
  };
  // Both patterns are checked on every name, since one name can match both.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.name << "\"");
    EXPECT_EQ(Probe::EmulatorRe().Matches(c.name), c.emulator);
    EXPECT_EQ(Probe::OtherVmRe().Matches(c.name), c.otherVm);
  }
}

// Taking the addresses first makes any first-use building happen outside the watched block.
TEST(NamePatterns, EachIsBuiltOnceAndKeptForLaterUses) {
  const Probe::NamePattern *emulators = &Probe::EmulatorRe(); // the first use builds them
  const Probe::NamePattern *otherVms = &Probe::OtherVmRe();
  long allocations;
  bool matched;
  {
    AllocationWatch watch;
    const Probe::NamePattern &emulatorsAgain = Probe::EmulatorRe();
    const Probe::NamePattern &otherVmsAgain = Probe::OtherVmRe();
    matched = emulatorsAgain.Matches(L"BlueStacks 5") && otherVmsAgain.Matches(L"VMware Player 17") &&
              &emulatorsAgain == emulators && &otherVmsAgain == otherVms;
    // The results are stored and the checks run after the block, so that building a failure
    // message is not counted as an allocation.
    allocations = watch.Count();
  }
  EXPECT_TRUE(matched) << "later uses match with the same pattern objects";
  EXPECT_EQ(allocations, 0) << "a later use builds nothing again";
}

// An empty finding still yields one Pass row, not an empty list.
TEST(CheckConflicts, NothingFoundGivesOnePassRow) {
  RegistryFixture registry;
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{kNothingRow});

  // Keys that exist but hold nothing of interest change nothing.
  registry.Scratch().CreateKey(kIntegrity);
  registry.Scratch().CreateKey(kPower);
  registry.Scratch().CreateKey(kLxss);
  registry.Scratch().CreateKey(kUninstall64);
  // An uninstall entry without DisplayName, and a user program that matches neither pattern, add
  // no row either.
  registry.Scratch().CreateKey(kUninstall32 + L"\\Empty");
  AddProgram(registry, kUninstallUser, L"App", L"Notepad Plus");
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{kNothingRow});
}

// The row order is fixed: integrity, fast start, WSL, emulators, other VMs. The WSL count is 1
// because {a} has version 2, {b} has version 1 and {c} has no Version at all. Names lose
// surrounding ASCII, no-break and ideographic spaces. Emulators are joined in list order: 64-bit,
// then 32-bit, then user.
TEST(CheckConflicts, EverythingFoundGivesFiveRowsInOrder) {
  RegistryFixture registry;
  registry.Scratch().SetDword(kIntegrity, L"Enabled", 1);
  registry.Scratch().SetDword(kPower, L"HiberbootEnabled", 1);
  AddDistribution(registry, L"{a}", 2);
  AddDistribution(registry, L"{b}", 1);
  registry.Scratch().CreateKey(kLxss + L"\\{c}");
  AddProgram(registry, kUninstall64, L"A", L"BlueStacks 5");
  AddProgram(registry, kUninstall32, L"B", L"  VMware Workstation 17 Pro\u3000");
  AddProgram(registry, kUninstallUser, L"C", L"\u00a0夜神模擬器 ");

  EXPECT_EQ(Probe::CheckConflicts(), (std::vector<CheckItem>{kIntegrityRow, kFastStartRow, WslRow(L"1"),
                                                             EmulatorRow(L"BlueStacks 5、夜神模擬器"),
                                                             OtherVmRow(L"VMware Workstation 17 Pro")}));
}

// Each case uses two fresh fixtures, one per setting, so the other setting is absent. A setting is
// on only when its value reads as a 4-byte little-endian 1. A REG_QWORD holding exactly 4 bytes
// counts as on. Binary, big-endian, text, 8-byte and 2-byte data do not.
TEST(CheckConflicts, OnlyA32BitIntegerOneIsOn) {
  const struct {
    const char *label;
    DWORD type;
    std::vector<uint8_t> data;
    bool on;
  } cases[] = {
      {"dword 1", REG_DWORD, {1, 0, 0, 0}, true},
      {"dword 2", REG_DWORD, {2, 0, 0, 0}, false},
      {"dword 0", REG_DWORD, {0, 0, 0, 0}, false},
      {"text 1", REG_SZ, {'1', 0, 0, 0}, false},
      {"qword 1", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"qword type with 4 bytes", REG_QWORD, {1, 0, 0, 0}, true},
      {"binary 1", REG_BINARY, {1, 0, 0, 0}, false},
      {"big-endian 1", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, false},
      {"short dword", REG_DWORD, {1, 0}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    {
      RegistryFixture registry;
      registry.Scratch().SetRaw(kIntegrity, L"Enabled", c.type, c.data);
      EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{c.on ? kIntegrityRow : kNothingRow});
    }
    {
      RegistryFixture registry;
      registry.Scratch().SetRaw(kPower, L"HiberbootEnabled", c.type, c.data);
      EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{c.on ? kFastStartRow : kNothingRow});
    }
  }
}

// Copies of both settings under the 32-bit machine view and the user root must be ignored.
TEST(CheckConflicts, SettingsAreReadFromTheMachineOnly) {
  RegistryFixture registry;
  // The same values under the 32-bit and the user root are not the machine's settings.
  for (const std::wstring &root : {L"LocalMachine32\\"s, L"CurrentUser\\"s}) {
    registry.Scratch().SetDword(root + kIntegrity.substr(kIntegrity.find(L'\\') + 1), L"Enabled", 1);
    registry.Scratch().SetDword(root + kPower.substr(kPower.find(L'\\') + 1), L"HiberbootEnabled", 1);
  }
  // Value names are found regardless of case, so this value is read, and its value of 2 keeps the
  // setting off.
  registry.Scratch().SetDword(kIntegrity, L"enabled", 2); // value names ignore case
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{kNothingRow});
}

// The result is 12: {1}, {3} and the ten {x} keys. Not counted: {2} at version 1, {4} at version
// 3, the text and QWORD versions, the value on the parent key, and the machine's Lxss key.
TEST(CheckConflicts, CountsWsl2DistributionsOfTheUser) {
  RegistryFixture registry;
  AddDistribution(registry, L"{1}", 2);
  AddDistribution(registry, L"{2}", 1);
  AddDistribution(registry, L"{3}", 2);
  AddDistribution(registry, L"{4}", 3);
  registry.Scratch().SetText(kLxss + L"\\{5}", L"Version", L"2");
  registry.Scratch().SetQword(kLxss + L"\\{6}", L"Version", 2);
  registry.Scratch().SetDword(kLxss, L"Version", 2); // on the parent key, not a distribution
  for (int i = 0; i < 10; ++i)
    AddDistribution(registry, L"{x" + std::to_wstring(i) + L"}", 2);
  // A distribution of the machine, not of the user.
  registry.Scratch().SetDword(RegistryFixture::LocalMachine(L"Software\\Microsoft\\Windows\\CurrentVersion\\Lxss\\{m}"),
                              L"Version", 2);
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{WslRow(L"12")});
}

// Refusing either the Lxss key itself or a single distribution key throws, even though integrity,
// WSL and emulator rows would otherwise be found.
TEST(CheckConflicts, RefusedWslKeyFailsTheWholeCheck) {
  for (const std::wstring &refused : {kLxss, kLxss + L"\\{b}"}) {
    SCOPED_TRACE(testing::Message() << refused);
    RegistryFixture registry;
    registry.Scratch().SetDword(kIntegrity, L"Enabled", 1);
    AddDistribution(registry, L"{a}", 2);
    AddDistribution(registry, L"{c}", 2);
    AddProgram(registry, kUninstall64, L"A", L"Nox");
    // Declared after the fixture, so its destructor gives the rights back before the fixture is
    // destroyed.
    RefusedKey refusal(registry.Scratch(), refused);
    EXPECT_THROW(Probe::CheckConflicts(), std::system_error);
  }
}

// At most four distinct names are listed, compared after trimming but with case kept, in list
// order. A duplicate is skipped before it can count toward the four.
TEST(CheckConflicts, EmulatorsAreNamedOnceUpToFour) {
  const struct {
    const char *label;
    std::vector<std::wstring> machine, machine32, user;
    std::wstring named;
  } cases[] = {
      {"first four of six in list order",
       {L"Nox 7", L"Office", L"MuMu 12", L"LDPlayer 9"},
       {L"BlueStacks 5", L"MEmu"},
       {L"逍遙"},
       L"Nox 7、MuMu 12、LDPlayer 9、BlueStacks 5"},
      {"the same name from three sources", {L"Nox"}, {L"Nox"}, {L"Nox"}, L"Nox"},
      {"names differing in case are different", {L"Nox", L"NOX"}, {L"nox"}, {}, L"Nox、NOX、nox"},
      {"trimmed names compare equal", {L" Nox"}, {L"Nox\u3000"}, {}, L"Nox"},
      {"duplicates do not use up the four", {L"Nox", L"Nox", L"Nox", L"Nox"}, {L"MuMu"}, {}, L"Nox、MuMu"},
      {"stops at four although more follow",
       {L"a Nox", L"b Nox", L"c Nox", L"d Nox", L"e Nox"},
       {},
       {L"MuMu"},
       L"a Nox、b Nox、c Nox、d Nox"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    RegistryFixture registry;
    // Subkeys are named P0, P1 and so on. With fewer than ten per list, the registry's name order
    // is the same as the vector's order.
    auto add = [&](const std::wstring &list, const std::vector<std::wstring> &names) {
      for (size_t i = 0; i < names.size(); ++i)
        AddProgram(registry, list, L"P" + std::to_wstring(i), names[i]);
    };
    add(kUninstall64, c.machine);
    add(kUninstall32, c.machine32);
    add(kUninstallUser, c.user);
    EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{EmulatorRow(c.named)});
  }
}

// P1, P2 and P3 fill the three places, so P4 is left out. P5 does not start with a product name.
// P2 matches both patterns, so it appears in both rows.
TEST(CheckConflicts, OtherVmProductsUpToThreeAndSharedMatches) {
  RegistryFixture registry;
  AddProgram(registry, kUninstall64, L"P1", L"VMware Player 17");
  AddProgram(registry, kUninstall64, L"P2", L"VMware Player and Nox");
  AddProgram(registry, kUninstall64, L"P3", L"Oracle VM VirtualBox 7.0.12");
  AddProgram(registry, kUninstall64, L"P4", L"VMware Workstation 17 Pro");
  AddProgram(registry, kUninstall64, L"P5", L"Setup for VMware Player");
  EXPECT_EQ(
      Probe::CheckConflicts(),
      (std::vector<CheckItem>{EmulatorRow(L"VMware Player and Nox"),
                              OtherVmRow(L"VMware Player 17、VMware Player and Nox、Oracle VM VirtualBox 7.0.12")}));
}

// The expected list shows the reading rules. Expandable strings are expanded, and blank-only text
// becomes an empty name that is kept. Empty text, multi-strings, numbers, binary data, a missing
// DisplayName, the default value and nested keys give nothing. Embedded NULs survive, and
// unterminated data is read in full. The 32-bit list yields y before z, so "Thirty-two" comes
// before its "First".
TEST(ListInstalledProgramNames, ReadsTextNamesInSourceOrderAndTrimsThem) {
  RegistryFixture registry;
  SetEnvironmentVariableW(L"TARVELIN_TEST_PRODUCT", L"Expanded Product");
  const ScratchKey &scratch = registry.Scratch();
  // Within a list the subkeys come in the registry's order, which is by name.
  AddProgram(registry, kUninstall64, L"b", L"\t Second \r\n");
  AddProgram(registry, kUninstall64, L"a", L"First");
  scratch.SetText(kUninstall64 + L"\\c", L"DisplayName", L"%TARVELIN_TEST_PRODUCT% 2", REG_EXPAND_SZ);
  scratch.SetText(kUninstall64 + L"\\d", L"DisplayName", L"\u3000\u00a0\u2003 ");     // blanks only: empty name
  scratch.SetText(kUninstall64 + L"\\e", L"DisplayName", L"");                        // empty: nothing
  scratch.SetText(kUninstall64 + L"\\f", L"DisplayName", L"One\0Two"s, REG_MULTI_SZ); // a list: nothing
  scratch.SetDword(kUninstall64 + L"\\g", L"DisplayName", 7);
  scratch.SetRaw(kUninstall64 + L"\\h", L"DisplayName", REG_BINARY, {'A', 0});
  scratch.SetText(kUninstall64 + L"\\i", L"DisplayVersion", L"1.0"); // no display name
  scratch.SetText(kUninstall64 + L"\\j", L"DisplayName", L" Left\0Right "s);
  scratch.SetRaw(kUninstall64 + L"\\k", L"DisplayName", REG_SZ, Testing::Utf16Bytes(L"Unterminated"));
  scratch.SetText(kUninstall64 + L"\\l", L"displayname", L"Any Case");
  scratch.SetText(kUninstall64 + L"\\m", L"", L"Default Value Only");
  scratch.SetText(kUninstall64 + L"\\n\\nested", L"DisplayName", L"Too Deep");
  AddProgram(registry, kUninstall32, L"z", L"First");
  AddProgram(registry, kUninstall32, L"y", L"Thirty-two");
  AddProgram(registry, kUninstallUser, L"a", L"User");

  EXPECT_EQ(Probe::ListInstalledProgramNames(),
            (std::vector<std::wstring>{L"First", L"Second", L"Expanded Product 2", L"", L"Left\0Right"s,
                                       L"Unterminated", L"Any Case", L"Thirty-two", L"First", L"User"}));
  // Clears the variable so that it does not leak into later tests.
  SetEnvironmentVariableW(L"TARVELIN_TEST_PRODUCT", nullptr);
}

// Refusing 32-bit subkey B keeps "Wow A" but drops both B and C, so reading stops at the refused
// subkey. Refusing the whole 64-bit list drops only that list.
TEST(ListInstalledProgramNames, RefusedKeyEndsOnlyItsOwnList) {
  RegistryFixture registry;
  AddProgram(registry, kUninstall64, L"A", L"Machine A");
  AddProgram(registry, kUninstall32, L"A", L"Wow A");
  AddProgram(registry, kUninstall32, L"B", L"Wow B");
  AddProgram(registry, kUninstall32, L"C", L"Wow C");
  AddProgram(registry, kUninstallUser, L"A", L"User A");
  {
    RefusedKey refusal(registry.Scratch(), kUninstall32 + L"\\B");
    EXPECT_EQ(Probe::ListInstalledProgramNames(), (std::vector<std::wstring>{L"Machine A", L"Wow A", L"User A"}));
  }
  {
    RefusedKey refusal(registry.Scratch(), kUninstall64);
    EXPECT_EQ(Probe::ListInstalledProgramNames(), (std::vector<std::wstring>{L"Wow A", L"Wow B", L"Wow C", L"User A"}));
  }
  // A refused program key never fails the conflict check.
  RefusedKey refusal(registry.Scratch(), kUninstallUser + L"\\A");
  AddProgram(registry, kUninstall64, L"B", L"Nox");
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{EmulatorRow(L"Nox")});
}

// Many entries with display names of every shape: the right names come back and nothing breaks.
TEST(ListInstalledProgramNames, TenThousandEntriesOfEveryShape) {
  RegistryFixture registry;
  const ScratchKey &scratch = registry.Scratch();
  const std::wstring lists[] = {kUninstall64, kUninstall32, kUninstallUser};
  // 65,536 characters, with "Nox" placed after the first 32,767, so a match must be found deep
  // inside the text.
  const std::wstring longName = std::wstring(32767, L'x') + L"Nox" + std::wstring(32766, L'y'); // 64 KB of text
  std::vector<std::wstring> expected[3];
  // i % 3 picks the list and i % 12 picks the shape. Because 12 is a multiple of 3, each shape
  // always lands in the same list: shape 10 always goes to the 32-bit list, and shape 11 always
  // goes to the user list.
  for (int i = 0; i < 10000; ++i) {
    const int source = i % 3;
    wchar_t number[8];
    // Five zero-padded digits make the registry's name order equal to the insertion order into
    // expected. The buffer holds the five digits and the terminating NUL.
    swprintf(number, 8, L"%05d", i);
    const std::wstring key = lists[source] + L"\\P" + number;
    const std::wstring plain = L"Program " + std::wstring(number);
    std::vector<std::wstring> &names = expected[source];
    switch (i % 12) {
    case 0:
      scratch.SetText(key, L"DisplayName", plain);
      names.push_back(plain);
      break;
    case 1:
      scratch.SetText(key, L"DisplayName", L"  " + plain + L"\u3000");
      names.push_back(plain);
      break;
    case 2:
      scratch.SetText(key, L"DisplayName", L" \u00a0 ");
      names.push_back(L"");
      break;
    case 3:
      scratch.SetText(key, L"DisplayName", plain + L"\0tail"s);
      names.push_back(plain + L"\0tail"s);
      break;
    case 4: scratch.SetText(key, L"DisplayName", plain + L"\0second\0"s, REG_MULTI_SZ); break;
    case 5: scratch.SetDword(key, L"DisplayName", i); break;
    case 6: scratch.SetQword(key, L"DisplayName", i); break;
    case 7: scratch.SetRaw(key, L"DisplayName", REG_BINARY, Testing::Utf16Bytes(plain)); break;
    case 8: scratch.SetRaw(key, L"DisplayName", REG_NONE, {}); break;
    case 9: scratch.SetText(key, L"Publisher", plain); break;
    case 10:
      // This is true for i = 10, 3010, 6010 and 9010, so the long name appears four times, all in
      // the 32-bit list.
      if (i % 1000 == 10) { // a few very long names, not thousands
        scratch.SetText(key, L"DisplayName", longName);
        names.push_back(longName);
      } else {
        // A value of an undefined type yields no name.
        scratch.SetRaw(key, L"DisplayName", 0x7fff, {1, 2, 3}); // a type the registry does not define
      }
      break;
    case 11:
      scratch.SetText(key, L"DisplayName", L"Nox " + std::wstring(number));
      names.push_back(L"Nox " + std::wstring(number));
      break;
    }
  }
  // Lists are concatenated in reading order: 64-bit, 32-bit, user.
  std::vector<std::wstring> all;
  for (const auto &names : expected)
    all.insert(all.end(), names.begin(), names.end());

  EXPECT_EQ(Probe::ListInstalledProgramNames(), all);

  // Every emulator name above holds "Nox" as written; the long one comes four times but is named once.
  std::vector<std::wstring> taken;
  // This repeats the naming rule: the first four distinct names that contain "Nox". Here that
  // gives the long name from i = 10, then "Nox 00011", "Nox 00023" and "Nox 00035" from the user
  // list.
  for (const std::wstring &name : all)
    if (taken.size() < 4 && name.find(L"Nox") != std::wstring::npos &&
        std::find(taken.begin(), taken.end(), name) == taken.end())
      taken.push_back(name);
  ASSERT_EQ(taken.size(), 4u);
  ASSERT_EQ(taken[0], longName);
  const std::wstring named = taken[0] + L"、" + taken[1] + L"、" + taken[2] + L"、" + taken[3];
  EXPECT_EQ(Probe::CheckConflicts(), std::vector<CheckItem>{EmulatorRow(named)});
}
