#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvelin {

// Outcome of one row; only Warn and Fail weigh in the verdict.
enum class Level : int32_t { Pass = 0, Info = 1, Warn = 2, Fail = 3 };

// The remedy a row offers; the window gives each value its button and action.
enum class Fix : int32_t {
  None = 0,
  Firmware = 1,
  WindowsFeatures = 2,
  WindowsUpdate = 3,
  DotnetDownload = 4,
  PowerOptions = 5,
  CoreIsolation = 6,
  AppsSettings = 7,
};

// One report row. Detail lines are separated by a bare line feed.
struct CheckItem {
  std::wstring Title;
  Tarvelin::Level Level = Level::Pass;
  std::wstring Detail;
  Tarvelin::Fix Fix = Fix::None;

  bool operator==(const CheckItem &) const = default;
};

// Local wall-clock time, kept as plain fields so formatting never involves a locale.
struct LocalDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;

  static LocalDateTime Now();
  bool operator==(const LocalDateTime &) const = default;
};

// "yyyy-MM-dd HH:mm", zero-padded, whatever the regional settings.
std::wstring FormatMinute(const LocalDateTime &time);

inline constexpr wchar_t AppVersion[] = L"1.0.0";

// The result of one detection run. Built on the probe thread, then only read.
class Report {
public:
  std::vector<CheckItem> Items;
  bool EstimateAvailable = false;
  int32_t EstimatedVmCount = 0;
  LocalDateTime CheckTime = LocalDateTime::Now();

  Level WorstLevel() const;
  std::wstring VerdictText() const;
  std::wstring EstimateText() const;
  std::wstring ToPlainText() const;
};

} // namespace Tarvelin
