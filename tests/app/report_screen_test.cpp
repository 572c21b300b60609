#include "app/report_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "screen_window.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::ScreenWindow;

constexpr wchar_t Description[] =
    L"檢查這台電腦能否執行 Hyper-V 顯示卡分割（GPU-P）多開虛擬機。檢測只在本機進行，不連網、不上傳任何資料。";

TEST(CardHeight, NeverBelowEighty) {
  struct Case {
    float title, subtitle, height;
  } cases[] = {{0, 0, 80}, {20, 17, 80}, {20, 18, 80}, {21, 20, 83}, {40, 60, 142}};
  for (const Case &c : cases)
    EXPECT_FLOAT_EQ(CardHeight(c.title, c.subtitle), c.height) << c.title << " " << c.subtitle;
}

TEST(ThumbFor, SpansTheViewInProportion) {
  struct Case {
    float top, bottom, content, scroll, thumbTop, thumbBottom;
  } cases[] = {
      {100, 500, 400, 0, 0, 0},       // content exactly fills the view: no scrollbar
      {100, 500, 0, 0, 0, 0},         // nothing to show
      {100, 500, 800, 0, 100, 300},   // half the content visible: half-height thumb at the top
      {100, 500, 800, 400, 300, 500}, // at the largest offset the thumb ends at the bottom
      {100, 500, 800, 200, 200, 400}, // halfway
      {100, 500, 40000, 0, 100, 130}, // very long content: the thumb stays 30 high
      {100, 500, 40000, 39600, 470, 500},
  };
  for (const Case &c : cases) {
    ThumbSpan thumb = ThumbFor(c.top, c.bottom, c.content, c.scroll);
    EXPECT_FLOAT_EQ(thumb.Top, c.thumbTop) << c.content << " @" << c.scroll;
    EXPECT_FLOAT_EQ(thumb.Bottom, c.thumbBottom) << c.content << " @" << c.scroll;
  }
}

TEST(FooterText, NoticeElseVersionAndCheckTime) {
  Report report;
  report.CheckTime = {2026, 3, 1, 14, 5, 59};
  Report early;
  early.CheckTime = {987, 1, 2, 3, 4, 5};
  EXPECT_EQ(FooterText(nullptr, std::nullopt), L"版本 1.0.0");
  EXPECT_EQ(FooterText(&report, std::nullopt), L"版本 1.0.0\u3000檢測時間 2026-03-01 14:05");
  EXPECT_EQ(FooterText(&early, std::nullopt), L"版本 1.0.0\u3000檢測時間 0987-01-02 03:04");
  EXPECT_EQ(FooterText(&report, L"已複製"), L"已複製");
  EXPECT_EQ(FooterText(nullptr, L"無法存取"), L"無法存取");
}

CheckItem Row(int i, Level level, Fix fix = Fix::None, int detailLines = 1) {
  std::wstring detail = L"說明第 1 行";
  for (int line = 2; line <= detailLines; ++line)
    detail += L"\n說明第 " + std::to_wstring(line) + L" 行";
  return {L"檢測項目 " + std::to_wstring(i), level, detail, fix};
}

std::shared_ptr<const Report> MakeReport(std::vector<CheckItem> items) {
  auto report = std::make_shared<Report>();
  report->Items = std::move(items);
  report->EstimateAvailable = true;
  report->EstimatedVmCount = 3;
  return report;
}

// The screen measured independently: card and list positions and every row's height.
struct Measured {
  float listTop = 0;
  std::vector<float> rowHeights;
  float content = 0;
};

Measured Measure(Tarvelin::Gfx &gfx, const Report *report, float W) {
  Measured m;
  const float hD = gfx.MeasureText(Description, 1, W - 64).Height;
  std::wstring title = L"正在檢測，請稍候…", subtitle = L"通常只需幾秒鐘。";
  if (report) title = report->VerdictText(), subtitle = report->EstimateText();
  const float card =
      std::max(80.0f, 42 + gfx.MeasureText(title, 2, W - 148).Height + gfx.MeasureText(subtitle, 1, W - 148).Height);
  m.listTop = 66 + hD + 18 + card + 18;
  if (!report) return m;
  for (const CheckItem &item : report->Items) {
    float tw = W - 134;
    if (item.Fix != Fix::None) tw -= gfx.MeasureLabelWidth(FixButton(item.Fix).Label) + 58 + 16;
    const float h = 28 + gfx.MeasureText(item.Title, 2, tw).Height + 4 + gfx.MeasureText(item.Detail, 1, tw).Height;
    m.rowHeights.push_back(h);
    m.content += h + 8;
  }
  return m;
}

