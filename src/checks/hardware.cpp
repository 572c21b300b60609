#include "checks/hardware.h"

#include "checks/registry.h"
#include "checks/text.h"
#include "platform/job_objects.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Tarvelin::Probe {

namespace {

HardwarePlatform g_platform{GetLogicalProcessorInformationEx,
                            GlobalMemoryStatusEx,
                            GetLogicalDrives,
                            GetDriveTypeW,
                            GetFileAttributesExW,
                            GetDiskFreeSpaceExW,
                            QueryInformationJobObject};

constexpr int64_t kGiB = 1073741824;
constexpr int64_t kMiB = 1048576;

// `value` (not negative) rounded half away from zero to at most `decimals` digits after
// the point, starting from its decimal form at 15 significant digits; a fraction that
// rounds to zeros is left out with its point.
std::wstring FormatFixed(double value, int decimals) {
  char buffer[32];
  std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  // "d.ddddddddddddddde±x": the digits are 0.d1d2...d15 × 10^(exponent + 1).
  std::string digits(1, buffer[0]);
  digits.append(buffer + 2, buffer + 16);
  int exponent = 0;
  std::from_chars(buffer + 17 + (buffer[17] == '+'), written.ptr, exponent);
  int integerDigits = exponent + 1;

  int keep = integerDigits + decimals;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
      int i = keep - 1;
      for (; i >= 0 && digits[i] == '9'; --i)
        digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++integerDigits;
      }
    }
  }

  auto digitAt = [&](int position) { // position 0 is the first integer digit
    return position >= 0 && position < static_cast<int>(digits.size()) ? digits[position] : '0';
  };
  std::wstring text;
  for (int i = 0; i < integerDigits; ++i)
    text += static_cast<wchar_t>(digitAt(i));
  if (text.empty()) text = L"0";
  std::wstring fraction;
  for (int i = 0; i < decimals; ++i)
    fraction += static_cast<wchar_t>(digitAt(integerDigits + i));
  while (!fraction.empty() && fraction.back() == L'0')
    fraction.pop_back();
  if (!fraction.empty()) text += L"." + fraction;
  return text;
}

std::wstring FormatQuotient(double quotient, int decimals) {
  std::wstring text = FormatFixed(quotient < 0 ? -quotient : quotient, decimals);
  return quotient < 0 && text != L"0" ? L"-" + text : text;
}

// The thread's error mode with critical-error boxes suppressed, restored on leaving.
class CriticalErrorsSuppressed {
public:
  CriticalErrorsSuppressed() { set_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &saved_) != FALSE; }
  ~CriticalErrorsSuppressed() {
    if (set_) SetThreadErrorMode(saved_, nullptr);
  }
  CriticalErrorsSuppressed(const CriticalErrorsSuppressed &) = delete;
  CriticalErrorsSuppressed &operator=(const CriticalErrorsSuppressed &) = delete;

private:
  DWORD saved_ = 0;
  bool set_ = false;
};

// Free bytes available to the caller on a fixed, ready drive; nullopt for any other drive
// or when a reading fails.
std::optional<int64_t> FixedDriveFreeBytes(const wchar_t *root) {
  if (g_platform.DriveType(root) != DRIVE_FIXED) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!g_platform.FileAttributes(root, GetFileExInfoStandard, &attributes) ||
      !(attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  ULARGE_INTEGER available{};
  BOOL read;
  {
    CriticalErrorsSuppressed quiet;
    read = g_platform.FreeSpace(root, &available, nullptr, nullptr);
  }
  if (!read) return std::nullopt;
  return static_cast<int64_t>(available.QuadPart);
}

uint32_t JobCpuRateCap() {
  Platform::JobCpuRateControl rate{};
  // A null handle asks about the job of this process; outside a job the call fails.
  if (!g_platform.JobInformation(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr)) return 0;
  // A hard cap and the maximum of a minimum and maximum rate are both ceilings the job's
  // threads cannot pass; a weight only shares the machine with other jobs.
  const DWORD flags = rate.ControlFlags;
  if (!(flags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) || (flags & JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED)) return 0;
  if (flags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) return rate.CpuRate;
  if (flags & Platform::kJobCpuRateControlMinMaxRate) return rate.MinMax.MaxRate;
  return 0;
}

} // namespace

