#include "checks/desktop_runtime.h"
#include "checks/seam.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

using namespace Tarvelin;
using Tarvelin::Probe::RuntimeVersion;
using Tarvelin::Testing::RegistryFixture;

namespace {

const std::wstring kTitle = L".NET 10 桌面執行環境";
const std::wstring kRuntimeKey = RegistryFixture::LocalMachine(
    L"SOFTWARE\\dotnet\\Setup\\InstalledVersions\\x64\\sharedfx\\Microsoft.WindowsDesktop.App");
const std::wstring kMissingDetail =
    L"尚未安裝。管理工具需要微軟官方的 .NET 10 Desktop Runtime（x64）10.0.14 以上，安裝時會引導至微軟官方網站下載。";

CheckItem Missing() { return {kTitle, Level::Warn, kMissingDetail, Fix::DotnetDownload}; }

CheckItem TooOld(const std::wstring &version) {
  return {kTitle, Level::Warn,
          L"已安裝 " + version +
              L"，但版本過舊（含已公告的安全性漏洞），管理工具無法啟動。請從微軟官方網站更新到 10.0.14 以上。",
          Fix::DotnetDownload};
}

CheckItem Installed(const std::wstring &version) {
  return {kTitle, Level::Pass, L"已安裝 " + version + L"。", Fix::None};
}

// A scratch folder under the temporary folder, removed with everything in it. A folder of
// that name left by an earlier program is not ours to fill or delete: the next name is taken.
class TempFolder {
public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, base) == 0) throw std::runtime_error("no temporary folder");
    do {
      path_ = std::filesystem::path(base) /
              (L"tarvelin-runtime-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter_++));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path &Path() const { return path_; }
  std::filesystem::path RuntimeFolder() const {
    return path_ / L"dotnet" / L"shared" / L"Microsoft.WindowsDesktop.App";
  }
  void AddRuntime(const std::wstring &name) const { std::filesystem::create_directories(RuntimeFolder() / name); }

private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// The shell's folder lookup as the check sees it: each call records the folder asked for,
// then gets the set answer (a folder or a failure code) or, with none set, the shell's own.
struct FolderAnswer {
  HRESULT Result;
  std::wstring Folder;
};

struct FolderLookup {
  std::optional<FolderAnswer> Answer;
  std::vector<GUID> Asked;
  std::vector<std::wstring> Answered;
};

FolderLookup g_lookup;

HRESULT WINAPI LookUpFolder(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR *path) {
  g_lookup.Asked.push_back(id);
  HRESULT result = S_OK;
  if (!g_lookup.Answer) {
    result = SHGetKnownFolderPath(id, flags, token, path);
  } else if (FAILED(g_lookup.Answer->Result)) {
    *path = nullptr;
    result = g_lookup.Answer->Result;
  } else {
    const std::wstring &folder = g_lookup.Answer->Folder;
    *path = static_cast<PWSTR>(CoTaskMemAlloc((folder.size() + 1) * sizeof(wchar_t)));
    std::memcpy(*path, folder.c_str(), (folder.size() + 1) * sizeof(wchar_t));
  }
  if (SUCCEEDED(result)) g_lookup.Answered.push_back(*path);
  return result;
}

// Puts LookUpFolder in place, with this answer, for the lifetime of the object.
class ShellFolder {
public:
  explicit ShellFolder(std::optional<FolderAnswer> answer) : seam_(Probe::DesktopRuntimeSeam(), WithLookup()) {
    g_lookup = {std::move(answer), {}, {}};
  }

private:
  static Probe::DesktopRuntimePlatform WithLookup() {
    Probe::DesktopRuntimePlatform platform = Probe::DesktopRuntimeSeam();
    platform.KnownFolderPath = LookUpFolder;
    return platform;
  }

  ScopedSeam<Probe::DesktopRuntimePlatform> seam_;
};

// Both sources on scratch ground: a registry fixture and a Program Files folder of its own.
class RuntimeSources : public ::testing::Test {
protected:
  RegistryFixture registry;
  TempFolder programFiles;
  ShellFolder folder{FolderAnswer{S_OK, programFiles.Path().wstring()}};
};

// A listing of the runtime key's value names that stops with an error after the names
// read so far.
struct ListingFailure {
  size_t NamesRead;
  LSTATUS Status;
};

ListingFailure g_listingFailure;

std::vector<std::wstring> FailingValueNames(HKEY key, LSTATUS *status) {
  std::vector<std::wstring> names = ValueNames(key);
  names.resize(std::min(names.size(), g_listingFailure.NamesRead));
  *status = g_listingFailure.Status;
  return names;
}

} // namespace

TEST(RuntimeVersion, ParsesTwoToFourComponents) {
  const struct {
    const wchar_t *text;
    std::optional<std::wstring> printed; // nullopt: not a version
  } cases[] = {
      {L"10.0", L"10.0"},
      {L"10.0.14", L"10.0.14"},
      {L"10.0.14.0", L"10.0.14.0"},
      {L"010.00.014", L"10.0.14"},
      {L"+10.+0.+14", L"10.0.14"},
      {L"10. 0 . 14 ", L"10.0.14"},
      {L" 10 . 0 . 14 ", L"10.0.14"},
      {L"10.\t0\r\n", L"10.0"},
      {L"10.0.2147483647", L"10.0.2147483647"},
      {L"10.0.2147483648", std::nullopt},
      {L"10.0.99999999999", std::nullopt},
      {L"10", std::nullopt},
      {L"10.x", std::nullopt},
      {L"10.0.1.2.3", std::nullopt},
      {L"10..1", std::nullopt},
      {L"10.0.", std::nullopt},
      {L".10.0", std::nullopt},
      {L"", std::nullopt},
      {L"10.-1", std::nullopt},
      {L"10.-0", std::nullopt},
      {L"10.++0", std::nullopt},
      {L"10.0.1 4", std::nullopt},
      {L"10.0.\u3000"
       L"14",
       std::nullopt},                       // only ASCII white space may surround a component
      {L"10.0.\u0661\u0664", std::nullopt}, // Arabic-Indic digits are not decimal here
      {L"10.0.\uff11\uff14", std::nullopt}, // nor are full-width ones
      {L"10.0x10", std::nullopt},
  };
  for (const auto &c : cases) {
    std::optional<RuntimeVersion> version = RuntimeVersion::Parse(c.text);
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    ASSERT_EQ(version.has_value(), c.printed.has_value());
    if (version) {
      EXPECT_EQ(version->ToString(), *c.printed);
    }
  }
}

TEST(RuntimeVersion, AbsentComponentsOrderBelowPresentOnes) {
  // Each version is lower than the next one.
  const wchar_t *ascending[] = {L"10.0",      L"10.0.0", L"10.0.2", L"10.0.13.99", L"10.0.14", L"10.0.14.0",
                                L"10.0.14.1", L"10.1",   L"10.9",   L"10.10",      L"11.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    RuntimeVersion lower = *RuntimeVersion::Parse(ascending[i]);
    RuntimeVersion higher = *RuntimeVersion::Parse(ascending[i + 1]);
    EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(higher, lower) << ascending[i + 1] << " > " << ascending[i];
  }
  EXPECT_EQ(*RuntimeVersion::Parse(L"10.0.14"), *RuntimeVersion::Parse(L"+10.00.14"));
}

TEST(DesktopRuntimeRow, PicksTheHighestVersionOfRelease10) {
  const struct {
    const char *label;
    std::vector<std::wstring> names;
    CheckItem expected;
  } cases[] = {
      {"nothing found", {}, Missing()},
      {"only older releases", {L"8.0.20", L"9.0.9"}, Missing()},
      {"newer release only", {L"11.0.0"}, Missing()},
      {"version order, not text order", {L"10.0.14", L"10.0.2"}, Installed(L"10.0.14")},
      {"version order, not list order", {L"10.0.2", L"10.0.14", L"10.0.9"}, Installed(L"10.0.14")},
      {"too old", {L"10.0.2"}, TooOld(L"10.0.2")},
      {"pre-release cut at its dash", {L"10.0.14-rc.1.25451.107"}, Installed(L"10.0.14")},
      {"pre-release of an old build", {L"10.0.13-rc.1"}, TooOld(L"10.0.13")},
      {"cut at the first dash", {L"10.0.15-preview-2"}, Installed(L"10.0.15")},
      {"dash right after the build", {L"10.0.14-"}, Installed(L"10.0.14")},
      {"two components are too old", {L"10.0"}, TooOld(L"10.0")},
      {"four components pass", {L"10.0.14.0"}, Installed(L"10.0.14.0")},
      {"four components below the minimum", {L"10.0.13.9"}, TooOld(L"10.0.13.9")},
      {"a later minor passes", {L"10.1"}, Installed(L"10.1")},
      {"not a version", {L"10.x"}, Missing()},
      {"five components", {L"10.0.1.2.3"}, Missing()},
      {"blank before the major fails the prefix", {L" 10 . 0 . 14 "}, Missing()},
      {"blanks after the prefix are allowed", {L"10. 0 . 14 "}, Installed(L"10.0.14")},
      {"beyond 32 bits is dropped", {L"10.0.99999999999", L"10.0.13"}, TooOld(L"10.0.13")},
      {"100 is not release 10", {L"100.0.1"}, Missing()},
      {"prefix is case-sensitive text", {L"v10.0.14", L"10,0,14"}, Missing()},
      {"leading plus on the major fails the prefix", {L"+10.0.14"}, Missing()},
      {"duplicates change nothing", {L"10.0.20", L"10.0.20"}, Installed(L"10.0.20")},
      {"leading zeros are not printed", {L"10.00.0014"}, Installed(L"10.0.14")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Probe::DesktopRuntimeRow(c.names), c.expected);
  }
}

TEST_F(RuntimeSources, CombinesRegistryAndFolder) {
  registry.Scratch().SetText(kRuntimeKey, L"10.0.14", L"ignored");
  programFiles.AddRuntime(L"10.0.2");
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Installed(L"10.0.14"));
}

