/*
 * Tests CheckItem equality and the Report summary built from a list of items. A new Report starts
 * empty and carries the local time of its construction. WorstLevel and VerdictText summarise the
 * items, and EstimateText and ToPlainText combine that summary with the estimate fields.
 * MakeReport fixes CheckTime so the plain text can be compared character for character.
 */
#include "checks/report.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tuple>

using namespace Tarvelin;

namespace {

// By default there is no estimate, so most cases show the estimate-free text. The fixed CheckTime
// keeps the header line predictable.
Report MakeReport(std::vector<CheckItem> items, bool estimate = false, int count = 0) {
  Report report;
  report.Items = std::move(items);
  report.EstimateAvailable = estimate;
  report.EstimatedVmCount = count;
  report.CheckTime = {2027, 3, 1, 9, 5, 42};
  return report;
}

// Only the level varies; title, detail and fix are the same in every row.
CheckItem Row(Level level) { return {L"t", level, L"d", Fix::None}; }

} // namespace

// Changing any one member breaks equality, even a trailing space in the title or "\n" turned into
// "\r\n".
TEST(CheckItem, EqualityComparesAllFourMembers) {
  CheckItem a{L"標題", Level::Warn, L"a\nb", Fix::DotnetDownload};
  EXPECT_EQ(a, (CheckItem{L"標題", Level::Warn, L"a\nb", Fix::DotnetDownload}));
  EXPECT_NE(a, (CheckItem{L"標題 ", Level::Warn, L"a\nb", Fix::DotnetDownload}));
  EXPECT_NE(a, (CheckItem{L"標題", Level::Fail, L"a\nb", Fix::DotnetDownload}));
  EXPECT_NE(a, (CheckItem{L"標題", Level::Warn, L"a\r\nb", Fix::DotnetDownload}));
  EXPECT_NE(a, (CheckItem{L"標題", Level::Warn, L"a\nb", Fix::None}));
}

