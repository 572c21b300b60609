#pragma once

// Stand-in COM objects for the drawing layer's tests: Direct2D cannot be made to lose its
// device or to build SVG documents under Wine, so these take the place of a render target,
// brush, device context or document where a test must see or steer those calls.

#include <windows.h>

#include <d2d1_1.h>
#include <dwrite.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin::Testing {

// Vtable slots as documented: IUnknown's 3 methods, ID2D1Resource's 1, then each interface's
// own methods in order (ID2D1RenderTarget 53, ID2D1DeviceContext 35, ID2D1DeviceContext1 to 4
// 3 + 11 + 2 + 7). svg_interface_test.cpp checks every one against the declarations in use.
namespace Slot {
constexpr int QueryInterface = 0, AddRef = 1, Release = 2;
constexpr int BrushSetColor = 8;           // after ID2D1Brush's SetOpacity, SetTransform, GetOpacity, GetTransform
constexpr int CreateHwndRenderTarget = 14; // ID2D1Factory, after IUnknown and 11 methods of its own
constexpr int CreateSolidColorBrush = 8;
constexpr int FillRectangle = 17, DrawRoundedRectangle = 18, FillRoundedRectangle = 19;
constexpr int DrawTextLayout = 28, SetTransform = 30;
constexpr int PushAxisAlignedClip = 45, PopAxisAlignedClip = 46, Clear = 47, BeginDraw = 48, EndDraw = 49;
constexpr int RenderTargetLast = 56;  // ID2D1RenderTarget::IsSupported
constexpr int DeviceContextLast = 91; // ID2D1DeviceContext::FillOpacityMask
constexpr int CreateSvgDocument = DeviceContextLast + 3 + 11 + 2 + 7 + 1;
constexpr int DrawSvgDocument = CreateSvgDocument + 1;
} // namespace Slot

// A COM object with its own vtable. Every slot past IUnknown records its index in Calls and
// returns Result; tests put typed functions into single slots. Release counts its calls.
struct FakeCom {
  using AnyFunction = void (*)();
  static constexpr int SlotCount = 128;

  const AnyFunction *Vtable = nullptr; // must stay the first member: it is where COM finds the vtable
  std::array<AnyFunction, SlotCount> Table;
  ULONG References = 1;
  int Releases = 0;
  HRESULT Result = S_OK;
  std::vector<int> Calls;

  FakeCom() {
    Vtable = Table.data();
    Fill(std::make_integer_sequence<int, SlotCount>());
    Table[Slot::QueryInterface] = reinterpret_cast<AnyFunction>(&QueryInterfaceSlot);
    Table[Slot::AddRef] = reinterpret_cast<AnyFunction>(&AddRefSlot);
    Table[Slot::Release] = reinterpret_cast<AnyFunction>(&ReleaseSlot);
  }
  FakeCom(const FakeCom &) = delete;
  FakeCom &operator=(const FakeCom &) = delete;

  template <class Function> void Override(int slot, Function function) {
    Table[slot] = reinterpret_cast<AnyFunction>(function);
  }

  template <class Interface> Interface *As() { return reinterpret_cast<Interface *>(this); }

  int CallsTo(int slot) const {
    int count = 0;
    for (int call : Calls)
      count += call == slot;
    return count;
  }

private:
  template <int Index> static HRESULT STDMETHODCALLTYPE RecordSlot(FakeCom *self) {
    self->Calls.push_back(Index);
    return self->Result;
  }
  template <int... Index> void Fill(std::integer_sequence<int, Index...>) {
    ((Table[Index] = reinterpret_cast<AnyFunction>(&RecordSlot<Index>)), ...);
  }
  static HRESULT STDMETHODCALLTYPE QueryInterfaceSlot(FakeCom *, REFIID, void **object) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  static ULONG STDMETHODCALLTYPE AddRefSlot(FakeCom *self) { return ++self->References; }
  static ULONG STDMETHODCALLTYPE ReleaseSlot(FakeCom *self) {
    ++self->Releases;
    return --self->References;
  }
};

// A brush that remembers every colour it is given.
struct FakeBrush : FakeCom {
  std::vector<D2D1_COLOR_F> Colours;

  FakeBrush() {
    Override(
        Slot::BrushSetColor,
        +[](FakeCom *self, const D2D1_COLOR_F *colour) { static_cast<FakeBrush *>(self)->Colours.push_back(*colour); });
  }
};

// A render target that records the shapes, clips, texts and transforms drawn on it;
// EndDraw returns Result.
struct FakeTarget : FakeCom {
  struct RoundedStroke {
    D2D1_ROUNDED_RECT Shape;
    ID2D1Brush *Brush;
    float StrokeWidth;
    ID2D1StrokeStyle *Style;
  };
  struct TextDrawn {
    D2D1_POINT_2F Origin;
    float MaxWidth, MaxHeight;
    DWRITE_PARAGRAPH_ALIGNMENT Paragraph;
    DWRITE_TEXT_ALIGNMENT Alignment;
    ID2D1Brush *Brush;
    D2D1_DRAW_TEXT_OPTIONS Options;
    IDWriteTextLayout *Layout; // one reference of the fake's own, see ReleaseLayouts
  };