TEST_F(RuntimeSources, FolderSourceListsOnlyImmediateSubfolders) {
  programFiles.AddRuntime(L"10.0.3");
  programFiles.AddRuntime(L"10.0.3\\10.0.50"); // nested: not a runtime of its own
  std::ofstream(programFiles.RuntimeFolder() / L"10.0.60") << "a file, not a folder";
  EXPECT_EQ(Probe::CheckDesktopRuntime(), TooOld(L"10.0.3"));

  programFiles.AddRuntime(L"10.0.14-rc.1.25451.107");
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Installed(L"10.0.14"));
}

TEST_F(RuntimeSources, RegistryUsesValueNamesOnly) {
  // Data and type of the values do not matter; subkeys are not values.
  registry.Scratch().SetDword(kRuntimeKey, L"10.0.15", 0);
  registry.Scratch().SetRaw(kRuntimeKey, L"9.0.9", REG_BINARY, {1, 2, 3});
  registry.Scratch().CreateKey(kRuntimeKey + L"\\10.0.99");
  registry.Scratch().SetText(kRuntimeKey, L"", L"10.0.98"); // the default value has no name
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Installed(L"10.0.15"));
}

// The folder source is only a second source: a lookup that fails or a folder that cannot
// be read adds nothing and keeps the registry's names.
TEST(CheckDesktopRuntime, MissingOrBrokenFolderKeepsRegistryNames) {
  RegistryFixture registry;
  registry.Scratch().SetText(kRuntimeKey, L"10.0.20", L"");
  const FolderAnswer answers[] = {
      {E_FAIL, L""},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), L""},
      {S_OK, L"Q:\\no such drive"},
      {S_OK, L"C:\\windows\\system32\\kernel32.dll"},
      {S_OK, L""},
      {S_OK, L"\\\\?\\"},
  };
  for (const FolderAnswer &answer : answers) {
    SCOPED_TRACE(testing::Message() << std::hex << answer.Result << " \"" << answer.Folder << "\"");
    ShellFolder folder(answer);
    EXPECT_EQ(Probe::CheckDesktopRuntime(), Installed(L"10.0.20"));
    EXPECT_EQ(g_lookup.Asked.size(), 1u);
  }
}

