/*
 * Tests the report screen's layout and drawing. Small pure functions (CardHeight, ThumbFor,
 * FooterText) are checked against tables of values. Draw is checked by painting a ScreenWindow and
 * reading the layout it records in globals: ListTop, ListBottom, ContentHeight, the thumb,
 * Buttons, Focus and Hover. PaintOf rebuilds independently, from the same Gfx measurements, every
 * drawing call a paint should make, and a DrawRecorder captures the real calls so that
 * ExpectSameCalls can compare the two one by one across the Screens table. Before painting, each
 * test sets the state Draw reads: the stored report, Busy, Scroll, Dragging, Notice, Hover,
 * Pressed and Focus.
 */
#include "app/report_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "button_look.h"
#include "platform/hresult_error.h"
#include "screen_window.h"
#include "support/draw_recorder.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::Drawn;
using Testing::DrawRecorder;
using Testing::ScreenWindow;

// Must match the drawn description exactly: PaintOf both draws it and measures it to place the
// verdict card below it.
constexpr wchar_t Description[] =
    L"檢查這台電腦能否執行 Hyper-V 顯示卡分割（GPU-P）多開虛擬機。檢測只在本機進行，不連網、不上傳任何資料。";

// The height is max(80, 18 + title + 6 + subtitle + 18). Working the cases: 20 and 17 give 79,
// raised to 80; 20 and 18 give exactly 80; 21 and 20 give 83; 40 and 60 give 142.
TEST(CardHeight, NeverBelowEighty) {
  struct Case {
    float title, subtitle, height;
  } cases[] = {{0, 0, 80}, {20, 17, 80}, {20, 18, 80}, {21, 20, 83}, {40, 60, 142}};
  for (const Case &c : cases)
    EXPECT_FLOAT_EQ(CardHeight(c.title, c.subtitle), c.height) << c.title << " " << c.subtitle;
}

// With a view of 400 (100 to 500), the thumb is max(30, 400 * 400 / content) high, and its top is
// 100 + (400 - thumb) * scroll / (content - 400). For content 800 that is a 200-high thumb, at 300
// when scroll is 400. For content 40000 the thumb is 30 high, and at scroll 39600 its top is 100 +
// 370 = 470. Content no taller than the view gives 0, 0: no thumb at all.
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

// A notice replaces the whole footer. Otherwise the footer shows the version, and with a report it
// adds an ideographic space and the check time to the minute, with the year padded to four digits:
// 987 becomes 0987, and the seconds are dropped.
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

// The detail has detailLines lines joined by newlines, so rows differ in height.
CheckItem Row(int i, Level level, Fix fix = Fix::None, int detailLines = 1) {
  std::wstring detail = L"說明第 1 行";
  for (int line = 2; line <= detailLines; ++line)
    detail += L"\n說明第 " + std::to_wstring(line) + L" 行";
  return {L"檢測項目 " + std::to_wstring(i), level, detail, fix};
}

// Every report made here has an estimate available, with three as its count.
std::shared_ptr<const Report> MakeReport(std::vector<CheckItem> items) {
  auto report = std::make_shared<Report>();
  report->Items = std::move(items);
  report->EstimateAvailable = true;
  report->EstimatedVmCount = 3;
  return report;
}

// The paint the screen's layout gives for a window of W x H DIP at the current Scroll,
// Dragging, Notice, Hover, Pressed and Focus, with texts measured by the same Gfx: every
// call in order, the list's place, every row's height and the height of the whole list.
struct ExpectedPaint {
  // The calls in the order that a correct paint makes them.
  std::vector<Drawn> calls;
  // content is the height of every row plus the 8 gap after each one, last row included, measured
  // from listTop and independent of Scroll.
  float listTop = 0, listBottom = 0, content = 0;
  std::vector<float> rowHeights;
};

// Declared ahead, because the tests above use it before its definition further down.
ExpectedPaint PaintOf(Tarvelin::Gfx &gfx, const Report *shown, float W, float H);

