#pragma once

#include <windows.h>

#include <d2d1_1.h>
#include <dwrite.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "checks/report.h"
#include "platform/hresult_error.h"

// <windows.h> maps DrawText to the user32 function; Gfx has its own DrawText.
#undef DrawText

// Declared in platform/d2d1_svg.h; only pointers are held here.
struct ID2D1DeviceContext5;
struct ID2D1SvgDocument;

namespace Tarvelin {

// Width and height of a measured text, in device-independent pixels.
struct TextSize {
  float Width = 0;
  float Height = 0;
};

// The program's one drawing object: factories, the five text styles, the window's render
// target with its brush, and the icon caches. Main thread only. Failed calls throw HResultError.
//
// Coordinates and sizes are DIPs (1/96 inch) except the pixel sizes of EnsureTarget and Resize.
// Colours are 0xRRGGBB; bits 24..31 are ignored.
//
// Every paint: EnsureTarget, BeginFrame, drawing (shapes, clips, text, icons), EndFrame.
// Each PushClip is matched by a PopClip inside the frame.
class Gfx {
public:
  // Text style indices (FormatIndex): 0 header title, 1 secondary text, 2 card and row titles,
  // 3 footer line, 4 button labels.
  static constexpr int32_t FormatCount = 5;

  // Makes both factories and the five text styles; throws when any of them cannot be made.
  Gfx();
  ~Gfx();
  Gfx(const Gfx &) = delete;
  Gfx &operator=(const Gfx &) = delete;

  // Releases everything the object holds; harmless when repeated.
  void Dispose();

  // Render target life. EnsureTarget makes the target (at least 1 x 1 pixels), its device
  // context for icons and the brush when there is no target, and otherwise does nothing.
  // Resize and SetDpi change an existing target in place and do nothing without one.
  void EnsureTarget(HWND window, uint32_t pixelWidth, uint32_t pixelHeight, float dpi);
  void Resize(uint32_t pixelWidth, uint32_t pixelHeight);
  void SetDpi(float dpi);

  // BeginFrame clears to the opaque colour. EndFrame drops the device objects when the device
  // was lost; every other end-of-frame result is ignored.
  void BeginFrame(int32_t colour);
  void EndFrame();
  void DiscardDeviceResources();

  // The one brush, recoloured; borrowed by the caller, never released by it.
  ID2D1SolidColorBrush *BrushFor(int32_t colour, float opacity);

  void FillRoundRect(float left, float top, float right, float bottom, float radius, int32_t colour, float opacity);
  // The stroke lies inside the given bounds: its outline is inset by half the stroke width.
  void DrawRoundRect(float left, float top, float right, float bottom, float radius, int32_t colour, float strokeWidth,
                     float opacity);
  void FillRect(float left, float top, float right, float bottom, int32_t colour, float opacity);
  // Aliased axis-aligned clip.
  void PushClip(float left, float top, float right, float bottom);
  void PopClip();

  static D2D1_COLOR_F ColorF(int32_t colour, float opacity);

  // Text. A style outside 0..4 throws std::out_of_range before any layout is made.
  // A maximum width below 1 counts as 1; a maximum height that is not positive (NaN too) as 10000.
  // CreateLayout's result belongs to the caller, who releases it.
  IDWriteTextLayout *CreateLayout(std::wstring_view text, int32_t format, float maxWidth, float maxHeight);
  TextSize MeasureText(std::wstring_view text, int32_t format, float maxWidth);
  // Width of a button label in style 4 within 400 DIP.
  float MeasureLabelWidth(std::wstring_view label);
  // Draws inside a frame, clipped to its box, opaque; a positive maxHeight centres the lines
  // vertically in the box. Returns the height of all laid-out lines.
  float DrawText(std::wstring_view text, int32_t format, float x, float y, float maxWidth, int32_t colour,
                 float maxHeight);

  // Icons: the embedded SVG document "icon." + name in one colour, scaled to size x size at (x, y).
  // Draws nothing where the target has no SVG support or the name is unknown.
  void DrawIcon(std::wstring_view name, int32_t colour, float x, float y, float size);
  // A new document owned by the caller, or null. Used by DrawIcon.
  ID2D1SvgDocument *LoadIconDocument(std::wstring_view name, int32_t colour);

  // Level look; values outside Pass..Fail look like Info.
  static int32_t LevelColor(Level level);
  static std::wstring_view LevelIcon(Level level);

  // Makes one text style; the caller owns the result. Used by the constructor.
  IDWriteTextFormat *CreateFormat(float size, int32_t weight);

  // State. Every non-null pointer holds one reference of its own and is released and nulled
  // in one step. Brush, DeviceContext5 and IconDocuments belong to Target and go with it;
  // Formats, IconTexts and the factories survive device loss.
  std::array<IDWriteTextFormat *, FormatCount> Formats{};
  std::map<std::pair<std::wstring, int32_t>, ID2D1SvgDocument *> IconDocuments;
  std::map<std::wstring, std::wstring, std::less<>> IconTexts;
  ID2D1Factory1 *D2DFactory = nullptr;
  IDWriteFactory *DWriteFactory = nullptr;
  ID2D1HwndRenderTarget *Target = nullptr;
  ID2D1DeviceContext5 *DeviceContext5 = nullptr; // null where the target has no SVG support
  ID2D1SolidColorBrush *Brush = nullptr;
};

} // namespace Tarvelin