// A failure while listing the registry's names is not the check's to hide: it leaves the
// check, whose guard then shows the fallback row, even when the folder has a runtime.
TEST_F(RuntimeSources, FailedRegistryListingLeavesTheCheck) {
  registry.Scratch().SetText(kRuntimeKey, L"10.0.20", L"");
  registry.Scratch().SetText(kRuntimeKey, L"10.0.21", L"");
  programFiles.AddRuntime(L"10.0.30");
  const ListingFailure failures[] = {
      {0, ERROR_KEY_DELETED},
      {1, ERROR_MORE_DATA},
      {2, ERROR_ACCESS_DENIED},
  };
  for (const ListingFailure &failure : failures) {
    SCOPED_TRACE(testing::Message() << failure.NamesRead << " names, then error " << failure.Status);
    g_listingFailure = failure;
    Probe::DesktopRuntimePlatform platform = Probe::DesktopRuntimeSeam();
    platform.ValueNames = FailingValueNames;
    ScopedSeam<Probe::DesktopRuntimePlatform> listing(Probe::DesktopRuntimeSeam(), platform);
    EXPECT_THROW(Probe::CheckDesktopRuntime(), std::exception);
  }
  // The same names listed without an error.
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Installed(L"10.0.30"));
}

TEST_F(RuntimeSources, SameVersionInBothSourcesCountsOnce) {
  registry.Scratch().SetText(kRuntimeKey, L"10.0.7", L"");
  programFiles.AddRuntime(L"10.0.7");
  EXPECT_EQ(Probe::CheckDesktopRuntime(), TooOld(L"10.0.7"));
}

TEST_F(RuntimeSources, NothingAnywhere) {
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Missing());
  programFiles.AddRuntime(L""); // the runtime folder exists but is empty
  EXPECT_EQ(Probe::CheckDesktopRuntime(), Missing());
}

// The folder source asks the shell for the 64-bit Program Files folder, once, and gets the
// real one. Only the lookup is watched: what that folder holds belongs to the machine, and
// reading runtime folders is covered on scratch folders above.
TEST(CheckDesktopRuntime, LooksUpTheRealProgramFilesFolder) {
  RegistryFixture registry;
  wchar_t programFiles[MAX_PATH + 1] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH + 1), 0u);

  ShellFolder shell(std::nullopt);
  Probe::CheckDesktopRuntime();
  ASSERT_EQ(g_lookup.Asked.size(), 1u);
  EXPECT_TRUE(g_lookup.Asked[0] == FOLDERID_ProgramFiles);
  EXPECT_EQ(g_lookup.Answered, std::vector<std::wstring>{programFiles});
}