// The footer buttons follow the first row buttons in Buttons. Re-check is at the right edge, W -
// 32, and Copy ends 10 DIP to its left; each is its label's width plus 58 wide, and 20 to 56 below
// the list. At W = 880, re-check ends at 848.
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
      // A finished report stored while Busy is set must still show the running card.
      Busy.store(true);
    }
    // Focus and Hover are checked only against a shown report, so with none they keep even
    // out-of-range values.
    Focus = 4; // beyond the empty list: kept while no report is shown
    Hover = 2;
    window.Paint();
    const ExpectedPaint m = PaintOf(window.Gfx(), nullptr, 880, 704);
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
  // Only two footer buttons exist, so index 2 is out of range and is reset to -1.
  Focus = 2; // one past the two footer buttons: dropped
  Hover = 1; // still a button: kept, though it may now name another one
  window.Paint();

  const ExpectedPaint m = PaintOf(window.Gfx(), report.get(), 880, 1020);
  EXPECT_NEAR(ListTop, m.listTop, 0.01f);
  EXPECT_FLOAT_EQ(ListBottom, 1020 - 76);
  EXPECT_NEAR(ContentHeight, m.content, 0.01f);
  // Guards the setup: a larger font could make the rows overflow, and then this case would test
  // nothing.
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
  // Indices of the rows that carry a remedy, in row order; Buttons lists their buttons in the same
  // order.
  std::vector<size_t> rowsWithButtons;

  ScrollingScreen() {
    const Fix fixes[] = {Fix::None,          Fix::Firmware, Fix::None,          Fix::WindowsFeatures, Fix::None,
                         Fix::WindowsUpdate, Fix::None,     Fix::None,          Fix::DotnetDownload,  Fix::None,
                         Fix::PowerOptions,  Fix::None,     Fix::CoreIsolation, Fix::AppsSettings};
    std::vector<CheckItem> rows;
    for (int i = 0; i < 14; ++i) {
      // Rows with a remedy are Warn and the others Pass; detail lengths cycle 1, 2, 3 lines, so
      // row heights vary.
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
    const ExpectedPaint m = PaintOf(window.Gfx(), screen.report.get(), W, H);
    // The list's visible height: from its top down to 76 above the window's bottom.
    const float view = H - 76 - m.listTop;
    // The largest offset, where the view's bottom meets the end of the content.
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
      // The row's top on screen: its place in the list, less the scroll.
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
          // The 34-high button is centred on its row: its top is 17 above the row's middle.
          EXPECT_NEAR(b.T, rowTop + h / 2 - 17, 0.02f);
          EXPECT_FLOAT_EQ(b.B - b.T, 34);
          // Its middle answers only while it lies inside the viewport.
          const float middle = (b.T + b.B) / 2;
          // Buttons scrolled outside the list are still recorded, but a hit on them counts only
          // while their middle lies within the list.
          EXPECT_EQ(Contains(b, (b.L + b.R) / 2, middle), middle >= ListTop && middle <= ListBottom);
          ++next;
        }
        // Each row is followed by an 8 gap.
        rowTop += h + 8;
      }
      // At the largest offset the last row ends 8 above the bottom of the list.
      if (scroll == largest) {
        // content includes the gap after the last row, so at the largest offset rowTop lands
        // exactly on ListBottom.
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
  // At scroll 0 the last remedy row lies below the list, so its button is out of view.
  EXPECT_GT(last.T, ListBottom);
  EXPECT_FALSE(Contains(last, (last.L + last.R) / 2, (last.T + last.B) / 2));
}

TEST(Draw, FocusAndHoverFixUpAfterReport) {
  ScrollingScreen screen;
  // Valid indices run from 0 to count - 1: the row buttons plus the two footer buttons.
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

// 80 rows of three-line detail make view² / content fall below 30, so the thumb is held at 30.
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
  // The largest offset: the thumb must end at the list's bottom.
  Scroll = ContentHeight - view;
  window.Paint();
  EXPECT_NEAR(ThumbBottom, ListBottom, 0.01f);
}

