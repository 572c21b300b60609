// Runs in a time zone away from UTC (see tests/CMakeLists.txt), where the local time that a
// report is stamped with and the UTC time of the same moment differ by hours.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "app/report_screen.h"
#include "checks/report.h"

namespace Tarvelin {
namespace {

ULONGLONG Ticks(const SYSTEMTIME &time) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// Local time minus UTC in whole minutes, read off the clock itself.
long LocalMinusUtcMinutes() {
  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  const long long difference = static_cast<long long>(Ticks(local)) - static_cast<long long>(Ticks(utc));
  constexpr long long TicksPerMinute = 60LL * 10'000'000LL;
  // Rounded: the two readings are a moment apart.
  return static_cast<long>((difference + (difference >= 0 ? 1 : -1) * TicksPerMinute / 2) / TicksPerMinute);
}

LocalDateTime FromSystemTime(const SYSTEMTIME &t) { return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}; }

// Orders the way time runs.
std::tuple<int, int, int, int, int, int> Ordered(const LocalDateTime &t) {
  return {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

// Line `index` (from 0) of a text whose lines end in CR LF.
std::wstring Line(const std::wstring &text, int index) {
  size_t start = 0;
  for (int i = 0; i < index && start != std::wstring::npos; ++i) {
    start = text.find(L"\r\n", start);
    if (start != std::wstring::npos) start += 2;
  }
  if (start == std::wstring::npos) return {};
  return text.substr(start, text.find(L"\r\n", start) - start);
}

class CheckTime : public ::testing::Test {
protected:
  void SetUp() override {
    // Where local time is UTC nothing here could tell the two apart: fail rather than pass.
    const char *zone = std::getenv("TZ");
    ASSERT_GE(std::labs(LocalMinusUtcMinutes()), 60)
        << "local time is UTC here (TZ=" << (zone ? zone : "unset") << "); run this test in another time zone";
    GetLocalTime(&before_);
  }

  // The local clock just before and just after the report's time is taken.
  SYSTEMTIME before_{}, after_{};
};

TEST_F(CheckTime, NowIsTheLocalTime) {
  const LocalDateTime now = LocalDateTime::Now();
  GetLocalTime(&after_);
  EXPECT_LE(Ordered(FromSystemTime(before_)), Ordered(now));
  EXPECT_LE(Ordered(now), Ordered(FromSystemTime(after_)));
}

TEST_F(CheckTime, TheExportAndTheFooterShowTheLocalMinuteOfTheReport) {
  const Report report;
  GetLocalTime(&after_);
  // A minute may turn between the two readings; either minute is right.
  const std::wstring first = FormatMinute(FromSystemTime(before_));
  const std::wstring last = FormatMinute(FromSystemTime(after_));
  SCOPED_TRACE(testing::Message() << "local minute " << testing::PrintToString(first) << " or "
                                  << testing::PrintToString(last));

  const std::wstring line = Line(report.ToPlainText(), 1);
  const std::wstring version = L"\u3000版本：" + std::wstring(AppVersion);
  EXPECT_TRUE(line == L"檢測時間：" + first + version || line == L"檢測時間：" + last + version)
      << testing::PrintToString(line);

  const std::wstring footer = MainWindow::FooterText(&report, std::nullopt);
  const std::wstring footerStart = L"版本 " + std::wstring(AppVersion) + L"\u3000檢測時間 ";
  EXPECT_TRUE(footer == footerStart + first || footer == footerStart + last) << testing::PrintToString(footer);
}

} // namespace
} // namespace Tarvelin
