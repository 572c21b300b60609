/*
 * Tests the main window's button helpers through the shared MainWindow state. FixButton maps a
 * remedy to its caption, icon and danger flag. Contains decides hits, clipping list buttons to the
 * list viewport. LayoutFooterButtons places the footer buttons after any existing buttons, and
 * DrawButton draws layers for each mix of hover, press and focus. Each test sets the globals it
 * relies on (ListTop, ListBottom, Focus, Hover, Pressed) before calling, and the drawing test
 * records calls through a DrawRecorder to compare them with an expected list built in the same
 * layer order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "screen_window.h"
#include "support/draw_recorder.h"

namespace Tarvelin::MainWindow {
namespace {

// The table ends with Fix::None and the out-of-range value 42; both get an empty caption and the
// chevron-right icon, which shows the fallback for any value not listed.
TEST(FixButton, EveryRemedyHasItsCaptionIconAndLook) {
  struct Case {
    Fix fix;
    const wchar_t *label, *icon;
    bool danger;
  } cases[] = {
      {Fix::Firmware, L"重新開機進入 BIOS", L"power", true},
      {Fix::WindowsFeatures, L"開啟 Windows 功能", L"settings", false},
      {Fix::WindowsUpdate, L"開啟 Windows Update", L"download", false},
      {Fix::DotnetDownload, L"前往微軟官方下載", L"download", false},
      {Fix::PowerOptions, L"開啟電源選項", L"settings", false},
      {Fix::CoreIsolation, L"開啟核心隔離設定", L"shield", false},
      {Fix::AppsSettings, L"開啟應用程式清單", L"settings", false},
      {Fix::None, L"", L"chevron-right", false},
      {static_cast<Fix>(42), L"", L"chevron-right", false},
  };
  // Every button from FixButton is expected to be non-primary, outside the list and with edges
  // summing to zero, so FixButton itself sets no position.
  for (const Case &c : cases) {
    Button b = FixButton(c.fix);
    EXPECT_EQ(b.Action, Action::Fix);
    EXPECT_EQ(b.Fix, c.fix) << "the value is kept, also outside the table";
    EXPECT_EQ(b.Label, c.label);
    EXPECT_EQ(b.Icon, c.icon);
    EXPECT_EQ(b.Danger, c.danger);
    EXPECT_FALSE(b.Primary);
    EXPECT_FALSE(b.InList);
    EXPECT_EQ(b.L + b.T + b.R + b.B, 0);
  }
}

// Edges count as inside, and NaN in either coordinate is expected outside. A button marked InList
// is also cut to ListTop..ListBottom: row spans 280..314, but the list ends at 300, so y = 300
// hits while 300.5 and 314 miss.
TEST(Contains, EdgesInsideViewportLimitsListButtons) {
  ListTop = 100;
  ListBottom = 300;
  Button footer;
  footer.L = 10, footer.T = 320, footer.R = 110, footer.B = 356;
  Button row = footer;
  row.T = 280, row.B = 314, row.InList = true; // cut by the bottom of the list
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const Button &button;
    float x, y;
    bool inside;
  } cases[] = {
      {footer, 10, 320, true},     {footer, 110, 356, true},     {footer, 60, 338, true},
      {footer, 9.99f, 338, false}, {footer, 60, 356.01f, false}, {footer, nan, 338, false},
      {footer, 60, nan, false},    {row, 60, 280, true},         {row, 60, 300, true}, // the list's bottom edge
      {row, 60, 300.5f, false},    {row, 60, 314, false},
  };
  // The streamed point names the failing case in the test output.
  for (const Case &c : cases)
    EXPECT_EQ(Contains(c.button, c.x, c.y), c.inside) << c.x << "," << c.y;
  // The same rectangle outside the list answers in full.
  row.InList = false;
  EXPECT_TRUE(Contains(row, 60, 314));
}

// A null report is expected to add no buttons and to leave both Focus and Hover at their old
// values.
TEST(LayoutFooterButtons, NoReportMeansNoButtonsAndKeepsIndices) {
  Testing::ScreenWindow window(400, 300);
  Focus = 7;
  Hover = 3;
  LayoutFooterButtons(nullptr, 880, 600);
  EXPECT_TRUE(Buttons.empty());
  EXPECT_EQ(Focus, 7);
  EXPECT_EQ(Hover, 3);
}

// One row button already sits at index 0, so the two footer buttons land at 1 and 2.
TEST(LayoutFooterButtons, AppendsAfterRowButtonsRightAligned) {
  Testing::ScreenWindow window(400, 300);
  Report report;
  Buttons.push_back(FixButton(Fix::Firmware));
  Focus = 3;
  Hover = 2;
  LayoutFooterButtons(&report, 700, 500);
  ASSERT_EQ(Buttons.size(), 3u);
  EXPECT_EQ(Buttons[1].Label, L"重新檢測");
  EXPECT_EQ(Buttons[1].Icon, L"refresh-cw");
  EXPECT_EQ(Buttons[2].Label, L"複製結果");
  EXPECT_EQ(Buttons[2].Icon, L"copy");
  // For width 700 the first footer button ends at 668, 32 from the right edge, and the copy button
  // ends 10 to its left.
  EXPECT_FLOAT_EQ(Buttons[1].R, 668);
  EXPECT_FLOAT_EQ(Buttons[2].R, Buttons[1].L - 10);
  // The bottom is 36 below the 500 that was passed in.
  EXPECT_FLOAT_EQ(Buttons[2].B, 536);
  // Focus is reset to -1 when footer buttons are laid out, while Hover keeps its index.
  EXPECT_EQ(Focus, -1);
  EXPECT_EQ(Hover, 2);
}

// Every look of DrawButton on a button at (100, 200)..(260, 236), drawn as index 0.
TEST(DrawButton, LooksLayersAndPlaces) {
  using namespace Testing;
  // Marks the primary cases, for which DrawButton draws no outline layer.
  constexpr int32_t NoOutline = -1;
  struct Case {
    const char *look;
    bool primary, danger;
    // These are compared with the drawn index 0; the value 1 belongs to another button, so that
    // case must look idle.
    int32_t hover, pressed, focus; // the indices of MainWindow
    int32_t fill;
    float fillOpacity;
    int32_t outline, caption;
    bool ring;
  } cases[] = {
      {"idle", false, false, -1, -1, -1, 0x1E232B, 1, 0x2A313B, 0xE6E9EE, false},
      {"another button's looks", false, false, 1, 1, 1, 0x1E232B, 1, 0x2A313B, 0xE6E9EE, false},
      {"hovered", false, false, 0, -1, -1, 0x1E232B, 1, 0x8B95A3, 0xE6E9EE, false},
      {"pressed", false, false, -1, 0, -1, 0x1E232B, 0.8f, 0x2A313B, 0xE6E9EE, false},
      {"focused", false, false, -1, -1, 0, 0x1E232B, 1, 0x2A313B, 0xE6E9EE, true},
      {"primary", true, false, -1, -1, -1, 0x2563EB, 1, NoOutline, 0xFFFFFF, false},
      {"primary hovered and pressed", true, false, 0, 0, -1, 0x3B82F6, 0.8f, NoOutline, 0xFFFFFF, false},
      {"primary focused", true, false, -1, -1, 0, 0x2563EB, 1, NoOutline, 0xFFFFFF, true},
      {"danger", false, true, -1, -1, -1, 0x1E232B, 1, 0xEF4444, 0xFCA5A5, false},
      {"danger hovered", false, true, 0, -1, -1, 0x3A1D20, 1, 0xEF4444, 0xFCA5A5, false},
      {"danger hovered, pressed, focused", false, true, 0, 0, 0, 0x3A1D20, 0.8f, 0xEF4444, 0xFCA5A5, true},
  };
  // A fresh window and recorder for each case means only this button's calls are compared.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.look);
    ScreenWindow window(400, 300);
    DrawRecorder recorder(window.Gfx());
    Button button;
    button.Label = L"開啟電源選項";
    button.Icon = L"settings";
    button.Primary = c.primary;
    button.Danger = c.danger;
    button.L = 100, button.T = 200, button.R = 260, button.B = 236;
    // DrawButton reads these window-wide indices to choose the look.
    Hover = c.hover, Pressed = c.pressed, Focus = c.focus;

    DrawButton(button, 0);

    // The fill always comes first, with radius 7, and its opacity drops to 0.8 only while pressed.
    std::vector<Drawn> expected{RoundFill(100, 200, 260, 236, 7, c.fill, c.fillOpacity)};
    if (c.outline != NoOutline) expected.push_back(RoundOutline(100, 200, 260, 236, 7, c.outline, 1, 1));
    // The ring reaches 3 beyond every edge, with its own radius.
    if (c.ring) expected.push_back(RoundOutline(97, 197, 263, 239, 9, 0x3B82F6, 2, 1));
    // The icon sits at L + 16, T + 10, which is (116, 210), with size 16.
    expected.push_back(IconAt(L"settings", c.caption, 116, 210, 16));
    // From L + 40 to R - 14, centred in 36 from the top.
    expected.push_back(TextAt(L"開啟電源選項", 4, 140, 200, 106, c.caption, 36));
    ExpectSameCalls(recorder.Calls, expected);
  }
}

} // namespace
} // namespace Tarvelin::MainWindow
