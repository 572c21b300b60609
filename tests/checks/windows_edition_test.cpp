/*
 * Tests Probe::CheckWindows against a scratch copy of the CurrentVersion key. Each case writes
 * EditionID, CurrentBuildNumber and DisplayVersion as text through a fresh RegistryFixture, then
 * expects one exact CheckItem with level, detail and fix. The edition lookup helpers are tested on
 * their own, and a final test only checks the shape of the row on the real machine.
 */
#include "checks/windows_edition.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Tarvelin;
using Tarvelin::Testing::RegistryFixture;

namespace {

// Same subkey as the real key, placed under the scratch local-machine root.
const std::wstring kKey = RegistryFixture::LocalMachine(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
// Each of these suffixes follows the version text after a "\n".
const std::wstring kTooOld = L"\n版本過舊，需 Windows 10 2004（組建 19041）以上，建議更新至最新版本。";
const std::wstring kHome = L"\n家用版不支援 Hyper-V，需升級為 Windows 專業版（或企業版、教育版）才能使用。";
const std::wstring kUnknown = L"\n無法確認此版本是否支援 Hyper-V。";

struct WindowsCase {
  const char *label;
  std::optional<std::wstring> edition, build, version;
  CheckItem expected;
};

// The title is the same for every row, so only level, detail and fix vary.
CheckItem Row(Level level, const std::wstring &detail, Fix fix = Fix::None) {
  return {L"Windows 版本", level, detail, fix};
}

} // namespace

// Build 22000 and above reads as Windows 11, below as 10 (21999 gives 10). Builds below 19041 fail
// with Fix::WindowsUpdate. Home editions (the Core family, any case) fail with no fix and win over
// the age check (CoreSingleLanguage at 18363). An edition with no table name shows its raw ID and
// warns. A build that does not parse as int32 counts as 0; a missing version leaves a bare space.
TEST(CheckWindows, Rules) {
  const WindowsCase cases[] = {
      {"pro 11", L"Professional", L"22000", L"23H2", Row(Level::Pass, L"Windows 11 專業版 23H2（組建 22000）")},
      {"home 11", L"Core", L"22000", L"23H2", Row(Level::Fail, L"Windows 11 Core 23H2（組建 22000）" + kHome)},
      {"old home is home", L"CoreSingleLanguage", L"18363", L"1909",
       Row(Level::Fail, L"Windows 10 CoreSingleLanguage 1909（組建 18363）" + kHome)},
      {"home ignoring case", L"corecountryspecific", L"22631", L"",
       Row(Level::Fail, L"Windows 11 corecountryspecific （組建 22631）" + kHome)},
      {"lower-case id finds its name", L"enterprises", L"19045", L"22H2",
       Row(Level::Pass, L"Windows 10 企業版 LTSC 22H2（組建 19045）")},
      {"19041 passes", L"Education", L"19041", L"2004", Row(Level::Pass, L"Windows 10 教育版 2004（組建 19041）")},
      {"19040 too old", L"Education", L"19040", L"2004",
       Row(Level::Fail, L"Windows 10 教育版 2004（組建 19040）" + kTooOld, Fix::WindowsUpdate)},
      {"21999 is Windows 10", L"IoTEnterpriseS", L"21999", L"x",
       Row(Level::Pass, L"Windows 10 IoT 企業版 LTSC x（組建 21999）")},
      {"no display version", L"Professional", L"18363", std::nullopt,
       Row(Level::Fail, L"Windows 10 專業版 （組建 18363）" + kTooOld, Fix::WindowsUpdate)},
      {"unknown edition", L"ServerStandardEval", L"19045", L"22H2",
       Row(Level::Warn, L"Windows 10 ServerStandardEval 22H2（組建 19045）" + kUnknown)},
      {"blanks around build", L"ServerDatacenter", L" 19045 ", L"",
       Row(Level::Pass, L"Windows 10 Server Datacenter （組建 19045）")},
      {"dotted build", L"Professional", L"19045.1", L"",
       Row(Level::Fail, L"Windows 10 專業版 （組建 0）" + kTooOld, Fix::WindowsUpdate)},
      {"letters", L"Professional", L"abc", L"",
       Row(Level::Fail, L"Windows 10 專業版 （組建 0）" + kTooOld, Fix::WindowsUpdate)},
      {"negative build", L"Professional", L"-5", L"",
       Row(Level::Fail, L"Windows 10 專業版 （組建 -5）" + kTooOld, Fix::WindowsUpdate)},
      {"plus sign", L"Professional", L"+22000", L"", Row(Level::Pass, L"Windows 11 專業版 （組建 22000）")},
      {"beyond 32 bits", L"Professional", L"2147483648", L"",
       Row(Level::Fail, L"Windows 10 專業版 （組建 0）" + kTooOld, Fix::WindowsUpdate)},
      {"32-bit maximum", L"Professional", L"2147483647", L"",
       Row(Level::Pass, L"Windows 11 專業版 （組建 2147483647）")},
      {"three blanks become two", L"", L"22000", L" ", Row(Level::Warn, L"Windows 11  （組建 22000）" + kUnknown)},
  };
  // A new fixture per case keeps values from leaking between cases. An absent optional means the
  // value is not written at all.
  for (const WindowsCase &c : cases) {
    RegistryFixture fixture;
    fixture.Scratch().CreateKey(kKey);
    if (c.edition) fixture.Scratch().SetText(kKey, L"EditionID", *c.edition);
    if (c.build) fixture.Scratch().SetText(kKey, L"CurrentBuildNumber", *c.build);
    if (c.version) fixture.Scratch().SetText(kKey, L"DisplayVersion", *c.version);
    EXPECT_EQ(Probe::CheckWindows(), c.expected) << c.label;
  }
}

// With no key at all there is no edition and the build is 0, so the row fails as too old.
TEST(CheckWindows, MissingKeyIsTooOld) {
  RegistryFixture fixture;
  EXPECT_EQ(Probe::CheckWindows(), Row(Level::Fail, L"Windows 10 （組建 0）" + kTooOld, Fix::WindowsUpdate));
}

// A REG_DWORD build is ignored because only text is read, so the build counts as 0.
TEST(CheckWindows, BuildStoredAsNumberIsMissing) {
  RegistryFixture fixture;
  fixture.Scratch().SetText(kKey, L"EditionID", L"Enterprise");
  fixture.Scratch().SetDword(kKey, L"CurrentBuildNumber", 22631);
  EXPECT_EQ(Probe::CheckWindows(), Row(Level::Fail, L"Windows 10 企業版 （組建 0）" + kTooOld, Fix::WindowsUpdate));
}

// EditionName ignores case but otherwise matches exactly: a trailing space gives nullptr, and Core
// has no name. IsHomeEdition accepts Core and CoreN but not an empty ID.
TEST(CheckWindows, EditionTables) {
  EXPECT_STREQ(Probe::EditionName(L"professional"), L"專業版");
  EXPECT_STREQ(Probe::EditionName(L"PROFESSIONALN"), L"專業版 N");
  EXPECT_EQ(Probe::EditionName(L"Core"), nullptr);
  EXPECT_EQ(Probe::EditionName(L"Professional "), nullptr);
  EXPECT_TRUE(Probe::IsHomeEdition(L"core"));
  EXPECT_TRUE(Probe::IsHomeEdition(L"CoreN"));
  EXPECT_FALSE(Probe::IsHomeEdition(L"Professional"));
  EXPECT_FALSE(Probe::IsHomeEdition(L""));
}

TEST(CheckWindows, RealMachineGivesAWindowsRow) {
  CheckItem row = Probe::CheckWindows();
  EXPECT_EQ(row.Title, L"Windows 版本");
  // rfind at position 0 tests that the detail begins with "Windows 1".
  EXPECT_EQ(row.Detail.rfind(L"Windows 1", 0), 0u) << "detail starts with the product";
}