HardwarePlatform &HardwareSeam() { return g_platform; }

AffinityFacts ReadAffinityFacts() {
  AffinityFacts facts;
  HANDLE process = GetCurrentProcess();
  DWORD_PTR processMask = 0, systemMask = 0;
  if (GetProcessAffinityMask(process, &processMask, &systemMask)) {
    facts.ProcessMask = processMask;
    facts.SystemMask = systemMask;
  }
  USHORT groupCount = 0;
  GetProcessGroupAffinity(process, &groupCount, nullptr);
  std::vector<USHORT> groups(groupCount);
  if (groupCount > 0 && GetProcessGroupAffinity(process, &groupCount, groups.data())) {
    groups.resize(groupCount);
    for (USHORT group : groups)
      facts.GroupProcessors += static_cast<int32_t>(GetActiveProcessorCount(group));
  }
  facts.TotalProcessors = static_cast<int32_t>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  facts.CpuRateCap = JobCpuRateCap();
  return facts;
}

int32_t AvailableLogicalProcessors(const AffinityFacts &facts) {
  int64_t count;
  if (facts.ProcessMask != 0 && facts.ProcessMask != facts.SystemMask)
    count = std::popcount(facts.ProcessMask); // narrowed within its one group
  else if (facts.GroupProcessors > 0)
    count = facts.GroupProcessors; // every processor of the groups it runs in
  else if (facts.ProcessMask != 0)
    count = std::popcount(facts.ProcessMask);
  else
    count = facts.TotalProcessors;
  if (facts.CpuRateCap > 0 && facts.TotalProcessors > 0) {
    // The cap is a share of the whole machine's cycles: that many processors' worth, rounded up.
    int64_t capped = (static_cast<int64_t>(facts.CpuRateCap) * facts.TotalProcessors + 9999) / 10000;
    count = std::min(count, capped);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(count, 1, INT32_MAX));
}

int32_t CountPhysicalCores() {
  DWORD length = 0;
  g_platform.ProcessorRecords(RelationProcessorCore, nullptr, &length);
  if (length == 0) return 0;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[length]);
  DWORD returned = length;
  if (!g_platform.ProcessorRecords(RelationProcessorCore,
                                   reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.get()), &returned))
    return 0;
  // Every record starts with its relation and its size in bytes (32 bits each). A record
  // of size 0 ends the walk; a record whose header was written counts by its relation, and
  // if its size runs past what was written the walk ends after it (the offset never wraps).
  const DWORD end = std::min(returned, length);
  int32_t cores = 0;
  for (DWORD offset = 0; offset < end;) {
    if (end - offset < 2 * sizeof(DWORD)) break;
    DWORD relation, size;
    std::memcpy(&relation, buffer.get() + offset, sizeof relation);
    std::memcpy(&size, buffer.get() + offset + sizeof relation, sizeof size);
    if (size == 0) break;
    if (relation == RelationProcessorCore) ++cores;
    if (size > end - offset) break;
    offset += size;
  }
  return cores;
}