// ---- Every drawing call of a paint, against the layout of the report screen ----

constexpr int32_t Background = 0x0F1216, Surface = 0x171B21, Primary = 0xE6E9EE, Secondary = 0x8B95A3, Line = 0x2A313B,
                  Accent = 0x3B82F6, NoticeGreen = 0x22C55E;

// The level look, spelt out rather than taken from the drawing layer.
int32_t ColourOf(Level level) {
  // Info and any other level fall to the default blue.
  switch (level) {
  case Level::Pass: return 0x22C55E;
  case Level::Warn: return 0xF59E0B;
  case Level::Fail: return 0xEF4444;
  default: return 0x60A5FA;
  }
}
// Icon names, spelt out like the colours.
const wchar_t *IconOf(Level level) {
  switch (level) {
  case Level::Pass: return L"circle-check";
  case Level::Warn: return L"triangle-alert";
  case Level::Fail: return L"circle-x";
  default: return L"info";
  }
}

ExpectedPaint PaintOf(Tarvelin::Gfx &gfx, const Report *shown, float W, float H) {
  using namespace Testing;
  ExpectedPaint e;
  auto &calls = e.calls;
  // The order of these pushes is the exact drawing order that the real paint must reproduce.
  calls.push_back(ClearTo(Background));

  // Header
  calls.push_back(IconAt(L"monitor-check", Accent, 32, 28, 26));
  calls.push_back(TextAt(L"電腦環境檢測", 0, 70, 26, W - 102, Primary));
  calls.push_back(TextAt(Description, 1, 32, 66, W - 64, Secondary));
  // The description wraps within W - 64, so its measured height decides where the card starts.
  const float hD = gfx.MeasureText(Description, 1, W - 64).Height;

  // Verdict card
  const float C = 66 + hD + 18;
  Level level = Level::Info;
  std::wstring title = L"正在檢測，請稍候…", subtitle = L"通常只需幾秒鐘。", icon = L"refresh-cw";
  if (shown) {
    level = shown->WorstLevel();
    title = shown->VerdictText(), subtitle = shown->EstimateText(), icon = IconOf(level);
  }
  // Both card texts wrap within W - 148, from x = 96 to W - 52.
  const float tH = gfx.MeasureText(title, 2, W - 148).Height, sH = gfx.MeasureText(subtitle, 1, W - 148).Height;
  // The card's height; the texts keep 18 from its top even when the minimum of 80 wins.
  const float K = std::max(80.0f, 18 + tH + 6 + sH + 18);
  const int32_t c = ColourOf(level);
  calls.push_back(RoundFill(32, C, W - 32, C + K, 10, Surface));
  // The level's colour is laid over the surface at 8% opacity, then outlined at 55%.
  calls.push_back(RoundFill(32, C, W - 32, C + K, 10, c, 0.08f));
  calls.push_back(RoundOutline(32, C, W - 32, C + K, 10, c, 1, 0.55f));
  // The 32-high icon is centred vertically in the card.
  calls.push_back(IconAt(icon, c, 52, C + K / 2 - 16, 32));
  calls.push_back(TextAt(title, 2, 96, C + 18, W - 148, Primary));
  calls.push_back(TextAt(subtitle, 1, 96, C + 18 + tH + 6, W - 148, Secondary));

  // Row list
  e.listTop = C + K + 18;
  e.listBottom = H - 76;
  calls.push_back(ClipTo(0, e.listTop, W, e.listBottom));
  std::vector<Button> buttons;
  // y starts above listTop by the scroll amount, so scrolled-out rows get negative offsets.
  float y = e.listTop - Scroll;
  // With no report shown, the list is empty, but it is still clipped and popped.
  for (const CheckItem &item : shown ? shown->Items : std::vector<CheckItem>{}) {
    const bool hasButton = item.Fix != Fix::None;
    Button button = FixButton(item.Fix);
    const float bw = hasButton ? gfx.MeasureLabelWidth(button.Label) + 58 : 0;
    // A row's text box is W - 134 wide (84 to W - 50), less the button's width and a 16 gap when
    // the row has a button.
    const float tw = W - 134 - (hasButton ? bw + 16 : 0);
    const float rowTitle = gfx.MeasureText(item.Title, 2, tw).Height, dH = gfx.MeasureText(item.Detail, 1, tw).Height;
    const float h = 14 + rowTitle + 4 + dH + 14;
    e.rowHeights.push_back(h);
    // Rows are drawn only when they overlap the list; the rest are only measured.
    if (y + h >= e.listTop && y <= e.listBottom) {
      const int32_t colour = ColourOf(item.Level);
      calls.push_back(RoundFill(32, y, W - 32, y + h, 8, Surface));
      calls.push_back(RectFill(32, y + 10, 35, y + h - 10, colour));
      calls.push_back(IconAt(IconOf(item.Level), colour, 50, y + 14, 20));
      calls.push_back(TextAt(item.Title, 2, 84, y + 12, tw, Primary));
      calls.push_back(TextAt(item.Detail, 1, 84, y + 12 + rowTitle + 4, tw, Secondary));
    }
    // A button is recorded even when its row is out of view, so its Buttons index stays stable.
    if (hasButton) {
      button.R = W - 48, button.L = W - 48 - bw;
      button.T = y + h / 2 - 17, button.B = button.T + 34;
      button.InList = true;
      buttons.push_back(button);
      // Its index among all buttons, used for the Hover, Pressed and Focus comparisons.
      const auto index = static_cast<int32_t>(buttons.size()) - 1;
      // A button is drawn only when it overlaps the list, which is tested on the button's own
      // edges.
      if (button.B >= e.listTop && button.T <= e.listBottom)
        for (Drawn &call : Testing::ButtonLook(button, Hover == index, Pressed == index, Focus == index))
          calls.push_back(std::move(call));
    }
    y += h + 8;
  }
  // Undoing the scroll shift gives the total height of the rows and gaps.
  e.content = y + Scroll - e.listTop;
  calls.push_back(Unclip());

  // Scrollbar and fade strip
  const float v = e.listBottom - e.listTop;
  if (e.content > v) {
    const float t = std::max(30.0f, v * v / e.content);
    // The thumb's top moves from listTop, at scroll 0, to listBottom - t, at the largest offset.
    const float top = e.listTop + (v - t) * Scroll / (e.content - v);
    calls.push_back(RoundFill(W - 13, top, W - 6, top + t, 3.5f, Dragging ? Secondary : Line));
    // The fade strip shows only once scrolled, stopping short of the scrollbar at W - 16.
    if (Scroll > 0) calls.push_back(RectFill(0, e.listTop, W - 16, e.listTop + 10, Background, 0.85f));
  }

  // Footer: fill, top line, buttons right-aligned at W - 32, the line of text.
  calls.push_back(RectFill(0, e.listBottom, W, H, Background));
  calls.push_back(RectFill(0, e.listBottom, W, e.listBottom + 1, Line));
  float textRight = W - 32;
  if (shown) {
    float x = W - 32;
    // Re-check is placed first at the right edge, then Copy 10 to its left, matching the order in
    // Buttons.
    for (auto [label, icon, primary] : {std::tuple{L"重新檢測", L"refresh-cw", true}, {L"複製結果", L"copy", false}}) {
      Button button;
      button.Label = label, button.Icon = icon, button.Primary = primary;
      button.R = x, button.L = x - (gfx.MeasureLabelWidth(label) + 58);
      button.T = e.listBottom + 20, button.B = e.listBottom + 56;
      buttons.push_back(button);
      const auto index = static_cast<int32_t>(buttons.size()) - 1;
      for (Drawn &call : Testing::ButtonLook(button, Hover == index, Pressed == index, Focus == index))
        calls.push_back(std::move(call));
      x = button.L - 10;
      // Ends as the left edge of Copy, the leftmost button.
      textRight = button.L;
    }
  }
  const std::wstring footer = Notice  ? *Notice
                              : shown ? L"版本 1.0.0\u3000檢測時間 " + FormatMinute(shown->CheckTime)
                                      : L"版本 1.0.0";
  // The footer text box runs from 32 to textRight - 16.
  const float m = textRight - 48;
  const float f = gfx.MeasureText(footer, 3, m).Height;
  // The text is centred on listBottom + 38, the buttons' middle (20 to 56); a notice is drawn in
  // green.
  calls.push_back(TextAt(footer, 3, 32, e.listBottom + 38 - f / 2, m, Notice ? NoticeGreen : Secondary));
  return e;
}

