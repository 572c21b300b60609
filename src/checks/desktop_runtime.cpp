/*
 * Decides whether the required .NET desktop runtime is installed, and how new it is. Version names
 * come from two sources: the value names of the runtime's registry key, then the subfolder names
 * of its folder under Program Files. A failure to list the registry values throws out of
 * CheckDesktopRuntime, while any failure on the folder side only loses those names.
 * DesktopRuntimeRow takes the highest parsable version of the required major release and rates it
 * against the minimum. Both sources go through the shared g_platform calls, which tests swap
 * through DesktopRuntimeSeam.
 */
#include "checks/desktop_runtime.h"

#include "checks/registry.h"
#include "checks/text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace Tarvelin::Probe {

namespace {

// The major release the management tool needs; the name prefix, the title and the
// minimum version all follow from it.
constexpr int32_t kRequiredMajor = 10;
constexpr RuntimeVersion kMinimum{kRequiredMajor, 0, 14, -1};

constexpr wchar_t kRegistryPath[] =
    L"SOFTWARE\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\Microsoft.WindowsDesktop.App";
constexpr wchar_t kFolderBelowProgramFiles[] = L"\\dotnet\\shared\\Microsoft.WindowsDesktop.App";

DesktopRuntimePlatform g_platform{ValueNames, SHGetKnownFolderPath};

std::wstring ProgramFilesFolder() {
  PWSTR path = nullptr;
  HRESULT result = g_platform.KnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &path);
  // The path is copied before it is freed, and it is freed before any throw, so the buffer is
  // released on both the success and the failure path.
  std::wstring folder = SUCCEEDED(result) && path ? path : L"";
  CoTaskMemFree(path);
  // This throw is caught in CheckDesktopRuntime, because only the folder source calls this
  // function.
  if (FAILED(result)) throw std::system_error(result, std::system_category(), "Program Files folder");
  return folder;
}

// Closes the search handle on every exit from AppendFolderNames, including when emplace_back
// throws.
class FindHandle {
public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle &) = delete;
  FindHandle &operator=(const FindHandle &) = delete;
  HANDLE Get() const { return handle_; }

private:
  HANDLE handle_;
};

void AppendRegistryNames(std::vector<std::wstring> &names) {
  RegKey key = OpenLocalMachineKey(kRegistryPath);
  // A missing key means no registry names, not an error.
  if (!key) return;
  LSTATUS status = ERROR_SUCCESS;
  std::vector<std::wstring> found = g_platform.ValueNames(key.Get(), &status);
  // This error is not caught in CheckDesktopRuntime, so it ends the whole check.
  if (status != ERROR_SUCCESS) throw std::system_error(status, std::system_category(), "runtime value names");
  names.insert(names.end(), found.begin(), found.end());
}

// Subfolder names in the order the file system lists them.
void AppendFolderNames(std::vector<std::wstring> &names) {
  std::wstring folder = ProgramFilesFolder() + kFolderBelowProgramFiles;
  DWORD attributes = GetFileAttributesW(folder.c_str());
  // A missing path, or a file in place of the folder, adds nothing.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  WIN32_FIND_DATAW entry;
  // Entries are still tested for the directory attribute below, and "." and ".." are skipped, so
  // only real subfolder names are added.
  FindHandle find(
      FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchLimitToDirectories, nullptr, 0));
  if (find.Get() == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") names.emplace_back(name);
  } while (FindNextFileW(find.Get(), &entry));
}

} // namespace

std::wstring RuntimeVersion::ToString() const {
  std::wstring text = std::to_wstring(Major) + L"." + std::to_wstring(Minor);
  if (Build >= 0) text += L"." + std::to_wstring(Build);
  if (Revision >= 0) text += L"." + std::to_wstring(Revision);
  return text;
}

std::optional<RuntimeVersion> RuntimeVersion::Parse(std::wstring_view text) {
  // Build and revision stay -1 unless a third or fourth component is read.
  int32_t components[4] = {0, 0, -1, -1};
  size_t count = 0;
  for (;;) {
    size_t dot = text.find(L'.');
    // This is tested before parsing, so a fifth component is rejected: for "1.2.3.4.5", count is
    // already 4 when "5" is reached.
    if (count == 4) return std::nullopt;
    std::wstring_view piece = text.substr(0, dot);
    // Only a "+" may lead a component; Text::ParseInt32 would also take a "-".
    if (piece.find(L'-') != std::wstring_view::npos) return std::nullopt;
    std::optional<int32_t> value = Text::ParseInt32(piece);
    if (!value) return std::nullopt;
    components[count++] = *value;
    if (dot == std::wstring_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // A lone "10" gives count 1 and is rejected.
  if (count < 2) return std::nullopt;
  return RuntimeVersion{components[0], components[1], components[2], components[3]};
}

CheckItem DesktopRuntimeRow(const std::vector<std::wstring> &names) {
  const std::wstring major = std::to_wstring(kRequiredMajor);
  const std::wstring prefix = major + L".";
  std::optional<RuntimeVersion> best;
  for (const std::wstring &name : names) {
    // The prefix includes the dot, so "100.0.1" is skipped while "10.0.1" is kept.
    if (!name.starts_with(prefix)) continue;
    // Text from the first "-" on is dropped, so "10.0.0-preview.1" parses as 10.0.0. Names that
    // fail to parse are ignored, and a version listed by both sources does no harm.
    std::optional<RuntimeVersion> version = RuntimeVersion::Parse(std::wstring_view(name).substr(0, name.find(L'-')));
    if (version && (!best || *version > *best)) best = version;
  }

  std::wstring title = L".NET " + major + L" 桌面執行環境";
  if (!best)
    return {title, Level::Warn,
            L"尚未安裝。管理工具需要微軟官方的 .NET " + major + L" Desktop Runtime（x64）" + kMinimum.ToString() +
                L" 以上，安裝時會引導至微軟官方網站下載。",
            Fix::DotnetDownload};
  // For example, a best of 10.0.13 gives this warning, while 10.0.14 falls through to Pass.
  if (*best < kMinimum)
    return {title, Level::Warn,
            L"已安裝 " + best->ToString() +
                L"，但版本過舊（含已公告的安全性漏洞），管理工具無法啟動。請從微軟官方網站更新到 " +
                kMinimum.ToString() + L" 以上。",
            Fix::DotnetDownload};
  return {title, Level::Pass, L"已安裝 " + best->ToString() + L"。", Fix::None};
}

CheckItem CheckDesktopRuntime() {
  std::vector<std::wstring> names;
  // The registry is read outside the try, so its failures reach the caller.
  AppendRegistryNames(names);
  try {
    AppendFolderNames(names);
  } catch (...) {
    // The folder is only a second source; whatever it could not give is simply missing.
  }
  return DesktopRuntimeRow(names);
}

DesktopRuntimePlatform &DesktopRuntimeSeam() { return g_platform; }

} // namespace Tarvelin::Probe