CpuInfo ReadCpu() {
  CpuInfo cpu;
  RegKey key = OpenLocalMachineKey(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
  if (key) cpu.Name = Text::Trim(ReadText(key.Get(), L"ProcessorNameString").value_or(L""));
  cpu.LogicalProcessors = AvailableLogicalProcessors(ReadAffinityFacts());
  cpu.Cores = CountPhysicalCores();
  return cpu;
}

CheckItem CheckProcessor(const CpuInfo &cpu) {
  std::wstring text = (cpu.Name.empty() ? L"處理器" : cpu.Name) + L"\u3000";
  if (cpu.Cores > 0) text += std::to_wstring(cpu.Cores) + L" 核心 / ";
  text += std::to_wstring(cpu.LogicalProcessors) + L" 執行緒";

  const wchar_t *title = L"處理器";
  if (cpu.LogicalProcessors >= 8) return {title, Level::Pass, text, Fix::None};
  if (cpu.LogicalProcessors >= 4)
    return {title, Level::Warn, text + L"\n可使用，但能同時執行的虛擬機數量有限。", Fix::None};
  return {title, Level::Fail, text + L"\n至少需要 4 執行緒。", Fix::None};
}

int64_t ReadTotalMemory() {
  MEMORYSTATUSEX status{};
  static_assert(sizeof status == 64);
  status.dwLength = sizeof status;
  if (!g_platform.MemoryStatus(&status)) return 0;
  return static_cast<int64_t>(status.ullTotalPhys);
}

CheckItem CheckMemory(int64_t totalBytes) {
  std::wstring text = L"共 " + FormatBytes(totalBytes);
  const wchar_t *title = L"記憶體";
  if (totalBytes >= 15 * kGiB) return {title, Level::Pass, text, Fix::None};
  if (totalBytes >= 7 * kGiB)
    return {title, Level::Warn, text + L"\n可使用，建議 16 GB 以上以同時執行多台虛擬機。", Fix::None};
  return {title, Level::Fail, text + L"\n至少需要 8 GB。", Fix::None};
}

std::vector<DriveSpace> ReadFixedDrives() {
  DWORD present = g_platform.LogicalDrives();
  if (present == 0) throw std::runtime_error("the drive list cannot be read");
  std::vector<DriveSpace> drives;
  for (int letter = 0; letter < 26; ++letter) {
    if (!(present & (1u << letter))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    if (std::optional<int64_t> free = FixedDriveFreeBytes(root)) {
      drives.push_back({std::wstring(root, 2), *free}); // the root without its backslash
    }
  }
  return drives;
}

CheckItem JudgeDisk(const std::vector<DriveSpace> &drives) {
  const wchar_t *title = L"硬碟空間";
  if (drives.empty()) return {title, Level::Warn, L"無法讀取硬碟資訊。", Fix::None};

  const DriveSpace *best = &drives.front();
  std::wstring summary;
  for (size_t i = 0; i < drives.size(); ++i) {
    if (drives[i].FreeBytes > best->FreeBytes) best = &drives[i];
    if (i > 0) summary += L"\u3000";
    summary += drives[i].Drive + L" 可用 " + FormatBytes(drives[i].FreeBytes);
  }
  if (best->FreeBytes >= 120 * kGiB)
    return {title, Level::Pass, summary + L"\n建議把虛擬機放在 " + best->Drive + L"。", Fix::None};
  if (best->FreeBytes >= 60 * kGiB)
    return {title, Level::Warn,
            summary + L"\n可使用，建議至少保留 120 GB 可用空間（每多一台虛擬機約再需要 10–40 GB）。", Fix::None};
  return {title, Level::Fail, summary + L"\n可用空間不足，至少需要 60 GB。", Fix::None};
}

CheckItem CheckDisk() { return JudgeDisk(ReadFixedDrives()); }

std::wstring FormatBytes(int64_t bytes) {
  if (bytes >= kGiB) return FormatQuotient(static_cast<double>(bytes) / static_cast<double>(kGiB), 1) + L" GB";
  return FormatQuotient(static_cast<double>(bytes) / static_cast<double>(kMiB), 0) + L" MB";
}

VmEstimate EstimateConcurrentVms(int32_t logicalProcessors, int64_t totalMemoryBytes,
                                 const std::vector<Gpu> &adapters) {
  if (logicalProcessors <= 0 || totalMemoryBytes <= 0) return {false, 0};
  // 4 GiB stay with the host; each machine takes 3 GiB.
  int64_t count = (totalMemoryBytes - 4 * kGiB) / (3 * kGiB);
  int64_t largestVram = 0;
  for (const Gpu &adapter : adapters)
    largestVram = std::max(largestVram, adapter.VramBytes);
  if (largestVram > 0) {
    // One machine per GiB of 80 % of the largest adapter's memory.
    int64_t vramBound = static_cast<int64_t>(static_cast<double>(largestVram) * 0.8 * 0x1p-30);
    count = std::min(count, vramBound);
  }
  count = std::min<int64_t>(count, logicalProcessors);
  return {true, static_cast<int32_t>(std::clamp<int64_t>(count, 0, 64))};
}

} // namespace Tarvelin::Probe
