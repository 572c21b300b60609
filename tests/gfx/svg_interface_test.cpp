// The SVG interfaces are declared by hand; a method in the wrong vtable slot would call
// some other method on real Windows. These checks call each method on a recording object
// and compare the slot reached with the documented position.
#include <gtest/gtest.h>

#include <functional>

#include "gfx/fake_com.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin {
namespace {

using Testing::FakeCom;
namespace Slot = Testing::Slot;

struct SlotCase {
  const char *Method;
  int Expected;
  std::function<void(FakeCom &)> Call;
};

TEST(SvgInterface, MethodsReachTheirDocumentedSlots) {
  const D2D1_RECT_F rect{};
  const D2D1_ROUNDED_RECT rounded{};
  const D2D1_COLOR_F colour{};
  const D2D1_MATRIX_3X2_F matrix{};
  const SlotCase cases[] = {
      // Declarations of this tool chain's headers, against the documented order: they anchor
      // the counting below and the slots that the other gfx tests fake.
      {"ID2D1SolidColorBrush::SetColor", Slot::BrushSetColor,
       [&](FakeCom &f) { f.As<ID2D1SolidColorBrush>()->SetColor(&colour); }},
      {"ID2D1Factory::CreateHwndRenderTarget", Slot::CreateHwndRenderTarget,
       [&](FakeCom &f) { f.As<ID2D1Factory1>()->CreateHwndRenderTarget(nullptr, nullptr, nullptr); }},
      {"CreateSolidColorBrush", Slot::CreateSolidColorBrush,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->CreateSolidColorBrush(&colour, nullptr, nullptr); }},
      {"FillRectangle", Slot::FillRectangle,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->FillRectangle(&rect, nullptr); }},
      {"DrawRoundedRectangle", Slot::DrawRoundedRectangle,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->DrawRoundedRectangle(&rounded, nullptr, 1.0f, nullptr); }},
      {"FillRoundedRectangle", Slot::FillRoundedRectangle,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->FillRoundedRectangle(&rounded, nullptr); }},
      {"DrawTextLayout", Slot::DrawTextLayout,
       [&](FakeCom &f) {
         f.As<ID2D1RenderTarget>()->DrawTextLayout(D2D1_POINT_2F{}, nullptr, nullptr, D2D1_DRAW_TEXT_OPTIONS_NONE);
       }},
      {"SetTransform", Slot::SetTransform, [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->SetTransform(&matrix); }},
      {"PushAxisAlignedClip", Slot::PushAxisAlignedClip,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->PushAxisAlignedClip(&rect, D2D1_ANTIALIAS_MODE_ALIASED); }},
      {"PopAxisAlignedClip", Slot::PopAxisAlignedClip,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->PopAxisAlignedClip(); }},
      {"Clear", Slot::Clear, [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->Clear(&colour); }},
      {"BeginDraw", Slot::BeginDraw, [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->BeginDraw(); }},
      {"EndDraw", Slot::EndDraw, [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->EndDraw(nullptr, nullptr); }},
      {"IsSupported (last of ID2D1RenderTarget)", Slot::RenderTargetLast,
       [&](FakeCom &f) { f.As<ID2D1RenderTarget>()->IsSupported(nullptr); }},
      {"FillOpacityMask (last of ID2D1DeviceContext)", Slot::DeviceContextLast,
       [&](FakeCom &f) {
         f.As<ID2D1DeviceContext>()->FillOpacityMask(nullptr, nullptr, static_cast<const D2D1_RECT_F *>(nullptr),
                                                     nullptr);
       }},
      // Our own declarations: 23 methods of ID2D1DeviceContext1 to 4 lie in between.
      {"CreateSvgDocument", 115,
       [&](FakeCom &f) {
         ID2D1SvgDocument *document = nullptr;
         f.As<ID2D1DeviceContext5>()->CreateSvgDocument(nullptr, D2D1_SIZE_F{24.0f, 24.0f}, &document);
       }},
      {"DrawSvgDocument", 116, [&](FakeCom &f) { f.As<ID2D1DeviceContext5>()->DrawSvgDocument(nullptr); }},
      {"CreateColorContextFromSimpleColorProfile (last of ID2D1DeviceContext5)", 118,
       [&](FakeCom &f) { f.As<ID2D1DeviceContext5>()->CreateColorContextFromSimpleColorProfile(); }},
  };
  for (const SlotCase &c : cases) {
    FakeCom fake;
    c.Call(fake);
    ASSERT_EQ(fake.Calls.size(), 1u) << c.Method;
    EXPECT_EQ(fake.Calls[0], c.Expected) << c.Method;
  }
  EXPECT_EQ(Slot::CreateSvgDocument, 115);
  EXPECT_EQ(Slot::DrawSvgDocument, 116);
}

TEST(SvgInterface, DeviceContext5IdentifierIsTheDocumentedOne) {
  wchar_t text[40] = {};
  ASSERT_GT(StringFromGUID2(Platform::IID_ID2D1DeviceContext5, text, 40), 0);
  EXPECT_STREQ(text, L"{7836D248-68CC-4DF6-B9E8-DE991BF62EB7}");
}

} // namespace
} // namespace Tarvelin