// Eleven rows of every level, most with a remedy, the firmware restart first: taller than
// the screens below, so they scroll.
std::shared_ptr<const Report> RemedyReport() {
  // Seven remedy rows, so Buttons holds indices 0 to 6 for the rows, and 7 and 8 for re-check and
  // Copy.
  return MakeReport({
      {L"BIOS 虛擬化", Level::Fail, L"未開啟", Fix::Firmware},
      {L"Hyper-V", Level::Warn, L"未啟用\n需要重新開機", Fix::WindowsFeatures},
      {L"處理器", Level::Pass, L"8 核心", Fix::None},
      {L"顯示卡", Level::Info, L"第一張\n第二張\n第三張", Fix::None},
      {L".NET 桌面執行階段", Level::Fail, L"未安裝", Fix::DotnetDownload},
      {L"記憶體", Level::Pass, L"32 GB", Fix::None},
      {L"電源計畫", Level::Warn, L"省電模式", Fix::PowerOptions},
      {L"記憶體完整性", Level::Info, L"已開啟", Fix::CoreIsolation},
      {L"磁碟", Level::Pass, L"剩餘 200 GB\n固態硬碟", Fix::None},
      {L"衝突軟體", Level::Warn, L"發現 1 個", Fix::AppsSettings},
      {L"Windows 版本", Level::Fail, L"版本過舊", Fix::WindowsUpdate},
  });
}

