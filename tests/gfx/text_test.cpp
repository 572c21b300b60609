/*
 * Tests of the text side of Gfx: style numbers outside 0 to 4, the box a layout gets, measuring,
 * label widths and DrawText. Where drawing is checked, Plant puts a FakeTarget and FakeBrush into
 * the Gfx. The fakes record each text draw, with its origin, box, alignment, options and brush,
 * and each brush colour, so the tests can inspect them. Measuring and layout tests use a Gfx with
 * nothing planted and check only the sizes and layouts that come back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "gfx/fake_com.h"
#include "gfx/gfx.h"

namespace Tarvelin {
namespace {

using Testing::FakeBrush;
using Testing::FakeTarget;
using Testing::Plant;

// A box size for the clamp cases: every comparison with NaN is false, so these cases pin down
// which fallback the code takes.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Styles -1, 5 and 100 are outside 0 to 4. Each of the three entry points must throw
// std::out_of_range, and the empty records after the loop show the check comes before any text
// reaches the target or any colour reaches the brush.
TEST(GfxText, StyleOutsideTheFiveFailsBeforeAnyLayout) {
  FakeTarget target;
  FakeBrush brush;
  Gfx gfx;
  Plant(gfx, target, brush);
  for (int32_t style : {-1, 5, 100}) {
    SCOPED_TRACE(style);
    EXPECT_THROW(gfx.CreateLayout(L"abc", style, 100, 0), std::out_of_range);
    EXPECT_THROW(gfx.MeasureText(L"abc", style, 100), std::out_of_range);
    EXPECT_THROW(gfx.DrawText(L"abc", style, 0, 0, 100, 0xFFFFFF, 0), std::out_of_range);
  }
  EXPECT_TRUE(target.Texts.empty());
  EXPECT_TRUE(brush.Colours.empty());
  gfx.DiscardDeviceResources();
}

// Each row maps the asked box to the box the layout gets. The width becomes the larger of 1 and
// the asked width, so 0, -20 and 0.5 all give 1. A height that is not positive, or is NaN, becomes
// 10000, while 0.25 is kept: only the sign of the height matters.
TEST(GfxText, LayoutBoxHasAtLeastOneWidthAndATallDefaultHeight) {
  struct Case {
    float MaxWidth, MaxHeight;
    float Width, Height;
  };
  const Case cases[] = {
      {300, 40, 300, 40},   {0, 0, 1, 10000}, {-20, -5, 1, 10000}, {0.5f, NaN, 1, 10000},
      {1, 0.25f, 1, 0.25f}, {NaN, 10, 1, 10}, // a NaN width keeps the 1 of "the larger of 1 and it"
  };
  Gfx gfx;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.MaxWidth << " x " << c.MaxHeight);
    IDWriteTextLayout *layout = gfx.CreateLayout(L"一 二", 1, c.MaxWidth, c.MaxHeight);
    EXPECT_EQ(layout->GetMaxWidth(), c.Width);
    EXPECT_EQ(layout->GetMaxHeight(), c.Height);
    EXPECT_EQ(layout->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    // A count of 0 after Release shows the caller held the only reference to the layout.
    EXPECT_EQ(layout->Release(), 0u);
  }
}

TEST(GfxText, MeasuresEmptyTextLineFeedsAndNarrowBoxes) {
  Gfx gfx;
  const TextSize one = gfx.MeasureText(L"Hyper-V", 1, 500);
  ASSERT_GT(one.Width, 0.0f);
  ASSERT_GT(one.Height, 0.0f);

  const TextSize empty = gfx.MeasureText(L"", 1, 500);
  EXPECT_EQ(empty.Width, 0.0f);

  const TextSize three = gfx.MeasureText(L"Hyper-V\nHyper-V\nHyper-V", 1, 500);
  // Three copies of the line should stack to about three times one line's height; 0.5 DIP allows
  // for line spacing rounding.
  EXPECT_NEAR(three.Height, 3 * one.Height, 0.5f);
  EXPECT_NEAR(three.Width, one.Width, 0.01f);
  const TextSize mixed = gfx.MeasureText(L"a\nHyper-V Hyper-V", 1, 500);
  // The second line is the word twice plus a space, and the first line is a single letter. A width
  // over twice one copy shows that the widest line sets Width, not the first line.
  EXPECT_GT(mixed.Width, 2 * one.Width); // the widest line counts

  // A box narrower than 1 DIP is 1 wide: every word stands on its own line.
  const TextSize words = gfx.MeasureText(L"alpha beta gamma", 1, 0);
  // Widths 0, -30 and 1 all clamp to 1 DIP, so all three heights must match.
  EXPECT_EQ(gfx.MeasureText(L"alpha beta gamma", 1, -30).Height, words.Height);
  EXPECT_EQ(gfx.MeasureText(L"alpha beta gamma", 1, 1).Height, words.Height);
  // Each of the three words takes its own line, so the height is at least 2.5 single-word heights.
  EXPECT_GE(words.Height, 2.5f * gfx.MeasureText(L"alpha", 1, 0).Height);

  // Trailing white space is part of the width, and larger styles measure larger.
  EXPECT_GT(gfx.MeasureText(L"Hyper-V   ", 1, 500).Width, one.Width);
  // Style 0 is expected to be taller than style 1 for the same text.
  EXPECT_GT(gfx.MeasureText(L"Hyper-V", 0, 500).Height, one.Height);
}

// Forty repeats of a four-character word and a space are far wider than 400 DIPs.
// MeasureLabelWidth must wrap such a label within 400 yet still fill most of that width (over
// 300). A short label must measure the same as MeasureText in style 4 with a 400 box.
TEST(GfxText, LabelWidthWrapsWithinFourHundred) {
  Gfx gfx;
  std::wstring label;
  for (int i = 0; i < 40; ++i)
    label += L"重新檢測 ";
  const float unbounded = gfx.MeasureText(label, 4, 5000).Width;
  ASSERT_GT(unbounded, 400.0f);
  const float width = gfx.MeasureLabelWidth(label);
  EXPECT_LE(width, 400.0f);
  EXPECT_GT(width, 300.0f);
  EXPECT_EQ(gfx.MeasureLabelWidth(L"複製結果"), gfx.MeasureText(L"複製結果", 4, 400).Width);
  EXPECT_NE(gfx.MeasureLabelWidth(L"複製結果"), gfx.MeasureText(L"複製結果", 2, 400).Width); // 13.5, not 14.5
}

// A positive height keeps the box and centres the paragraph. A height of 0, a negative height or
// NaN gives a near-aligned 10000 box. In every case the draw uses the clip option and returns the
// unclipped height.
TEST(GfxText, DrawTextCentresOnlyInAPositiveHeightClipsAndReturnsTheFullHeight) {
  struct Case {
    float MaxHeight;
    DWRITE_PARAGRAPH_ALIGNMENT Paragraph;
    float BoxHeight;
  };
  const Case cases[] = {
      {40, DWRITE_PARAGRAPH_ALIGNMENT_CENTER, 40},
      {2, DWRITE_PARAGRAPH_ALIGNMENT_CENTER, 2}, // smaller than the text: clipped, full height returned
      {0, DWRITE_PARAGRAPH_ALIGNMENT_NEAR, 10000},
      {-3, DWRITE_PARAGRAPH_ALIGNMENT_NEAR, 10000},
      {NaN, DWRITE_PARAGRAPH_ALIGNMENT_NEAR, 10000},
  };
  const std::wstring text = L"第一行\n第二行 with some words to wrap";
  FakeTarget target;
  FakeBrush brush;
  Gfx gfx;
  Plant(gfx, target, brush);
  // The reference height is MeasureText with the same style and width. DrawText must return this
  // however small its box is.
  const float full = gfx.MeasureText(text, 2, 120).Height;

  for (const Case &c : cases) {
    SCOPED_TRACE(c.MaxHeight);
    target.ReleaseLayouts();
    target.Texts.clear();
    const float height = gfx.DrawText(text, 2, 15, 25, 120, 0xE6E9EE, c.MaxHeight);
    EXPECT_EQ(height, full);
    ASSERT_EQ(target.Texts.size(), 1u);
    const FakeTarget::TextDrawn &drawn = target.Texts[0];
    EXPECT_EQ(drawn.Origin.x, 15.0f);
    EXPECT_EQ(drawn.Origin.y, 25.0f);
    EXPECT_EQ(drawn.MaxWidth, 120.0f);
    EXPECT_EQ(drawn.MaxHeight, c.BoxHeight);
    EXPECT_EQ(drawn.Paragraph, c.Paragraph);
    EXPECT_EQ(drawn.Alignment, DWRITE_TEXT_ALIGNMENT_LEADING);
    EXPECT_EQ(drawn.Options, D2D1_DRAW_TEXT_OPTIONS_CLIP);
    // The text must be drawn with the Gfx's own brush, the planted fake, whose last colour is the
    // requested 0xE6E9EE.
    EXPECT_EQ(drawn.Brush, gfx.Brush);
    EXPECT_EQ(brush.Colours.back().a, 1.0f); // text is always opaque
    EXPECT_EQ(brush.Colours.back().r, 0xE6 / 255.0f);
    // DrawText gave up its own reference: the fake's is the last one.
    EXPECT_EQ(target.ReleaseLayouts(), std::vector<ULONG>{0});
  }
  // The shared style was never touched.
  EXPECT_EQ(gfx.Formats[2]->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
  gfx.DiscardDeviceResources();
}

} // namespace
} // namespace Tarvelin
