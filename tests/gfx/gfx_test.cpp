/*
 * Tests Gfx, the Direct2D and DirectWrite drawing wrapper, in two ways: against a real render
 * target on a hidden window, and against fake COM objects planted into its public fields, which
 * record calls and count releases. The tests check the call order the code expects. Factories and
 * text formats are made in the constructor, but the target and brush only on the first
 * EnsureTarget. Resize and SetDpi act only once a target exists. Device loss at EndFrame drops the
 * device objects but keeps the factories, formats and cached icon text, and Dispose tolerates
 * being called again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/fake_com.h"
#include "gfx/gfx.h"
#include "gfx/hidden_window.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin {
namespace {

using Testing::FakeBrush;
using Testing::FakeCom;
using Testing::FakeDeviceContext5;
using Testing::FakeTarget;
using Testing::HiddenWindow;
using Testing::Plant;

// Reads the target's size in device pixels, which the tests compare with the width and height
// given to EnsureTarget and Resize.
D2D1_SIZE_U PixelSizeOf(ID2D1HwndRenderTarget *target) { return target->GetPixelSize(); }

// Returns the target's DPI and fails the test if the horizontal and vertical values differ, since
// EnsureTarget and SetDpi take a single DPI value.
float DpiOf(ID2D1HwndRenderTarget *target) {
  float x = 0, y = 0;
  target->GetDpi(&x, &y);
  EXPECT_EQ(x, y);
  return x;
}

// Construction alone makes both factories and every text format but no device objects, so a Gfx
// can exist before any window is painted.
TEST(Gfx, ConstructorMakesFactoriesAndTheFiveTextStyles) {
  Gfx gfx;
  EXPECT_NE(gfx.D2DFactory, nullptr);
  EXPECT_NE(gfx.DWriteFactory, nullptr);
  EXPECT_EQ(gfx.Target, nullptr);
  EXPECT_EQ(gfx.Brush, nullptr);
  EXPECT_EQ(gfx.DeviceContext5, nullptr);
  EXPECT_TRUE(gfx.IconDocuments.empty());
  EXPECT_TRUE(gfx.IconTexts.empty());

  // Expected size and weight for each format index, in the order Gfx stores them; the other
  // properties are checked to be the same for every format.
  struct Style {
    float Size;
    DWRITE_FONT_WEIGHT Weight;
  };
  const Style styles[] = {{22.0f, DWRITE_FONT_WEIGHT(600)},
                          {13.5f, DWRITE_FONT_WEIGHT(400)},
                          {14.5f, DWRITE_FONT_WEIGHT(600)},
                          {12.0f, DWRITE_FONT_WEIGHT(400)},
                          {13.5f, DWRITE_FONT_WEIGHT(600)}};
  // SCOPED_TRACE labels a failure with the format index, since all formats go through the same
  // expectations.
  for (int index = 0; index < Gfx::FormatCount; ++index) {
    SCOPED_TRACE(index);
    IDWriteTextFormat *format = gfx.Formats[index];
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetFontSize(), styles[index].Size);
    EXPECT_EQ(format->GetFontWeight(), styles[index].Weight);
    EXPECT_EQ(format->GetFontStyle(), DWRITE_FONT_STYLE_NORMAL);
    EXPECT_EQ(format->GetFontStretch(), DWRITE_FONT_STRETCH_NORMAL);
    EXPECT_EQ(format->GetWordWrapping(), DWRITE_WORD_WRAPPING_WRAP);
    EXPECT_EQ(format->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_LEADING);
    EXPECT_EQ(format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    wchar_t text[64] = {};
    ASSERT_EQ(format->GetFontFamilyName(text, 64), S_OK);
    EXPECT_STREQ(text, L"Microsoft JhengHei UI");
    ASSERT_EQ(format->GetLocaleName(text, 64), S_OK);
    EXPECT_STREQ(text, L"zh-tw");
  }
}

// ColorF reads the low three bytes as 0xRRGGBB and divides each by 255.0f. The expected values use
// the same float division, so EXPECT_EQ can compare exactly: 0xE6E9EE gives r = 230/255, g =
// 233/255 and b = 238/255. The top byte plays no part, and opacity goes straight into alpha even
// outside 0 to 1.
TEST(Gfx, ColorFConvertsEachChannelInSinglePrecision) {
  struct Case {
    int32_t Colour;
    float Opacity;
    float Red, Green, Blue;
  };
  const Case cases[] = {
      {0xE6E9EE, 1.0f, 230 / 255.0f, 233 / 255.0f, 238 / 255.0f},
      {static_cast<int32_t>(0xFFE6E9EE), 1.0f, 230 / 255.0f, 233 / 255.0f, 238 / 255.0f}, // high bits ignored
      {0x7F0F1216, 0.25f, 15 / 255.0f, 18 / 255.0f, 22 / 255.0f},
      {0x000000, 0.0f, 0.0f, 0.0f, 0.0f},
      {0xFFFFFF, 1.5f, 1.0f, 1.0f, 1.0f}, // opacity is not clamped
      {0x3B82F6, -0.5f, 59 / 255.0f, 130 / 255.0f, 246 / 255.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Colour);
    const D2D1_COLOR_F colour = Gfx::ColorF(c.Colour, c.Opacity);
    EXPECT_EQ(colour.r, c.Red);
    EXPECT_EQ(colour.g, c.Green);
    EXPECT_EQ(colour.b, c.Blue);
    EXPECT_EQ(colour.a, c.Opacity);
  }
}

// Resize and SetDpi before EnsureTarget change nothing, EnsureTarget builds the target only once,
// and later size and DPI changes must go through Resize and SetDpi.
TEST(Gfx, TargetIsMadeOnceAtLeastOnePixelAndFollowsResizeAndDpi) {
  HiddenWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  Gfx gfx;

  // Before the first paint there is nothing to change.
  gfx.Resize(300, 200);
  gfx.SetDpi(144.0f);
  // Neither call above made a target: painting creates it, not the first resize.
  EXPECT_EQ(gfx.Target, nullptr);

  // A 0x0 client area, as a minimised window reports, is raised to a 1x1 pixel target.
  gfx.EnsureTarget(window.Handle(), 0, 0, 96.0f); // a minimised window
  ASSERT_NE(gfx.Target, nullptr);
  ASSERT_NE(gfx.Brush, nullptr);
  EXPECT_EQ(PixelSizeOf(gfx.Target).width, 1u);
  EXPECT_EQ(PixelSizeOf(gfx.Target).height, 1u);
  EXPECT_EQ(DpiOf(gfx.Target), 96.0f);
  // The target is 32-bit BGRA with premultiplied alpha.
  D2D1_PIXEL_FORMAT format = gfx.Target->GetPixelFormat();
  EXPECT_EQ(format.format, DXGI_FORMAT_B8G8R8A8_UNORM);
  EXPECT_EQ(format.alphaMode, D2D1_ALPHA_MODE_PREMULTIPLIED);

  // A second call changes nothing, whatever it is given.
  ID2D1HwndRenderTarget *first = gfx.Target;
  ID2D1SolidColorBrush *brush = gfx.Brush;
  // The new size and DPI are ignored because a target already exists: it stays 1x1 at 96 DPI with
  // the same brush.
  gfx.EnsureTarget(window.Handle(), 800, 600, 144.0f);
  EXPECT_EQ(gfx.Target, first);
  EXPECT_EQ(gfx.Brush, brush);
  EXPECT_EQ(PixelSizeOf(gfx.Target).width, 1u);
  EXPECT_EQ(DpiOf(gfx.Target), 96.0f);

  gfx.Resize(640, 480);
  EXPECT_EQ(PixelSizeOf(gfx.Target).width, 640u);
  EXPECT_EQ(PixelSizeOf(gfx.Target).height, 480u);
  // Resize applies the same one-pixel floor as EnsureTarget, so 0x0 becomes 1x1.
  gfx.Resize(0, 0);
  EXPECT_EQ(PixelSizeOf(gfx.Target).width, 1u);
  EXPECT_EQ(PixelSizeOf(gfx.Target).height, 1u);
  gfx.Resize(640, 480);

  // SetDpi changes the DPI of the same target and keeps its pixel size. The 640-pixel width
  // therefore spans 640 * 96 / 144, about 426.7 device-independent units.
  gfx.SetDpi(144.0f);
  EXPECT_EQ(DpiOf(gfx.Target), 144.0f);
  EXPECT_EQ(PixelSizeOf(gfx.Target).width, 640u); // the pixel size stays
  EXPECT_EQ(gfx.Target, first);
}

// When the brush cannot be made after the target was, EnsureTarget throws the brush's HRESULT and
// releases the target and its device context, leaving no half-built set behind. A later call with
// a working factory then builds everything anew.
TEST(Gfx, TargetWhoseBrushCannotBeMadeIsDroppedAndMadeAgainAtTheNextPaint) {
  // A target that offers SVG support but refuses the brush, and a factory that makes it.
  struct RefusingTarget : FakeTarget {
    // The device context handed out by QueryInterface; its release count shows whether Gfx let go
    // of it.
    FakeDeviceContext5 Context;
    RefusingTarget() {
      // Every QueryInterface answers with the fake context, so the failed EnsureTarget has a
      // device context to release as well as the target.
      Override(
          Testing::Slot::QueryInterface, +[](FakeCom *self, REFIID, void **object) -> HRESULT {
            *object = static_cast<RefusingTarget *>(self)->Context.As<ID2D1DeviceContext5>();
            return S_OK;
          });
      // The brush call fails with E_OUTOFMEMORY, the value expected back in the thrown
      // HResultError.
      Override(
          Testing::Slot::CreateSolidColorBrush,
          +[](FakeCom *, const D2D1_COLOR_F *, const D2D1_BRUSH_PROPERTIES *, ID2D1SolidColorBrush **) -> HRESULT {
            return E_OUTOFMEMORY;
          });
    }
  };
  // Factory whose CreateHwndRenderTarget hands out the refusing target.
  struct RefusingFactory : FakeCom {
    RefusingTarget Made;
    RefusingFactory() {
      Override(
          Testing::Slot::CreateHwndRenderTarget,
          +[](FakeCom *self, const D2D1_RENDER_TARGET_PROPERTIES *, const D2D1_HWND_RENDER_TARGET_PROPERTIES *,
              ID2D1HwndRenderTarget **target) -> HRESULT {
            *target = static_cast<RefusingFactory *>(self)->Made.As<ID2D1HwndRenderTarget>();
            return S_OK;
          });
    }
  };

  HiddenWindow window;
  RefusingFactory factory;
  Gfx gfx;
  // The real factory is set aside and put back after the failure, so the retry uses real Direct2D.
  ID2D1Factory1 *real = gfx.D2DFactory;
  gfx.D2DFactory = factory.As<ID2D1Factory1>();
  try {
    gfx.EnsureTarget(window.Handle(), 100, 100, 96.0f);
    // Reached only if EnsureTarget returned normally.
    ADD_FAILURE() << "no error for a missing brush";
  } catch (const HResultError &error) {
    EXPECT_EQ(error.Result(), E_OUTOFMEMORY);
  }
  // Nothing is left that would be drawn with a missing brush.
  EXPECT_EQ(gfx.Target, nullptr);
  EXPECT_EQ(gfx.Brush, nullptr);
  EXPECT_EQ(gfx.DeviceContext5, nullptr);
  // Each of the two fakes is released exactly once: dropped, neither leaked nor released twice.
  EXPECT_EQ(factory.Made.Releases, 1);
  EXPECT_EQ(factory.Made.Context.Releases, 1);

  // With Target null again, the next EnsureTarget builds a fresh target and brush, so the failure
  // left nothing that blocks a retry.
  gfx.D2DFactory = real;
  gfx.EnsureTarget(window.Handle(), 100, 100, 96.0f);
  EXPECT_NE(gfx.Target, nullptr);
  EXPECT_NE(gfx.Brush, nullptr);
  EXPECT_EQ(factory.Releases, 0);
}

// BrushFor recolours the single shared brush and returns it. The opacity argument goes into the
// colour's alpha while the brush's own opacity stays 1, so the two do not multiply.
TEST(Gfx, BrushForRecoloursTheOneBrushAndKeepsItsOpacity) {
  HiddenWindow window;
  Gfx gfx;
  gfx.EnsureTarget(window.Handle(), 100, 100, 96.0f);
  ID2D1SolidColorBrush *brush = gfx.BrushFor(0x3B82F6, 0.5f);
  EXPECT_EQ(brush, gfx.Brush);
  const D2D1_COLOR_F colour = brush->GetColor();
  const D2D1_COLOR_F expected = Gfx::ColorF(0x3B82F6, 0.5f);
  EXPECT_EQ(colour.r, expected.r);
  EXPECT_EQ(colour.g, expected.g);
  EXPECT_EQ(colour.b, expected.b);
  EXPECT_EQ(colour.a, 0.5f);
  EXPECT_EQ(brush->GetOpacity(), 1.0f);
}

// Draws a full frame of every kind of call on a real 144 DPI target. It checks that EndDraw
// succeeds and that the transform is back to identity after DrawIcon has placed its icon.
TEST(Gfx, RealFrameWithShapesClipsTextAndIconsEndsCleanly) {
  HiddenWindow window;
  Gfx gfx;
  gfx.EnsureTarget(window.Handle(), 480, 320, 144.0f);
  gfx.BeginFrame(0x0F1216);
  gfx.FillRoundRect(10, 10, 200, 80, 8, 0x171B21, 1.0f);
  gfx.DrawRoundRect(10, 10, 200, 80, 8, 0x2A313B, 1.0f, 1.0f);
  gfx.FillRect(0, 100, 300, 101, 0x2A313B, 0.5f);
  gfx.PushClip(0, 90, 300, 200);
  // DrawText returns the laid-out height; two lines in format 1 must give a positive height.
  const float height = gfx.DrawText(L"電腦環境檢測\n第二行", 1, 12, 95, 250, 0xE6E9EE, 0);
  gfx.PopClip();
  gfx.DrawIcon(L"circle-check", 0x22C55E, 12, 150, 16);
  // Called directly rather than through EndFrame, which ignores the result: a mismatched
  // clip or a bad call in the frame would show here.
  EXPECT_EQ(gfx.Target->EndDraw(nullptr, nullptr), S_OK);
  EXPECT_GT(height, 0.0f);

  // Zero-initialised, so a GetTransform that wrote nothing would fail the identity checks.
  D2D1_MATRIX_3X2_F transform{};
  gfx.Target->GetTransform(&transform);
  EXPECT_EQ(transform._11, 1.0f);
  EXPECT_EQ(transform._22, 1.0f);
  EXPECT_EQ(transform._31, 0.0f);
  EXPECT_EQ(transform._32, 0.0f);

  // And the ordinary way round, twice, on the same target.
  for (int frame = 0; frame < 2; ++frame) {
    gfx.BeginFrame(0x0F1216);
    gfx.FillRect(0, 0, 10, 10, 0xEF4444, 1.0f);
    gfx.EndFrame();
  }
  // After two ordinary frames the target is still the one EnsureTarget made.
  EXPECT_NE(gfx.Target, nullptr);
}

// Fakes record the geometry Gfx passes to the target. DrawRoundRect insets the outline by half the
// stroke width so that a stroke centred on it stays inside the given box. With width 2, the box
// 10,10,110,50 becomes 11,11,109,49; width 0 leaves it unchanged.
TEST(Gfx, ShapesUseTheRecolouredBrushAndStrokesStayInsideTheirBounds) {
  struct StrokeCase {
    float Width;
    D2D1_RECT_F Outline;
  };
  const StrokeCase strokes[] = {
      {1.0f, {10.5f, 10.5f, 109.5f, 49.5f}},
      {2.0f, {11.0f, 11.0f, 109.0f, 49.0f}},
      {0.0f, {10.0f, 10.0f, 110.0f, 50.0f}},
  };
  FakeTarget target;
  FakeBrush brush;
  Gfx gfx;
  // Plant puts the fake target and brush into gfx's fields, so no window or device is needed.
  Plant(gfx, target, brush);

  for (const StrokeCase &c : strokes) {
    SCOPED_TRACE(c.Width);
    // Cleared for each case so that index 0 is this case's call.
    target.Strokes.clear();
    gfx.DrawRoundRect(10, 10, 110, 50, 6, 0x3B82F6, c.Width, 0.75f);
    ASSERT_EQ(target.Strokes.size(), 1u);
    const FakeTarget::RoundedStroke &stroke = target.Strokes[0];
    EXPECT_EQ(stroke.Shape.rect.left, c.Outline.left);
    EXPECT_EQ(stroke.Shape.rect.top, c.Outline.top);
    EXPECT_EQ(stroke.Shape.rect.right, c.Outline.right);
    EXPECT_EQ(stroke.Shape.rect.bottom, c.Outline.bottom);
    EXPECT_EQ(stroke.Shape.radiusX, 6.0f); // the radius is not reduced by the inset
    EXPECT_EQ(stroke.Shape.radiusY, 6.0f);
    EXPECT_EQ(stroke.StrokeWidth, c.Width);
    EXPECT_EQ(stroke.Style, nullptr);
    EXPECT_EQ(stroke.Brush, gfx.Brush);
    // The 0.75 opacity argument arrives as the brush colour's alpha.
    EXPECT_EQ(brush.Colours.back().a, 0.75f);
    EXPECT_EQ(brush.Colours.back().b, 246 / 255.0f);
  }

  gfx.FillRoundRect(1, 2, 3, 4, 5, 0x22C55E, 1.0f);
  ASSERT_EQ(target.RoundedFills.size(), 1u);
  EXPECT_EQ(target.RoundedFills[0].first.rect.left, 1.0f);
  EXPECT_EQ(target.RoundedFills[0].first.rect.bottom, 4.0f);
  EXPECT_EQ(target.RoundedFills[0].first.radiusX, 5.0f);
  EXPECT_EQ(target.RoundedFills[0].first.radiusY, 5.0f);
  EXPECT_EQ(target.RoundedFills[0].second, gfx.Brush);
  EXPECT_EQ(brush.Colours.back().g, 0xC5 / 255.0f);

  gfx.FillRect(6, 7, 8, 9, 0xEF4444, 0.25f);
  ASSERT_EQ(target.Fills.size(), 1u);
  EXPECT_EQ(target.Fills[0].first.left, 6.0f);
  EXPECT_EQ(target.Fills[0].first.bottom, 9.0f);
  EXPECT_EQ(brush.Colours.back().r, 0xEF / 255.0f);
  EXPECT_EQ(brush.Colours.back().a, 0.25f);

  gfx.PushClip(0, 50, 400, 300);
  gfx.PopClip();
  ASSERT_EQ(target.Clips.size(), 1u);
  EXPECT_EQ(target.Clips[0].first.top, 50.0f);
  EXPECT_EQ(target.Clips[0].first.right, 400.0f);
  // Clips are pushed with aliased rather than anti-aliased edges.
  EXPECT_EQ(target.Clips[0].second, D2D1_ANTIALIAS_MODE_ALIASED);
  EXPECT_EQ(target.CallsTo(Testing::Slot::PopAxisAlignedClip), 1);

  gfx.DiscardDeviceResources(); // give the fakes back before they go
}

// A D2DERR_RECREATE_TARGET result from EndDraw makes EndFrame release the target, brush, device
// context and each cached SVG document once. Factories, text formats and cached icon texts
// survive, so the next EnsureTarget can rebuild.
TEST(Gfx, DeviceLossAtEndOfFrameDropsEveryDeviceObjectOnce) {
  HiddenWindow window;
  FakeTarget target;
  FakeBrush brush;
  FakeDeviceContext5 context;
  FakeCom documentA, documentB;
  Gfx gfx;
  Plant(gfx, target, brush, &context);
  // Two documents for one name, since the document cache is keyed by name and colour.
  gfx.IconDocuments[{L"info", 0x60A5FA}] = documentA.As<ID2D1SvgDocument>();
  gfx.IconDocuments[{L"info", 0x22C55E}] = documentB.As<ID2D1SvgDocument>();
  // Icon text does not depend on the device, so it must outlive device loss.
  gfx.IconTexts[L"info"] = L"<svg/>";
  const auto formats = gfx.Formats;
  ID2D1Factory1 *d2d = gfx.D2DFactory;
  IDWriteFactory *dwrite = gfx.DWriteFactory;

  target.Result = static_cast<HRESULT>(0x8899000C); // D2DERR_RECREATE_TARGET
  gfx.EndFrame();

  EXPECT_EQ(target.CallsTo(Testing::Slot::EndDraw), 1);
  EXPECT_EQ(gfx.Target, nullptr);
  EXPECT_EQ(gfx.Brush, nullptr);
  EXPECT_EQ(gfx.DeviceContext5, nullptr);
  EXPECT_TRUE(gfx.IconDocuments.empty());
  for (FakeCom *released : {static_cast<FakeCom *>(&target), static_cast<FakeCom *>(&brush),
                            static_cast<FakeCom *>(&context), &documentA, &documentB})
    EXPECT_EQ(released->Releases, 1);
  EXPECT_EQ(gfx.IconTexts.size(), 1u);
  EXPECT_EQ(gfx.Formats, formats);
  EXPECT_EQ(gfx.D2DFactory, d2d);
  EXPECT_EQ(gfx.DWriteFactory, dwrite);

  // The next paint starts over with a new target and brush.
  gfx.EnsureTarget(window.Handle(), 200, 100, 96.0f);
  EXPECT_NE(gfx.Target, nullptr);
  EXPECT_NE(gfx.Brush, nullptr);
}

// Only the device-loss code discards anything. Success, S_FALSE, generic failures and neighbouring
// codes leave every device object and document in place until Dispose.
TEST(Gfx, OtherEndOfFrameResultsChangeNothing) {
  const HRESULT results[] = {S_OK, S_FALSE, E_FAIL, static_cast<HRESULT>(0x88990001) /* wrong state */,
                             static_cast<HRESULT>(0x8899000D) /* neighbour of the device-loss code */};
  for (HRESULT result : results) {
    SCOPED_TRACE(result);
    FakeTarget target;
    FakeBrush brush;
    FakeDeviceContext5 context;
    FakeCom document;
    Gfx gfx;
    Plant(gfx, target, brush, &context);
    gfx.IconDocuments[{L"x", 0}] = document.As<ID2D1SvgDocument>();
    target.Result = result;
    gfx.EndFrame();
    EXPECT_EQ(gfx.Target, target.As<ID2D1HwndRenderTarget>());
    EXPECT_EQ(gfx.Brush, brush.As<ID2D1SolidColorBrush>());
    EXPECT_EQ(gfx.DeviceContext5, context.As<ID2D1DeviceContext5>());
    EXPECT_EQ(gfx.IconDocuments.size(), 1u);
    // A sum of zero means EndFrame released none of the four objects; after Dispose each was
    // released once.
    EXPECT_EQ(target.Releases + brush.Releases + context.Releases + document.Releases, 0);
    gfx.Dispose();
    EXPECT_EQ(target.Releases + brush.Releases + context.Releases + document.Releases, 4);
  }
}