// No remedies, so only the two footer buttons, at indices 0 and 1.
std::shared_ptr<const Report> PlainReport() {
  return MakeReport({
      {L"處理器", Level::Pass, L"8 核心", Fix::None},
      {L"顯示卡", Level::Info, L"第一張\n第二張", Fix::None},
      {L"記憶體", Level::Warn, L"8 GB，建議 16 GB 以上", Fix::None},
      {L"磁碟", Level::Pass, L"剩餘 200 GB", Fix::None},
  });
}

// One screen: the window in pixels and DPI, its size in DIP, what it shows and the state
// of the window that Draw reads.
struct Screen {
  const char *name;
  int pixelWidth, pixelHeight;
  // W and H are the window in DIP: the pixel size times 96 over dpi, so 1200 x 1020 at 144 becomes
  // 800 x 680.
  float dpi, W, H;
  std::shared_ptr<const Report> (*report)();
  bool busy = false;
  // Sets Scroll to content minus view before painting.
  bool toEnd = false; // scrolled to the largest offset
  bool dragging = false;
  const wchar_t *notice = nullptr;
  // Indices into Buttons, with -1 for none.
  int32_t hover = -1, pressed = -1, focus = -1;
};

std::shared_ptr<const Report> NoReport() { return nullptr; }

// Fields are given in order: a busy screen, a notice, and hover, pressed and focus on row and
// footer buttons, at 96 and 144 DPI.
const Screen Screens[] = {
    {"running", 880, 704, 96, 880, 704, NoReport},
    {"running, a finished report hidden", 880, 704, 96, 880, 704, RemedyReport, true},
    {"running with a notice", 1200, 1020, 144, 800, 680, NoReport, true, false, false, L"無法存取剪貼簿"},
    {"rows without remedies", 880, 760, 96, 880, 760, PlainReport},
    {"rows without remedies at 144 DPI", 1200, 1020, 144, 800, 680, PlainReport, false, false, false, nullptr, 1},
    {"remedies", 880, 704, 96, 880, 704, RemedyReport, false, false, false, nullptr, 0, -1, 1},
    {"remedies scrolled to the end", 880, 704, 96, 880, 704, RemedyReport, false, true, true, nullptr, 6},
    {"remedies at 144 DPI", 1200, 1020, 144, 800, 680, RemedyReport, false, false, false, L"已複製", 7, 7, 8},
    {"remedies at 144 DPI scrolled to the end", 1200, 1020, 144, 800, 680, RemedyReport, false, true, false, nullptr, 5,
     -1, 4},
};

