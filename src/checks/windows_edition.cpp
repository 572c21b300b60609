/*
 * Builds the Windows version row from three values under the CurrentVersion key. EditionName and
 * IsHomeEdition look up the edition ID, ignoring case, in two fixed tables. CheckWindows composes
 * a display line from the edition, DisplayVersion and build, then grades it: a home edition fails,
 * an old build fails, a listed edition passes and any other edition warns.
 */
#include "checks/windows_edition.h"

#include "checks/registry.h"
#include "checks/text.h"

#include <iterator>

namespace Tarvelin::Probe {

namespace {

struct Edition {
  const wchar_t *Id;
  const wchar_t *Name;
};

constexpr Edition kEditionNames[] = {
    {L"Professional", L"專業版"},
    {L"ProfessionalN", L"專業版 N"},
    {L"ProfessionalWorkstation", L"專業工作站版"},
    {L"ProfessionalEducation", L"專業教育版"},
    {L"Enterprise", L"企業版"},
    {L"EnterpriseN", L"企業版 N"},
    {L"EnterpriseS", L"企業版 LTSC"},
    {L"EnterpriseSN", L"企業版 LTSC N"},
    {L"Education", L"教育版"},
    {L"EducationN", L"教育版 N"},
    {L"IoTEnterprise", L"IoT 企業版"},
    {L"IoTEnterpriseS", L"IoT 企業版 LTSC"},
    {L"ServerStandard", L"Server Standard"},
    {L"ServerDatacenter", L"Server Datacenter"},
};

constexpr const wchar_t *kHomeEditions[] = {L"Core", L"CoreN", L"CoreSingleLanguage", L"CoreCountrySpecific"};

// Two blanks become one in a single left-to-right pass, so three become two.
std::wstring CollapseDoubleBlanks(const std::wstring &text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == L' ' && i + 1 < text.size() && text[i + 1] == L' ') ++i;
  }
  return out;
}

} // namespace

const wchar_t *EditionName(std::wstring_view editionId) {
  for (const Edition &edition : kEditionNames)
    if (Text::EqualsIgnoreCase(editionId, edition.Id)) return edition.Name;
  return nullptr;
}

bool IsHomeEdition(std::wstring_view editionId) {
  for (const wchar_t *home : kHomeEditions)
    if (Text::EqualsIgnoreCase(editionId, home)) return true;
  return false;
}

CheckItem CheckWindows() {
  std::wstring edition, version;
  int32_t build = 0;
  // If the key cannot be opened the three values stay empty or 0, so the row fails as an old build
  // and offers Windows Update.
  if (RegKey key = OpenLocalMachineKey(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")) {
    edition = ReadText(key.Get(), L"EditionID").value_or(L"");
    if (std::optional<std::wstring> text = ReadText(key.Get(), L"CurrentBuildNumber"))
      build = Text::ParseInt32(*text).value_or(0);
    version = ReadText(key.Get(), L"DisplayVersion").value_or(L"");
  }

  const wchar_t *knownName = EditionName(edition);
  // Builds of 22000 and above are labelled Windows 11; an unlisted edition shows its raw ID.
  std::wstring line = std::wstring(build >= 22000 ? L"Windows 11" : L"Windows 10") + L" " +
                      (knownName ? std::wstring(knownName) : edition) + L" " + version + L"（組建 " +
                      std::to_wstring(build) + L"）";
  // An empty edition or DisplayVersion leaves two blanks in a row between the pieces, which this
  // reduces to one.
  line = CollapseDoubleBlanks(line);

  const wchar_t *title = L"Windows 版本";
  // The home check comes first, so a home edition on an old build gets the upgrade message rather
  // than the update one.
  if (IsHomeEdition(edition))
    return {title, Level::Fail, line + L"\n家用版不支援 Hyper-V，需升級為 Windows 專業版（或企業版、教育版）才能使用。",
            Fix::None};
  if (build < 19041)
    return {title, Level::Fail, line + L"\n版本過舊，需 Windows 10 2004（組建 19041）以上，建議更新至最新版本。",
            Fix::WindowsUpdate};
  if (knownName) return {title, Level::Pass, line, Fix::None};
  return {title, Level::Warn, line + L"\n無法確認此版本是否支援 Hyper-V。", Fix::None};
}

} // namespace Tarvelin::Probe