namespace {

// A local time as a tuple that orders the way time runs (day of the month, not of the week).
std::tuple<int, int, int, int, int, int> Ordered(const SYSTEMTIME &t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// The same field order for the report's LocalDateTime, so the two kinds of time compare directly
// as tuples.
std::tuple<int, int, int, int, int, int> Ordered(const LocalDateTime &t) {
  return {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

} // namespace

TEST(Report, NewReportIsEmptyAndStampedNow) {
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  Report report;
  GetLocalTime(&after);
  EXPECT_TRUE(report.Items.empty());
  EXPECT_FALSE(report.EstimateAvailable);
  EXPECT_EQ(report.EstimatedVmCount, 0);
  // Stamped with the system's local time of its making, whatever moment passes meanwhile.
  EXPECT_LE(Ordered(before), Ordered(report.CheckTime));
  EXPECT_LE(Ordered(report.CheckTime), Ordered(after));
}

struct WorstCase {
  std::vector<Level> levels;
  Level worst;
  const wchar_t *verdict;
};

// Info never counts toward the worst level, so empty and info-only lists give Pass. Fail outranks
// Warn, and Warn outranks Pass, whatever their order in the list.
TEST(Report, WorstLevelAndVerdict) {
  const WorstCase cases[] = {
      {{}, Level::Pass, L"這台電腦完全符合使用條件"},
      {{Level::Info, Level::Info}, Level::Pass, L"這台電腦完全符合使用條件"},
      {{Level::Pass, Level::Warn, Level::Info}, Level::Warn, L"可以使用，但有幾個項目建議先處理"},
      {{Level::Fail, Level::Warn}, Level::Fail, L"這台電腦目前不符合使用條件"},
      {{Level::Warn, Level::Fail, Level::Pass}, Level::Fail, L"這台電腦目前不符合使用條件"},
  };
  for (const WorstCase &c : cases) {
    std::vector<CheckItem> rows;
    for (Level level : c.levels)
      rows.push_back(Row(level));
    Report report = MakeReport(rows);
    EXPECT_EQ(report.WorstLevel(), c.worst);
    EXPECT_EQ(report.VerdictText(), c.verdict);
  }
}

// The VM count is quoted only when an estimate is available, the count is positive and nothing
// fails. A failing item switches to the fix-and-retry sentence. Zero, negative or unavailable
// counts fall back to the refer line.
TEST(Report, EstimateText) {
  const std::wstring refer = L"請參考下方各項目說明。";
  EXPECT_EQ(MakeReport({}).EstimateText(), refer);
  EXPECT_EQ(MakeReport({}, true, 0).EstimateText(), refer);
  EXPECT_EQ(MakeReport({}, true, -1).EstimateText(), refer);
  EXPECT_EQ(MakeReport({}, false, 5).EstimateText(), refer);
  EXPECT_EQ(MakeReport({Row(Level::Fail)}, true, 3).EstimateText(),
            L"請依下方紅色項目的說明處理後，再按「重新檢測」。");
  EXPECT_EQ(MakeReport({Row(Level::Warn)}, true, 12).EstimateText(),
            L"預估約可同時執行 12 台虛擬機（以每台 2 核心、約 3 GB 記憶體、1 GB "
            L"顯示記憶體估算，實際依使用的程式負載而定）。");
}

// Header, time-and-version line, verdict, then a blank line; every line ends in "\r\n".
TEST(Report, PlainTextOfEmptyReport) {
  EXPECT_EQ(MakeReport({}).ToPlainText(), L"Corvane 電腦環境檢測結果\r\n"
                                          L"檢測時間：2027-03-01 09:05\u3000版本：1.0.0\r\n"
                                          L"總結：這台電腦完全符合使用條件\r\n"
                                          L"\r\n");
}

// Each item prints a bracketed level tag plus the title, then the detail indented by four spaces.
// A "\n" inside the detail stays "\n" and indents the following line; only the line ends are
// "\r\n".
TEST(Report, PlainTextOfTwoRowsIsExact) {
  Report report = MakeReport({{L"Windows 版本", Level::Pass, L"Windows 11 專業版 23H2（組建 22000）", Fix::None},
                              {L"Hyper-V 功能", Level::Warn, L"第一行\n第二行", Fix::WindowsFeatures}},
                             true, 4);
  std::wstring expected = L"Corvane 電腦環境檢測結果\r\n"
                          L"檢測時間：2027-03-01 09:05\u3000版本：1.0.0\r\n"
                          L"總結：可以使用，但有幾個項目建議先處理\r\n"
                          L"預估可同時執行：約 4 台\r\n"
                          L"\r\n"
                          L"[通過] Windows 版本\r\n"
                          L"    Windows 11 專業版 23H2（組建 22000）\r\n"
                          L"[注意] Hyper-V 功能\r\n"
                          L"    第一行\n    第二行\r\n";
  EXPECT_EQ(report.ToPlainText(), expected);
}

TEST(Report, PlainTextTagsAndDetailEdges) {
  // A trailing "\n" leaves an indented empty last line, and an empty detail gives a line of four
  // spaces. The out-of-range level 7 is tagged like Fail.
  Report report = MakeReport({{L"a", Level::Info, L"x\n", Fix::None},
                              {L"b", Level::Fail, L"", Fix::None},
                              {L"c", static_cast<Level>(7), L"\n\ny", Fix::None}},
                             true, 3);
  std::wstring text = report.ToPlainText();
  // Fail: no estimate line even with an estimate of 3.
  EXPECT_EQ(text.find(L"預估可同時執行"), std::wstring::npos);
  EXPECT_NE(text.find(L"\r\n\r\n[資訊] a\r\n    x\n    \r\n[未通過] b\r\n    \r\n[未通過] c\r\n    \n    \n    y\r\n"),
            std::wstring::npos)
      << std::string(text.begin(), text.end());
}

// The estimate line needs both EstimateAvailable and a count above zero; it sits right after the
// verdict line.
TEST(Report, PlainTextEstimateLineNeedsPositiveCount) {
  EXPECT_EQ(MakeReport({}, true, 0).ToPlainText().find(L"預估"), std::wstring::npos);
  EXPECT_EQ(MakeReport({}, false, 2).ToPlainText().find(L"預估"), std::wstring::npos);
  EXPECT_NE(MakeReport({}, true, 64)
                .ToPlainText()
                .find(L"總結：這台電腦完全符合使用條件\r\n預估可同時執行：約 64 台\r\n\r\n"),
            std::wstring::npos);
}

// Month, day, hour and minute are padded to two digits and the year to four (987 prints with a
// leading zero); seconds are dropped.
TEST(Report, TimeIsZeroPaddedWithoutSeconds) {
  Report report = MakeReport({});
  report.CheckTime = {2026, 12, 31, 23, 59, 59};
  EXPECT_NE(report.ToPlainText().find(L"\r\n檢測時間：2026-12-31 23:59\u3000版本：1.0.0\r\n"), std::wstring::npos);
  report.CheckTime = {987, 1, 2, 0, 0, 0};
  EXPECT_NE(report.ToPlainText().find(L"檢測時間：0987-01-02 00:00\u3000"), std::wstring::npos);
}