// Paints the screen once through the window's own paint, on a recording target.
struct RecordedScreen {
  ScreenWindow window;
  DrawRecorder recorder;
  std::shared_ptr<const Report> report;
  ExpectedPaint expected;

  explicit RecordedScreen(const Screen &s)
      : window(s.pixelWidth, s.pixelHeight, s.dpi), recorder(window.Gfx()), report(s.report()) {
    StoreCurrentReport(report);
    Busy = s.busy;
    Dragging = s.dragging;
    if (s.notice) Notice = s.notice;
    Hover = s.hover, Pressed = s.pressed, Focus = s.focus;
    // While busy, the expected paint shows no report, as Draw does.
    const Report *shown = s.busy ? nullptr : report.get();
    if (s.toEnd) {
      // A first expected paint at the current Scroll gives the content and list, which do not
      // depend on the scroll, to find the largest offset.
      const ExpectedPaint top = PaintOf(window.Gfx(), shown, s.W, s.H);
      Scroll = top.content - (top.listBottom - top.listTop);
    }
    window.Paint();
    // Computed after the paint, from the same state and the same Gfx, so both sides agree on every
    // measurement.
    expected = PaintOf(window.Gfx(), shown, s.W, s.H);
  }
};

TEST(DrawCalls, EveryScreenCallByCall) {
  for (const Screen &s : Screens) {
    SCOPED_TRACE(s.name);
    RecordedScreen screen(s);
    RECT client{};
    GetClientRect(screen.window.Handle(), &client);
    // The window must have the pixel client size the screen asks for, or the DIP sizes would
    // differ.
    ASSERT_EQ(client.right, s.pixelWidth);
    ASSERT_EQ(client.bottom, s.pixelHeight);
    Testing::ExpectSameCalls(screen.recorder.Calls, screen.expected.calls);
    EXPECT_NEAR(ListTop, screen.expected.listTop, 0.01f);
    EXPECT_FLOAT_EQ(ListBottom, s.H - 76);
    EXPECT_NEAR(ContentHeight, screen.expected.content, 0.01f);
  }
}

// The first call that matches; a failure when none does.
template <class Match> const Drawn &FindWhere(const std::vector<Drawn> &calls, Match matches) {
  for (const Drawn &call : calls)
    if (matches(call)) return call;
  // A static fallback keeps the returned reference valid when nothing matched.
  static const Drawn none{};
  ADD_FAILURE() << "not drawn";
  return none;
}

// The first call that is of the kind and, when a text is given, draws that text or icon.
const Drawn &Find(const std::vector<Drawn> &calls, Drawn::Kind kind, std::wstring_view text = {}) {
  return FindWhere(calls, [&](const Drawn &call) { return call.What == kind && (text.empty() || call.Text == text); });
}

// The first call of the kind whose colour and opacity are these.
const Drawn &Find(const std::vector<Drawn> &calls, Drawn::Kind kind, int32_t colour, float opacity) {
  // Exact float equality is enough, since both sides use the same literal opacities.
  return FindWhere(
      calls, [&](const Drawn &call) { return call.What == kind && call.Colour == colour && call.Opacity == opacity; });
}