  std::vector<RoundedStroke> Strokes;
  std::vector<std::pair<D2D1_ROUNDED_RECT, ID2D1Brush *>> RoundedFills;
  std::vector<std::pair<D2D1_RECT_F, ID2D1Brush *>> Fills;
  std::vector<std::pair<D2D1_RECT_F, D2D1_ANTIALIAS_MODE>> Clips;
  std::vector<D2D1_MATRIX_3X2_F> Transforms;
  std::vector<TextDrawn> Texts;

  FakeTarget() {
    Override(
        Slot::DrawRoundedRectangle,
        +[](FakeCom *self, const D2D1_ROUNDED_RECT *shape, ID2D1Brush *brush, FLOAT width, ID2D1StrokeStyle *style) {
          static_cast<FakeTarget *>(self)->Strokes.push_back({*shape, brush, width, style});
        });
    Override(
        Slot::FillRoundedRectangle, +[](FakeCom *self, const D2D1_ROUNDED_RECT *shape, ID2D1Brush *brush) {
          static_cast<FakeTarget *>(self)->RoundedFills.emplace_back(*shape, brush);
        });
    Override(
        Slot::FillRectangle, +[](FakeCom *self, const D2D1_RECT_F *shape, ID2D1Brush *brush) {
          static_cast<FakeTarget *>(self)->Fills.emplace_back(*shape, brush);
        });
    Override(
        Slot::PushAxisAlignedClip, +[](FakeCom *self, const D2D1_RECT_F *clip, D2D1_ANTIALIAS_MODE mode) {
          static_cast<FakeTarget *>(self)->Clips.emplace_back(*clip, mode);
        });
    Override(
        Slot::SetTransform, +[](FakeCom *self, const D2D1_MATRIX_3X2_F *matrix) {
          static_cast<FakeTarget *>(self)->Transforms.push_back(*matrix);
        });
    Override(
        Slot::DrawTextLayout, +[](FakeCom *self, D2D1_POINT_2F origin, IDWriteTextLayout *layout, ID2D1Brush *brush,
                                  D2D1_DRAW_TEXT_OPTIONS options) {
          layout->AddRef();
          static_cast<FakeTarget *>(self)->Texts.push_back({origin, layout->GetMaxWidth(), layout->GetMaxHeight(),
                                                            layout->GetParagraphAlignment(), layout->GetTextAlignment(),
                                                            brush, options, layout});
        });
  }
  ~FakeTarget() { ReleaseLayouts(); }

  // Drops the fake's references to the layouts it was given and returns what each Release
  // answered: 0 when the caller had already released its own reference.
  std::vector<ULONG> ReleaseLayouts() {
    std::vector<ULONG> remaining;
    for (TextDrawn &text : Texts)
      if (text.Layout) {
        remaining.push_back(text.Layout->Release());
        text.Layout = nullptr;
      }
    return remaining;
  }
};

// A device context with SVG support: CreateSvgDocument reads the whole stream it is given,
// keeps a reference to it and answers a new fake document, or fails with CreateResult.
struct FakeDeviceContext5 : FakeCom {
  HRESULT CreateResult = S_OK;
  std::vector<std::string> StreamTexts;
  std::vector<D2D1_SIZE_F> Viewports;
  std::vector<IStream *> Streams;
  std::vector<std::unique_ptr<FakeCom>> Documents;
  std::vector<ID2D1SvgDocument *> Drawn;

  FakeDeviceContext5() {
    Override(
        Slot::CreateSvgDocument,
        +[](FakeCom *self, IStream *stream, D2D1_SIZE_F viewport, ID2D1SvgDocument **document) -> HRESULT {
          auto *context = static_cast<FakeDeviceContext5 *>(self);
          std::string text;
          char buffer[256];
          ULONG read = 0;
          while (stream->Read(buffer, sizeof buffer, &read) == S_OK && read > 0)
            text.append(buffer, read);
          stream->AddRef();
          context->Streams.push_back(stream);
          context->StreamTexts.push_back(text);
          context->Viewports.push_back(viewport);
          if (FAILED(context->CreateResult)) return context->CreateResult;
          context->Documents.push_back(std::make_unique<FakeCom>());
          *document = context->Documents.back()->As<ID2D1SvgDocument>();
          return S_OK;
        });
    Override(
        Slot::DrawSvgDocument, +[](FakeCom *self, ID2D1SvgDocument *document) {
          static_cast<FakeDeviceContext5 *>(self)->Drawn.push_back(document);
        });
  }
  ~FakeDeviceContext5() {
    for (IStream *stream : Streams)
      stream->Release();
  }
};

// Puts stand-ins in the place of the device objects of a Gfx. Before they go, the test takes
// them out again: DiscardDeviceResources, or the Gfx's own objects put back.
inline void Plant(Gfx &gfx, FakeTarget &target, FakeBrush &brush, FakeDeviceContext5 *context = nullptr) {
  gfx.Target = target.As<ID2D1HwndRenderTarget>();
  gfx.Brush = brush.As<ID2D1SolidColorBrush>();
  gfx.DeviceContext5 = context ? context->As<ID2D1DeviceContext5>() : nullptr;
}

} // namespace Tarvelin::Testing