void ExpectFooterButtons(float W, size_t first, Tarvelin::Gfx &gfx) {
  ASSERT_EQ(Buttons.size(), first + 2);
  const Button &recheck = Buttons[first], &copy = Buttons[first + 1];
  EXPECT_EQ(recheck.Action, Action::Recheck);
  EXPECT_EQ(recheck.Label, L"重新檢測");
  EXPECT_TRUE(recheck.Primary);
  EXPECT_EQ(copy.Action, Action::Copy);
  EXPECT_EQ(copy.Label, L"複製結果");
  EXPECT_FALSE(copy.Primary);
  EXPECT_FLOAT_EQ(recheck.R, W - 32);
  EXPECT_FLOAT_EQ(recheck.R - recheck.L, gfx.MeasureLabelWidth(L"重新檢測") + 58);
  EXPECT_FLOAT_EQ(copy.R, recheck.L - 10);
  EXPECT_FLOAT_EQ(copy.R - copy.L, gfx.MeasureLabelWidth(L"複製結果") + 58);
  for (const Button *b : {&recheck, &copy}) {
    EXPECT_FLOAT_EQ(b->T, ListBottom + 20);
    EXPECT_FLOAT_EQ(b->B, ListBottom + 56);
    EXPECT_FALSE(b->InList);
  }
}

TEST(Draw, RunningCardHasNoRowsAndNoButtons) {
  // Busy hides even a finished report; no report at all looks the same.
  for (bool busy : {true, false}) {
    ScreenWindow window(880, 704);
    if (busy) {
      StoreCurrentReport(MakeReport({Row(1, Level::Fail, Fix::Firmware)}));
      Busy.store(true);
    }
    Focus = 4; // beyond the empty list: kept while no report is shown
    Hover = 2;
    window.Paint();
    Measured m = Measure(window.Gfx(), nullptr, 880);
    EXPECT_NEAR(ListTop, m.listTop, 0.01f);
    EXPECT_FLOAT_EQ(ListBottom, 704 - 76);
    EXPECT_EQ(ContentHeight, 0);
    EXPECT_EQ(ThumbTop, 0);
    EXPECT_EQ(ThumbBottom, 0);
    EXPECT_TRUE(Buttons.empty());
    EXPECT_EQ(Focus, 4);
    EXPECT_EQ(Hover, 2);
  }
}

TEST(Draw, RowsWithoutRemediesFitWithoutScrollbar) {
  ScreenWindow window(880, 1020);
  std::vector<CheckItem> rows;
  for (int i = 0; i < 9; ++i)
    rows.push_back(Row(i, i % 2 ? Level::Pass : Level::Info));
  auto report = MakeReport(rows);
  StoreCurrentReport(report);
  Focus = 2; // one past the two footer buttons: dropped
  Hover = 1; // still a button: kept, though it may now name another one
  window.Paint();

  Measured m = Measure(window.Gfx(), report.get(), 880);
  EXPECT_NEAR(ListTop, m.listTop, 0.01f);
  EXPECT_FLOAT_EQ(ListBottom, 1020 - 76);
  EXPECT_NEAR(ContentHeight, m.content, 0.01f);
  ASSERT_LT(ContentHeight, ListBottom - ListTop) << "the case needs rows that fit";
  EXPECT_EQ(ThumbTop, 0);
  EXPECT_EQ(ThumbBottom, 0);
  ExpectFooterButtons(880, 0, window.Gfx());
  EXPECT_EQ(Focus, -1);
  EXPECT_EQ(Hover, 1);
}

// 14 rows, several with remedies, in a window too short for them.
struct ScrollingScreen {
  std::shared_ptr<const Report> report;
  std::vector<size_t> rowsWithButtons;

  ScrollingScreen() {
    const Fix fixes[] = {Fix::None,          Fix::Firmware, Fix::None,          Fix::WindowsFeatures, Fix::None,
                         Fix::WindowsUpdate, Fix::None,     Fix::None,          Fix::DotnetDownload,  Fix::None,
                         Fix::PowerOptions,  Fix::None,     Fix::CoreIsolation, Fix::AppsSettings};
    std::vector<CheckItem> rows;
    for (int i = 0; i < 14; ++i) {
      rows.push_back(Row(i, fixes[i] == Fix::None ? Level::Pass : Level::Warn, fixes[i], 1 + i % 3));
      if (fixes[i] != Fix::None) rowsWithButtons.push_back(i);
    }
    report = MakeReport(rows);
  }
};