// Styles 1 and 2 at 9 DIP while it lives: card texts short enough for the card's minimum height.
class SmallTexts {
public:
  // The originals of formats 1 and 2 are saved, then replaced with 9 DIP formats at weights 400
  // and 600.
  explicit SmallTexts(Tarvelin::Gfx &gfx) : gfx_(gfx), saved_{gfx.Formats[1], gfx.Formats[2]} {
    gfx.Formats[1] = gfx.CreateFormat(9, 400);
    gfx.Formats[2] = gfx.CreateFormat(9, 600);
  }
  ~SmallTexts() {
    for (int i : {1, 2}) {
      // Releases the formats made here and puts the saved ones back.
      gfx_.Formats[i]->Release();
      gfx_.Formats[i] = saved_[i - 1];
    }
  }
  SmallTexts(const SmallTexts &) = delete;
  SmallTexts &operator=(const SmallTexts &) = delete;

private:
  Tarvelin::Gfx &gfx_;
  IDWriteTextFormat *saved_[2];
};

TEST(DrawCalls, RunningCardAtItsMinimumHeight) {
  ScreenWindow window(880, 704);
  DrawRecorder recorder(window.Gfx());
  const SmallTexts small(window.Gfx());
  window.Paint();
  const auto &calls = recorder.Calls;
  Testing::ExpectSameCalls(calls, PaintOf(window.Gfx(), nullptr, 880, 704).calls);

  const Drawn &card = Find(calls, Drawn::Kind::FillRounded);
  // The first rounded fill is the card's surface: at 9 DIP its texts sum below the minimum, so its
  // height is 80.
  ASSERT_FLOAT_EQ(card.Bottom - card.Top, 80);
  const Drawn &icon = Find(calls, Drawn::Kind::Icon, L"refresh-cw");
  // The 32-high icon centred in 80: 40 - 16 = 24.
  EXPECT_FLOAT_EQ(icon.Top, card.Top + 24);
  // The texts keep 18 from the card's top, not centred in it.
  EXPECT_FLOAT_EQ(Find(calls, Drawn::Kind::Text, L"正在檢測，請稍候…").Top, card.Top + 18);
}

// The x ranges of the screen's parts, on the remedy screen at 96 DPI (W = 880).
TEST(DrawCalls, HorizontalGeometryAtAGlance) {
  // Screens[6] is scrolled to the end and dragging, so the thumb uses the Secondary colour and the
  // fade strip is drawn.
  RecordedScreen screen(Screens[6]); // scrolled: thumb and fade strip drawn
  const auto &calls = screen.recorder.Calls;
  const float W = 880;
  // Copy is the last button; the firmware remedy button, on the first row, is the first.
  const Button &copy = Buttons.back();
  const Button &firmware = Buttons.front();
  const auto right = [](const Drawn &text) { return text.Left + text.Width; };
  const Drawn &header = Find(calls, Drawn::Kind::Text, L"電腦環境檢測");
  const Drawn &description = Find(calls, Drawn::Kind::Text, Description);
  const Drawn &card = Find(calls, Drawn::Kind::FillRounded);
  const Drawn &cardTitle = Find(calls, Drawn::Kind::Text, screen.report->VerdictText());
  const Drawn &plainTitle = Find(calls, Drawn::Kind::Text, L"磁碟");
  const Drawn &remedyTitle = Find(calls, Drawn::Kind::Text, L"Windows 版本");
  const Drawn &rowIcon = Find(calls, Drawn::Kind::Icon, L"circle-check");
  const Drawn &footer = calls.back();
  // The firmware button's width: its label's width plus 58.
  const float bw = screen.window.Gfx().MeasureLabelWidth(L"重新開機進入 BIOS") + 58;
  // The first Pass-coloured fill at full opacity is a Pass row's level bar.
  const Drawn &bar = Find(calls, Drawn::Kind::Fill, ColourOf(Level::Pass), 1);
  const Drawn &thumb = Find(calls, Drawn::Kind::FillRounded, Secondary, 1); // dragged
  const Drawn &fade = Find(calls, Drawn::Kind::Fill, Background, 0.85f);
  struct Case {
    const char *what;
    float from, to, expectedFrom, expectedTo;
  } cases[] = {
      {"description", description.Left, right(description), 32, W - 32},
      {"verdict card", card.Left, card.Right, 32, W - 32},
      {"header title box", header.Left, right(header), 70, W - 32},
      {"card title box", cardTitle.Left, right(cardTitle), 96, W - 52},
      {"row level bar", bar.Left, bar.Right, 32, 35},
      {"row icon", rowIcon.Left, rowIcon.Left + rowIcon.Width, 50, 70},
      {"row text box", plainTitle.Left, right(plainTitle), 84, W - 50},
      {"row text box beside a button", remedyTitle.Left, right(remedyTitle), 84, Buttons[6].L - 18},
      {"row button", firmware.L, firmware.R, W - 48 - bw, W - 48},
      {"scrollbar thumb", thumb.Left, thumb.Right, W - 13, W - 6},
      {"fade strip", fade.Left, fade.Right, 0, W - 16},
      {"footer text box", footer.Left, right(footer), 32, copy.L - 16},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(c.from, c.expectedFrom, 0.01f) << c.what;
    EXPECT_NEAR(c.to, c.expectedTo, 0.01f) << c.what;
  }
}