// Dispose releases and nulls every COM pointer, factories and formats included, but keeps
// IconTexts. Repeated Dispose, Resize and SetDpi then find null pointers and do nothing.
TEST(Gfx, DisposeReleasesEverythingOnceAndIsHarmlessTwice) {
  HiddenWindow window;
  {
    Gfx gfx;
    gfx.EnsureTarget(window.Handle(), 100, 100, 96.0f);
    gfx.IconTexts[L"info"] = L"<svg/>";
    gfx.Dispose();
    EXPECT_EQ(gfx.Target, nullptr);
    EXPECT_EQ(gfx.Brush, nullptr);
    EXPECT_EQ(gfx.DeviceContext5, nullptr);
    EXPECT_EQ(gfx.D2DFactory, nullptr);
    EXPECT_EQ(gfx.DWriteFactory, nullptr);
    for (IDWriteTextFormat *format : gfx.Formats)
      EXPECT_EQ(format, nullptr);
    EXPECT_EQ(gfx.IconTexts.size(), 1u); // the texts outlive disposal
    gfx.Dispose();
    gfx.Resize(10, 10); // no target: nothing happens
    gfx.SetDpi(120.0f);
  } // and the destructor disposes a third time

  // Without a target only the styles and factories are released, each once: a style of our
  // own, kept alive here, must lose exactly the reference that Gfx held.
  Gfx gfx;
  // An extra reference is taken so the count can be read afterwards. Release returning 0 means
  // Dispose dropped exactly one reference, neither leaking it nor releasing it twice.
  IDWriteTextFormat *style = gfx.Formats[2];
  style->AddRef();
  gfx.Dispose();
  EXPECT_EQ(style->Release(), 0u);
  gfx.Dispose();
}

} // namespace
} // namespace Tarvelin