TEST(Draw, LongListScrollsAndRecordsEveryRowButton) {
  ScrollingScreen screen;
  // The same screen in DIP at 96 and at 144 DPI.
  struct Case {
    int pixelWidth, pixelHeight;
    float dpi;
  } cases[] = {{880, 704, 96}, {1320, 1056, 144}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dpi);
    const float W = 880, H = 704;
    ScreenWindow window(c.pixelWidth, c.pixelHeight, c.dpi);
    StoreCurrentReport(screen.report);
    Measured m = Measure(window.Gfx(), screen.report.get(), W);
    const float view = H - 76 - m.listTop;
    const float largest = m.content - view;

    for (float scroll : {0.0f, 150.0f, largest}) {
      SCOPED_TRACE(scroll);
      Scroll = scroll;
      window.Paint();
      EXPECT_NEAR(ListTop, m.listTop, 0.01f);
      EXPECT_FLOAT_EQ(ListBottom, H - 76);
      EXPECT_NEAR(ContentHeight, m.content, 0.01f);
      ASSERT_GT(ContentHeight, ListBottom - ListTop);

      const float thumb = std::max(30.0f, view * view / m.content);
      EXPECT_NEAR(ThumbBottom - ThumbTop, thumb, 0.01f);
      EXPECT_GE(ThumbBottom - ThumbTop, 30);
      if (scroll == 0) {
        EXPECT_FLOAT_EQ(ThumbTop, ListTop);
      }
      if (scroll == largest) {
        EXPECT_NEAR(ThumbBottom, ListBottom, 0.01f);
      }

      // Every row button is recorded, in row order, wherever its row is; the footer follows.
      ASSERT_EQ(Buttons.size(), screen.rowsWithButtons.size() + 2);
      float rowTop = ListTop - scroll;
      size_t next = 0;
      for (size_t row = 0; row < m.rowHeights.size(); ++row) {
        const float h = m.rowHeights[row];
        if (next < screen.rowsWithButtons.size() && screen.rowsWithButtons[next] == row) {
          const Button &b = Buttons[next];
          EXPECT_EQ(b.Fix, screen.report->Items[row].Fix);
          EXPECT_TRUE(b.InList);
          EXPECT_FLOAT_EQ(b.R, W - 48);
          EXPECT_NEAR(b.R - b.L, window.Gfx().MeasureLabelWidth(b.Label) + 58, 0.01f);
          EXPECT_NEAR(b.T, rowTop + h / 2 - 17, 0.02f);
          EXPECT_FLOAT_EQ(b.B - b.T, 34);
          // Its middle answers only while it lies inside the viewport.
          const float middle = (b.T + b.B) / 2;
          EXPECT_EQ(Contains(b, (b.L + b.R) / 2, middle), middle >= ListTop && middle <= ListBottom);
          ++next;
        }
        rowTop += h + 8;
      }
      // At the largest offset the last row ends 8 above the bottom of the list.
      if (scroll == largest) {
        EXPECT_NEAR(rowTop, ListBottom, 0.02f);
      }
      ExpectFooterButtons(W, screen.rowsWithButtons.size(), window.Gfx());
    }
  }
}

TEST(Draw, ScrolledOutButtonIsRecordedButNeverHit) {
  ScrollingScreen screen;
  ScreenWindow window(880, 704);
  StoreCurrentReport(screen.report);
  window.Paint();
  const Button &last = Buttons[screen.rowsWithButtons.size() - 1];
  EXPECT_GT(last.T, ListBottom);
  EXPECT_FALSE(Contains(last, (last.L + last.R) / 2, (last.T + last.B) / 2));
}

TEST(Draw, FocusAndHoverFixUpAfterReport) {
  ScrollingScreen screen;
  const int32_t count = static_cast<int32_t>(screen.rowsWithButtons.size()) + 2;
  struct Case {
    int32_t before, after;
  } cases[] = {{-1, -1}, {0, 0}, {count - 1, count - 1}, {count, -1}, {count + 5, -1}};
  for (const Case &c : cases) {
    ScreenWindow window(880, 704);
    StoreCurrentReport(screen.report);
    Focus = c.before;
    Hover = c.before;
    window.Paint();
    EXPECT_EQ(Focus, c.after) << c.before;
    EXPECT_EQ(Hover, c.after) << c.before;
  }
}

TEST(Draw, VeryLongListKeepsThumbThirtyHigh) {
  std::vector<CheckItem> rows;
  for (int i = 0; i < 80; ++i)
    rows.push_back(Row(i, Level::Pass, Fix::None, 3));
  ScreenWindow window(880, 704);
  StoreCurrentReport(MakeReport(rows));
  window.Paint();
  const float view = ListBottom - ListTop;
  ASSERT_LT(view * view / ContentHeight, 30);
  EXPECT_FLOAT_EQ(ThumbBottom - ThumbTop, 30);
  Scroll = ContentHeight - view;
  window.Paint();
  EXPECT_NEAR(ThumbBottom, ListBottom, 0.01f);
}

} // namespace
} // namespace Tarvelin::MainWindow