TEST(DrawCalls, ScrolledToTheEnd) {
  for (const Screen &s : {Screens[6], Screens[8]}) {
    SCOPED_TRACE(s.name);
    RecordedScreen screen(s);
    ASSERT_GT(Scroll, 0);
    const auto &calls = screen.recorder.Calls;
    // The last row ends 8 above the bottom of the list, the thumb at the bottom.
    const Drawn *lastRow = nullptr, *thumb = nullptr;
    for (const Drawn &call : calls) {
      // The last fill with radius 8 is the last row's card, and radius 3.5 marks the thumb.
      if (call.What == Drawn::Kind::FillRounded && call.Radius == 8) lastRow = &call;
      if (call.What == Drawn::Kind::FillRounded && call.Radius == 3.5f) thumb = &call;
    }
    ASSERT_TRUE(lastRow && thumb);
    // content counts the gap after the last row, so at the largest offset the row ends 8 above the
    // bottom.
    EXPECT_NEAR(lastRow->Bottom, ListBottom - 8, 0.01f);
    EXPECT_NEAR(thumb->Bottom, ListBottom, 0.01f);
  }
}

// A row whose text cannot be laid out ends the paint with the failure, and the list clip
// is popped all the same.
TEST(DrawCalls, ListClipIsPoppedWhenARowFails) {
  struct Case {
    const wchar_t *text;
    // The layouts of the text made before the failing one, so the failure can hit the second,
    // drawn use instead of the measuring one.
    int passing; // layouts of the text made before the one that fails
  } cases[] = {
      {L"顯示卡", 0},               // a row title, measured
      {L"未啟用\n需要重新開機", 0}, // a row detail, measured
      {L"重新開機進入 BIOS", 0},    // a remedy caption, measured for the button's width
      {L"處理器", 1},               // a row title, drawn
      {L"重新開機進入 BIOS", 1},    // a remedy caption, drawn
  };
  for (const Case &c : cases) {
    // Screens[5]: remedies at the top; constructing it paints once without any failure.
    RecordedScreen screen(Screens[5]);
    // Drops the calls of the construction paint, so the counts below cover only the failing paint.
    screen.recorder.Calls.clear();
    screen.recorder.FailLayoutOf = c.text;
    screen.recorder.LayoutsToPass = c.passing;
    EXPECT_THROW(screen.window.Paint(), HResultError);
    // If FailLayoutOf is still set, the paint threw without ever laying out that text.
    EXPECT_FALSE(screen.recorder.FailLayoutOf) << "the text was not laid out";
    // Exactly one clip is pushed and one popped, even though the paint ended in an exception.
    EXPECT_EQ(screen.recorder.CountOf(Drawn::Kind::PushClip), 1);
    EXPECT_EQ(screen.recorder.CountOf(Drawn::Kind::PopClip), 1);
  }
}

} // namespace
} // namespace Tarvelin::MainWindow
