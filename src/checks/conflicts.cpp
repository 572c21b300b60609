/*
 * Builds the conflict rows of a report from the registry: two machine flags, the current user's
 * WSL2 distributions, and installed program names matched against emulator and virtual-machine
 * patterns. A refused key throws std::system_error, while any other open error counts as an absent
 * key. ListInstalledProgramNames gathers display names from the uninstall lists of three roots and
 * swallows a failing list. A refusal while counting distributions is not caught here, so it leaves
 * CheckConflicts. When no check adds a row, one Pass row is returned.
 */
#include "checks/conflicts.h"

#include "checks/name_patterns.h"
#include "checks/registry.h"
#include "checks/text.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace Tarvelin::Probe {

namespace {

constexpr wchar_t kUninstallPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kLxssPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Lxss";

// The registry status becomes the error code, so a catcher of std::system_error sees the Win32
// status.
[[noreturn]] void ThrowRegistryError(LSTATUS status, const char *what) {
  throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

// Opens a key for reading. A refusal is a failure; any other error means the key is absent.
RegKey OpenOrThrowIfRefused(HKEY parent, const std::wstring &path, REGSAM view) {
  LSTATUS status = ERROR_SUCCESS;
  RegKey key = OpenKey(parent, path, view, &status);
  // Only these two statuses throw; a missing key or any other error returns the empty key that
  // callers test with !key.
  if (status == ERROR_ACCESS_DENIED || status == ERROR_BAD_IMPERSONATION_LEVEL)
    ThrowRegistryError(status, "registry key refused");
  return key;
}

// All subkey names in index order; an error other than the end of the list is a failure.
std::vector<std::wstring> SubkeyNamesOrThrow(HKEY key) {
  DWORD count = 0;
  LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr);
  if (status != ERROR_SUCCESS) ThrowRegistryError(status, "registry key information");
  // Counting first lets a key without subkeys return an empty list without enumerating.
  if (count == 0) return {};
  std::vector<std::wstring> names = SubkeyNames(key, &status);
  if (status != ERROR_SUCCESS) ThrowRegistryError(status, "registry subkey list");
  return names;
}

bool DwordIsOne(const std::wstring &path, const wchar_t *value) {
  RegKey key = OpenLocalMachineKey(path);
  // A missing key, or any ReadInt32 result other than 1, reads as off.
  return key && ReadInt32(key.Get(), value) == 1;
}

// WSL2 distributions of the current user. The key and its subkeys are opened in the
// default view, as the system itself keeps them.
int CountWsl2Distributions() {
  RegKey lxss = OpenOrThrowIfRefused(ActiveRegistryRoots().CurrentUser.Key, kLxssPath, 0);
  if (!lxss) return 0;
  int count = 0;
  for (const std::wstring &name : SubkeyNamesOrThrow(lxss.Get())) {
    RegKey distribution = OpenOrThrowIfRefused(lxss.Get(), name, 0);
    // Only a Version of exactly 2 counts; distributions with another value or none are skipped.
    if (distribution && ReadInt32(distribution.Get(), L"Version") == 2) ++count;
  }
  return count;
}

void AppendUninstallNames(const RegistryRoot &source, std::vector<std::wstring> &names) {
  RegKey uninstall = OpenOrThrowIfRefused(source.Key, kUninstallPath, source.View);
  if (!uninstall) return;
  for (const std::wstring &subkey : SubkeyNamesOrThrow(uninstall.Get())) {
    // A subkey gone since the listing is skipped; a refused one throws and ends this whole list.
    RegKey program = OpenOrThrowIfRefused(uninstall.Get(), subkey, source.View);
    if (!program) continue;
    std::optional<std::wstring> name = ReadText(program.Get(), L"DisplayName");
    // Blanks only still give a name, an empty one.
    if (name && !name->empty()) names.emplace_back(Text::Trim(*name));
  }
}

// The first `limit` different names that the pattern matches, in list order.
std::vector<std::wstring> TakeMatching(const std::vector<std::wstring> &names, const NamePattern &pattern,
                                       size_t limit) {
  std::vector<std::wstring> taken;
  for (const std::wstring &name : names) {
    // Tested before matching, so a limit of 0 gives an empty list. With matching names A, B, A, C
    // and limit 2, A and B are taken and the loop stops.
    if (taken.size() == limit) break;
    // Duplicates compare exactly, case included, so a product listed under two roots appears once.
    if (pattern.Matches(name) && std::find(taken.begin(), taken.end(), name) == taken.end()) taken.push_back(name);
  }
  return taken;
}

std::wstring Join(const std::vector<std::wstring> &texts, const wchar_t *separator) {
  std::wstring joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The separator goes only between names: "x", "y", "z" joined with "、" give x、y、z.
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

} // namespace

std::vector<std::wstring> ListInstalledProgramNames() {
  const RegistryRoots &roots = ActiveRegistryRoots();
  std::vector<std::wstring> names;
  // This order fixes the order of names, and so which matches TakeMatching keeps when over its
  // limit.
  for (const RegistryRoot *source : {&roots.LocalMachine, &roots.LocalMachine32, &roots.CurrentUser}) {
    try {
      AppendUninstallNames(*source, names);
    } catch (...) {
      // One unreadable list must not hide the others; its names read so far stay.
    }
  }
  return names;
}

std::vector<CheckItem> CheckConflicts() {
  std::vector<CheckItem> rows;

  // An unreadable or missing key gives no row rather than a failure.
  if (DwordIsOne(L"SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\HypervisorEnforcedCodeIntegrity",
                 L"Enabled"))
    rows.push_back({L"核心隔離（記憶體完整性）", Level::Warn,
                    L"目前已開啟，可能降低虛擬機效能或造成部分驅動相容問題。可在「Windows 安全性 > 裝置安全性 > "
                    L"核心隔離」中關閉後重新開機。",
                    Fix::CoreIsolation});

  if (DwordIsOne(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power", L"HiberbootEnabled"))
    rows.push_back({L"快速啟動", Level::Warn,
                    L"目前已開啟。建議在「電源選項 > 選擇按下電源按鈕時的行為」中取消勾選「開啟快速啟動」，"
                    L"避免關機後顯示卡與 Hyper-V 狀態沒有完全重置。",
                    Fix::PowerOptions});

  // Unlike the program lists, a refused Lxss key or subkey throws out of CheckConflicts.
  if (int distributions = CountWsl2Distributions(); distributions > 0)
    rows.push_back({L"WSL2", Level::Info,
                    L"偵測到 " + std::to_wstring(distributions) +
                        L" 個 WSL2 Linux 環境。可與 Hyper-V 共存，但執行時會額外佔用記憶體。",
                    Fix::None});

  const std::vector<std::wstring> programs = ListInstalledProgramNames();

  // At most 4 emulator names are listed, and 3 for other virtual-machine products below.
  if (std::vector<std::wstring> emulators = TakeMatching(programs, EmulatorRe(), 4); !emulators.empty())
    rows.push_back({L"Android 模擬器", Level::Warn,
                    L"偵測到：" + Join(emulators, L"、") +
                        L"\n較舊版本的模擬器在 Hyper-V 開啟時無法執行，請更新為支援 Hyper-V 的版本。",
                    Fix::AppsSettings});

  if (std::vector<std::wstring> products = TakeMatching(programs, OtherVmRe(), 3); !products.empty())
    rows.push_back({L"其他虛擬機軟體", Level::Info,
                    L"偵測到：" + Join(products, L"、") + L"\n新版可與 Hyper-V 共存，但效能可能下降；較舊版本需更新。",
                    Fix::None});

  // The Pass row appears only when none of the five checks above added one.
  if (rows.empty()) rows.push_back({L"衝突項目", Level::Pass, L"沒有發現會影響使用的衝突項目。", Fix::None});
  return rows;
}

} // namespace Tarvelin::Probe
