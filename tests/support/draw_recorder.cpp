/*
 * Lets a test record what a Gfx draws and compare it with expected Drawn values. Parts discards
 * the Gfx's device resources and plants a recording target, a fake brush, a recording device
 * context and a recording DirectWrite factory in their place. Overridden vtable slots turn each
 * draw into a Drawn. Shapes take their colour from the brush's last colour. Text takes its text,
 * style and box from the factory's record of the layout. Icons take their name and colour from the
 * Gfx's icon cache and their place and size from the last transform. ClearTo, RectFill and the
 * other builders make the expected values, which SameCall and ExpectSameCalls compare with a 0.01
 * tolerance on geometry.
 */
#include "support/draw_recorder.h"

#include <windows.h>

#include <d2d1_1.h>
#include <dwrite.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>

#include "gfx/fake_com.h"
#include "gfx/gfx.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin::Testing {

namespace {

// Packs the rounded channels as 0xRRGGBB and drops alpha. For example, r = 1, g = 0.5, b = 0 gives
// 255, lround(127.5) = 128 and 0, which is 0xFF8000.
int32_t ColourOf(const D2D1_COLOR_F &colour) {
  const auto channel = [](float value) { return static_cast<int32_t>(std::lround(value * 255.0f)); };
  return channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// The first call, with no buffer, returns the byte count needed, and the second fills the buffer.
// The empty case returns early because a zero length makes the conversion fail.
std::string Utf8(const std::wstring &text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// Names used only by PrintTo; "?" is reached only for a value outside the enum.
const char *NameOf(Drawn::Kind kind) {
  switch (kind) {
  case Drawn::Kind::Clear: return "Clear";
  case Drawn::Kind::Fill: return "Fill";
  case Drawn::Kind::FillRounded: return "FillRounded";
  case Drawn::Kind::Outline: return "Outline";
  case Drawn::Kind::PushClip: return "PushClip";
  case Drawn::Kind::PopClip: return "PopClip";
  case Drawn::Kind::Text: return "Text";
  case Drawn::Kind::Icon: return "Icon";
  }
  return "?";
}

// Fields not set here keep Drawn's defaults, so a shape carries no text, style or stroke.
Drawn Shape(Drawn::Kind kind, float left, float top, float right, float bottom) {
  Drawn call;
  call.What = kind;
  call.Left = left, call.Top = top, call.Right = right, call.Bottom = bottom;
  return call;
}

// A layout as it was made: what was laid out, in which style and box.
struct Layout {
  std::wstring Text;
  int32_t Style = -1;
  float Width = 0, Height = 0;
};

} // namespace

// The real DirectWrite factory behind one that notes every text layout it makes.
class RecordingFactory final : public IDWriteFactory {
public:
  RecordingFactory(IDWriteFactory *real, const Tarvelin::Gfx &gfx, DrawRecorder &recorder)
      : real_(real), gfx_(gfx), recorder_(recorder) {}

  // The latest layout made at each address; a drawn layout is always the latest one there.
  std::map<IDWriteTextLayout *, Layout> Layouts;

  IDWriteFactory *Real() const { return real_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override {
    return real_->QueryInterface(id, object);
  }
  // Lives as long as the recorder: the Gfx never releases a factory it did not make.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateTextLayout(const WCHAR *text, UINT32 length, IDWriteTextFormat *format, FLOAT width,
                                             FLOAT height, IDWriteTextLayout **layout) override {
    std::wstring laid(text, length);
    // Failure injection. When FailLayoutOf holds this text, LayoutsToPass counts down only
    // matching layouts, and the one asked for at 0 fails and clears the request. With
    // LayoutsToPass = 1, the first matching layout passes and the second fails.
    if (recorder_.FailLayoutOf == laid && recorder_.LayoutsToPass-- == 0) {
      recorder_.FailLayoutOf.reset();
      *layout = nullptr;
      return E_FAIL;
    }
    const HRESULT made = real_->CreateTextLayout(text, length, format, width, height, layout);
    if (SUCCEEDED(made)) Layouts[*layout] = {std::move(laid), StyleOf(format), width, height};
    return made;
  }

  HRESULT STDMETHODCALLTYPE GetSystemFontCollection(IDWriteFontCollection **collection, WINBOOL check) override {
    return real_->GetSystemFontCollection(collection, check);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomFontCollection(IDWriteFontCollectionLoader *loader, const void *key,
                                                       UINT32 size, IDWriteFontCollection **collection) override {
    return real_->CreateCustomFontCollection(loader, key, size, collection);
  }
  HRESULT STDMETHODCALLTYPE RegisterFontCollectionLoader(IDWriteFontCollectionLoader *loader) override {
    return real_->RegisterFontCollectionLoader(loader);
  }
  HRESULT STDMETHODCALLTYPE UnregisterFontCollectionLoader(IDWriteFontCollectionLoader *loader) override {
    return real_->UnregisterFontCollectionLoader(loader);
  }
  HRESULT STDMETHODCALLTYPE CreateFontFileReference(const WCHAR *path, const FILETIME *time,
                                                    IDWriteFontFile **file) override {
    return real_->CreateFontFileReference(path, time, file);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomFontFileReference(const void *key, UINT32 size, IDWriteFontFileLoader *loader,
                                                          IDWriteFontFile **file) override {
    return real_->CreateCustomFontFileReference(key, size, loader, file);
  }
  HRESULT STDMETHODCALLTYPE CreateFontFace(DWRITE_FONT_FACE_TYPE type, UINT32 count, IDWriteFontFile *const *files,
                                           UINT32 index, DWRITE_FONT_SIMULATIONS simulations,
                                           IDWriteFontFace **face) override {
    return real_->CreateFontFace(type, count, files, index, simulations, face);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderingParams(IDWriteRenderingParams **params) override {
    return real_->CreateRenderingParams(params);
  }
  HRESULT STDMETHODCALLTYPE CreateMonitorRenderingParams(HMONITOR monitor, IDWriteRenderingParams **params) override {
    return real_->CreateMonitorRenderingParams(monitor, params);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomRenderingParams(FLOAT gamma, FLOAT contrast, FLOAT level,
                                                        DWRITE_PIXEL_GEOMETRY geometry, DWRITE_RENDERING_MODE mode,
                                                        IDWriteRenderingParams **params) override {
    return real_->CreateCustomRenderingParams(gamma, contrast, level, geometry, mode, params);
  }
  HRESULT STDMETHODCALLTYPE RegisterFontFileLoader(IDWriteFontFileLoader *loader) override {
    return real_->RegisterFontFileLoader(loader);
  }
  HRESULT STDMETHODCALLTYPE UnregisterFontFileLoader(IDWriteFontFileLoader *loader) override {
    return real_->UnregisterFontFileLoader(loader);
  }
  HRESULT STDMETHODCALLTYPE CreateTextFormat(const WCHAR *family, IDWriteFontCollection *collection,
                                             DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                                             DWRITE_FONT_STRETCH stretch, FLOAT size, const WCHAR *locale,
                                             IDWriteTextFormat **format) override {
    return real_->CreateTextFormat(family, collection, weight, style, stretch, size, locale, format);
  }
  HRESULT STDMETHODCALLTYPE CreateTypography(IDWriteTypography **typography) override {
    return real_->CreateTypography(typography);
  }
  HRESULT STDMETHODCALLTYPE GetGdiInterop(IDWriteGdiInterop **interop) override {
    return real_->GetGdiInterop(interop);
  }
  HRESULT STDMETHODCALLTYPE CreateGdiCompatibleTextLayout(const WCHAR *text, UINT32 length, IDWriteTextFormat *format,
                                                          FLOAT width, FLOAT height, FLOAT pixelsPerDip,
                                                          const DWRITE_MATRIX *transform, WINBOOL natural,
                                                          IDWriteTextLayout **layout) override {
    return real_->CreateGdiCompatibleTextLayout(text, length, format, width, height, pixelsPerDip, transform, natural,
                                                layout);
  }
  HRESULT STDMETHODCALLTYPE CreateEllipsisTrimmingSign(IDWriteTextFormat *format, IDWriteInlineObject **sign) override {
    return real_->CreateEllipsisTrimmingSign(format, sign);
  }
  HRESULT STDMETHODCALLTYPE CreateTextAnalyzer(IDWriteTextAnalyzer **analyzer) override {
    return real_->CreateTextAnalyzer(analyzer);
  }
  HRESULT STDMETHODCALLTYPE CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD method, const WCHAR *locale,
                                                     WINBOOL ignoreOverride,
                                                     IDWriteNumberSubstitution **substitution) override {
    return real_->CreateNumberSubstitution(method, locale, ignoreOverride, substitution);
  }
  HRESULT STDMETHODCALLTYPE CreateGlyphRunAnalysis(const DWRITE_GLYPH_RUN *run, FLOAT pixelsPerDip,
                                                   const DWRITE_MATRIX *transform, DWRITE_RENDERING_MODE rendering,
                                                   DWRITE_MEASURING_MODE measuring, FLOAT x, FLOAT y,
                                                   IDWriteGlyphRunAnalysis **analysis) override {
    return real_->CreateGlyphRunAnalysis(run, pixelsPerDip, transform, rendering, measuring, x, y, analysis);
  }

private:
  // The index in the Gfx's Formats array is the style number; -1 means the format did not come
  // from the Gfx.
  int32_t StyleOf(IDWriteTextFormat *format) const {
    for (int32_t index = 0; index < Tarvelin::Gfx::FormatCount; ++index)
      if (gfx_.Formats[index] == format) return index;
    return -1;
  }

  IDWriteFactory *real_;
  const Tarvelin::Gfx &gfx_;
  DrawRecorder &recorder_;
};

// The stand-ins, each able to reach the recorder from the fake's own pointer.
struct DrawRecorder::Parts {
  // Override takes plain function pointers, so Owner is how a slot function gets back from the
  // fake to Parts.
  struct RecordingTarget : FakeCom {
    Parts *Owner = nullptr;
  };
  struct RecordingContext : FakeDeviceContext5 {
    Parts *Owner = nullptr;
  };

  Parts(Tarvelin::Gfx &gfx, DrawRecorder &recorder)
      : Gfx(gfx), Recorder(recorder), Factory(gfx.DWriteFactory, gfx, recorder) {
    Target.Owner = this;
    Context.Owner = this;
    Target.Override(
        Slot::Clear, +[](FakeCom *self, const D2D1_COLOR_F *colour) {
          // A clear records its own colour argument, not the brush's colour.
          Drawn call = ClearTo(ColourOf(*colour));
          call.Opacity = colour->a;
          OwnerOf(self).Record(std::move(call));
        });
    Target.Override(
        Slot::FillRectangle, +[](FakeCom *self, const D2D1_RECT_F *shape, ID2D1Brush *) {
          OwnerOf(self).RecordShape(Shape(Drawn::Kind::Fill, shape->left, shape->top, shape->right, shape->bottom));
        });
    Target.Override(
        Slot::FillRoundedRectangle, +[](FakeCom *self, const D2D1_ROUNDED_RECT *shape, ID2D1Brush *) {
          const D2D1_RECT_F &r = shape->rect;
          Drawn call = Shape(Drawn::Kind::FillRounded, r.left, r.top, r.right, r.bottom);
          call.Radius = shape->radiusX;
          OwnerOf(self).RecordShape(std::move(call));
        });
    Target.Override(
        Slot::DrawRoundedRectangle,
        +[](FakeCom *self, const D2D1_ROUNDED_RECT *shape, ID2D1Brush *, FLOAT stroke, ID2D1StrokeStyle *) {
          // Back to the bounds given to DrawRoundRect, which insets its path by half the stroke.
          const D2D1_RECT_F &r = shape->rect;
          const float half = stroke * 0.5f;
          // Example: a rect from 10 to 30 with stroke 2 is recorded from 9 to 31.
          Drawn call = Shape(Drawn::Kind::Outline, r.left - half, r.top - half, r.right + half, r.bottom + half);
          call.Radius = shape->radiusX;
          call.Stroke = stroke;
          OwnerOf(self).RecordShape(std::move(call));
        });
    Target.Override(
        Slot::PushAxisAlignedClip, +[](FakeCom *self, const D2D1_RECT_F *clip, D2D1_ANTIALIAS_MODE) {
          OwnerOf(self).Record(ClipTo(clip->left, clip->top, clip->right, clip->bottom));
        });
    Target.Override(
        Slot::PopAxisAlignedClip, +[](FakeCom *self) { OwnerOf(self).Record(Unclip()); });
    Target.Override(
        Slot::SetTransform, +[](FakeCom *self, const D2D1_MATRIX_3X2_F *matrix) { OwnerOf(self).Transform = *matrix; });
    Target.Override(
        Slot::DrawTextLayout,
        +[](FakeCom *self, D2D1_POINT_2F origin, IDWriteTextLayout *layout, ID2D1Brush *, D2D1_DRAW_TEXT_OPTIONS) {
          Parts &parts = OwnerOf(self);
          // at throws std::out_of_range for a layout that was not made through the recording
          // factory.
          const Layout &laid = parts.Factory.Layouts.at(layout);
          Drawn call;
          call.What = Drawn::Kind::Text;
          call.Left = origin.x, call.Top = origin.y;
          call.Width = laid.Width, call.Height = laid.Height;
          call.Style = laid.Style;
          call.Text = laid.Text;
          call.Centred = layout->GetParagraphAlignment() == DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
          parts.RecordShape(std::move(call));
        });
    Context.Override(
        Slot::DrawSvgDocument, +[](FakeCom *self, ID2D1SvgDocument *document) {
          // The slot is installed on Context, not Target, so it casts to RecordingContext; OwnerOf
          // would cast to the wrong type.
          static_cast<RecordingContext *>(self)->Owner->RecordIcon(document);
        });

    // Whatever target the Gfx had goes; its own factory stays behind the recording one.
    gfx.DiscardDeviceResources();
    gfx.Target = Target.As<ID2D1HwndRenderTarget>();
    gfx.Brush = Brush.As<ID2D1SolidColorBrush>();
    gfx.DeviceContext5 = Context.As<ID2D1DeviceContext5>();
    gfx.DWriteFactory = &Factory;
  }

  // Discarding first makes the Gfx let go of the fakes while they still exist. Restoring the real
  // factory leaves the Gfx able to lay out text after the recorder is gone.
  ~Parts() {
    Gfx.DiscardDeviceResources();
    Gfx.DWriteFactory = Factory.Real();
  }

  // Valid only for the Target fake; slots on Context reach their owner through RecordingContext.
  static Parts &OwnerOf(FakeCom *self) { return *static_cast<RecordingTarget *>(self)->Owner; }

  void Record(Drawn call) { Recorder.Calls.push_back(std::move(call)); }

  // Colour and opacity are the brush's, set just before the call.
  void RecordShape(Drawn call) {
    // Before any colour is set, a shape records black at opacity 0.
    const D2D1_COLOR_F colour = Brush.Colours.empty() ? D2D1_COLOR_F{} : Brush.Colours.back();
    call.Colour = ColourOf(colour);
    call.Opacity = colour.a;
    Record(std::move(call));
  }

  // The document's name and colour are its key in the Gfx's cache; the place and size its transform.
  void RecordIcon(ID2D1SvgDocument *document) {
    Drawn call;
    call.What = Drawn::Kind::Icon;
    // A document missing from the cache leaves Text empty and Colour at its default.
    for (const auto &[key, cached] : Gfx.IconDocuments)
      if (cached == document) call.Text = key.first, call.Colour = key.second;
    call.Opacity = 1;
    call.Left = Transform.dx, call.Top = Transform.dy;
    // The size is the scale times 24: m11 = 0.75 records a width of 18.
    call.Width = Transform.m11 * 24, call.Height = Transform.m22 * 24;
    Record(std::move(call));
  }

  Tarvelin::Gfx &Gfx;
  DrawRecorder &Recorder;
  RecordingFactory Factory;
  RecordingTarget Target;
  FakeBrush Brush;
  RecordingContext Context;
  // Identity until the first SetTransform, so an icon drawn before any transform is recorded at 0,
  // 0 with size 24.
  D2D1_MATRIX_3X2_F Transform{1, 0, 0, 1, 0, 0};
};

// Parts gets the recorder itself so the slot functions can append to Calls.
DrawRecorder::DrawRecorder(Tarvelin::Gfx &gfx) : parts_(std::make_unique<Parts>(gfx, *this)) {}

DrawRecorder::~DrawRecorder() = default;

int DrawRecorder::CountOf(Drawn::Kind kind) const {
  int count = 0;
  // A bool comparison adds 1 for each call of the kind and 0 otherwise.
  for (const Drawn &call : Calls)
    count += call.What == kind;
  return count;
}

Drawn ClearTo(int32_t colour) {
  Drawn call;
  call.What = Drawn::Kind::Clear;
  call.Colour = colour;
  // An expected clear is opaque; the recorded one takes its opacity from the cleared colour's
  // alpha.
  call.Opacity = 1;
  return call;
}

Drawn RectFill(float left, float top, float right, float bottom, int32_t colour, float opacity) {
  Drawn call = Shape(Drawn::Kind::Fill, left, top, right, bottom);
  call.Colour = colour;
  call.Opacity = opacity;
  return call;
}

Drawn RoundFill(float left, float top, float right, float bottom, float radius, int32_t colour, float opacity) {
  Drawn call = RectFill(left, top, right, bottom, colour, opacity);
  call.What = Drawn::Kind::FillRounded;
  call.Radius = radius;
  return call;
}

// The bounds are those passed to the drawing call before its half-stroke inset, the same bounds
// the DrawRoundedRectangle slot rebuilds.
Drawn RoundOutline(float left, float top, float right, float bottom, float radius, int32_t colour, float stroke,
                   float opacity) {
  Drawn call = RoundFill(left, top, right, bottom, radius, colour, opacity);
  call.What = Drawn::Kind::Outline;
  call.Stroke = stroke;
  return call;
}

Drawn ClipTo(float left, float top, float right, float bottom) {
  return Shape(Drawn::Kind::PushClip, left, top, right, bottom);
}

// All zero, matching what the PopAxisAlignedClip slot records.
Drawn Unclip() { return Shape(Drawn::Kind::PopClip, 0, 0, 0, 0); }

Drawn TextAt(std::wstring text, int32_t style, float x, float y, float maxWidth, int32_t colour, float maxHeight) {
  Drawn call;
  call.What = Drawn::Kind::Text;
  call.Left = x, call.Top = y;
  // Mirrors DrawText: only a positive height is kept and centred. A zero, negative or NaN height
  // (NaN > 0 is false) gives Unlimited and near alignment.
  call.Width = maxWidth, call.Height = maxHeight > 0 ? maxHeight : Unlimited;
  call.Centred = maxHeight > 0;
  call.Colour = colour;
  call.Opacity = 1;
  call.Style = style;
  call.Text = std::move(text);
  return call;
}

Drawn IconAt(std::wstring name, int32_t colour, float x, float y, float size) {
  Drawn call;
  call.What = Drawn::Kind::Icon;
  call.Left = x, call.Top = y;
  // Icons are square: one size sets both width and height.
  call.Width = call.Height = size;
  call.Colour = colour;
  call.Opacity = 1;
  call.Text = std::move(name);
  return call;
}

testing::AssertionResult SameCall(const Drawn &actual, const Drawn &expected) {
  // Kind, text, style, colour, opacity and centring must match exactly; only the coordinates, box,
  // radius and stroke may differ by up to 0.01.
  const auto close = [](float a, float b) { return std::fabs(a - b) <= 0.01f; };
  const bool same = actual.What == expected.What && actual.Text == expected.Text && actual.Style == expected.Style &&
                    actual.Colour == expected.Colour && actual.Opacity == expected.Opacity &&
                    actual.Centred == expected.Centred && close(actual.Left, expected.Left) &&
                    close(actual.Top, expected.Top) && close(actual.Right, expected.Right) &&
                    close(actual.Bottom, expected.Bottom) && close(actual.Width, expected.Width) &&
                    close(actual.Height, expected.Height) && close(actual.Radius, expected.Radius) &&
                    close(actual.Stroke, expected.Stroke);
  if (same) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "drawn    " << testing::PrintToString(actual) << "\nexpected "
                                     << testing::PrintToString(expected);
}

// Pairs are compared up to the shorter list, then each surplus call is reported by index as extra
// or missing, so one inserted call shows as mismatches plus one extra.
void ExpectSameCalls(const std::vector<Drawn> &actual, const std::vector<Drawn> &expected) {
  const size_t common = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < common; ++i)
    EXPECT_TRUE(SameCall(actual[i], expected[i])) << "call " << i;
  EXPECT_EQ(actual.size(), expected.size());
  for (size_t i = common; i < actual.size(); ++i)
    ADD_FAILURE() << "extra call " << i << ": " << testing::PrintToString(actual[i]);
  for (size_t i = common; i < expected.size(); ++i)
    ADD_FAILURE() << "missing call " << i << ": " << testing::PrintToString(expected[i]);
}

void PrintTo(const Drawn &call, std::ostream *out) {
  char colour[16];
  // The buffer holds '#', up to eight hex digits and the null, so even a negative colour cast to
  // unsigned fits.
  std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(call.Colour));
  *out << NameOf(call.What) << " (" << call.Left << ", " << call.Top << ", " << call.Right << ", " << call.Bottom
       << ") box " << call.Width << " x " << call.Height << " radius " << call.Radius << " stroke " << call.Stroke
       << " " << colour << " @" << call.Opacity;
  // Style and centring are printed only for text, the one kind whose records carry them.
  if (call.What == Drawn::Kind::Text) *out << " style " << call.Style << (call.Centred ? " centred" : "");
  if (!call.Text.empty()) *out << " \"" << Utf8(call.Text) << "\"";
}

} // namespace Tarvelin::Testing
