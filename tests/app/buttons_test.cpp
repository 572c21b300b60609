#include <gtest/gtest.h>

#include <limits>

#include "screen_window.h"

namespace Tarvelin::MainWindow {
namespace {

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
  for (const Case &c : cases)
    EXPECT_EQ(Contains(c.button, c.x, c.y), c.inside) << c.x << "," << c.y;
  // The same rectangle outside the list answers in full.
  row.InList = false;
  EXPECT_TRUE(Contains(row, 60, 314));
}

TEST(LayoutFooterButtons, NoReportMeansNoButtonsAndKeepsIndices) {
  Testing::ScreenWindow window(400, 300);
  Focus = 7;
  Hover = 3;
  LayoutFooterButtons(nullptr, 880, 600);
  EXPECT_TRUE(Buttons.empty());
  EXPECT_EQ(Focus, 7);
  EXPECT_EQ(Hover, 3);
}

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
  EXPECT_FLOAT_EQ(Buttons[1].R, 668);
  EXPECT_FLOAT_EQ(Buttons[2].R, Buttons[1].L - 10);
  EXPECT_FLOAT_EQ(Buttons[2].B, 536);
  EXPECT_EQ(Focus, -1);
  EXPECT_EQ(Hover, 2);
}

} // namespace
} // namespace Tarvelin::MainWindow
