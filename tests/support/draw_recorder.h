#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Tarvelin {
class Gfx;
}

namespace Tarvelin::Testing {

// One drawing call of a paint, in the terms of the Gfx call that made it.
struct Drawn {
  enum class Kind { Clear, Fill, FillRounded, Outline, PushClip, PopClip, Text, Icon };
  Kind What = Kind::Fill;
  // Shapes and clips: the rectangle as given to Gfx (an outline's bounds, before Gfx insets
  // it by half the stroke). Texts and icons: Left and Top are the top-left corner.
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Texts: the layout box (an unlimited height is the 10000 that Gfx gives the layout).
  // Icons: the square's side in both.
  float Width = 0, Height = 0;
  float Radius = 0; // rounded shapes
  float Stroke = 0; // outlines
  int32_t Colour = 0;
  float Opacity = 0;
  int32_t Style = -1;   // texts
  std::wstring Text;    // texts; the icon name for icons
  bool Centred = false; // texts: lines centred vertically in the box
};

// The layout height DrawText gives a text without a height limit.
inline constexpr float Unlimited = 10000;

Drawn ClearTo(int32_t colour);
Drawn RectFill(float left, float top, float right, float bottom, int32_t colour, float opacity = 1);
Drawn RoundFill(float left, float top, float right, float bottom, float radius, int32_t colour, float opacity = 1);
Drawn RoundOutline(float left, float top, float right, float bottom, float radius, int32_t colour, float stroke,
                   float opacity);
Drawn ClipTo(float left, float top, float right, float bottom);
Drawn Unclip();
// A text drawn with DrawText; a positive height centres it in a box that high.
Drawn TextAt(std::wstring text, int32_t style, float x, float y, float maxWidth, int32_t colour, float maxHeight = 0);
Drawn IconAt(std::wstring name, int32_t colour, float x, float y, float size);

// Same kind, text, style and colours exactly; coordinates within 0.01 DIP.
testing::AssertionResult SameCall(const Drawn &actual, const Drawn &expected);
// Both lists call by call, then their lengths.
void ExpectSameCalls(const std::vector<Drawn> &actual, const std::vector<Drawn> &expected);

void PrintTo(const Drawn &call, std::ostream *out);

// Puts stand-ins for the render target, its brush and its SVG device context into a Gfx, and
// a factory in front of its DirectWrite factory, so that everything drawn on the Gfx is
// recorded as Drawn calls while texts are still laid out and measured by DirectWrite.
// Icons are drawn from stand-in documents; their name and colour come from the Gfx's own
// document cache. On destruction the Gfx gets its own factory back and no target.
class DrawRecorder {
public:
  explicit DrawRecorder(Tarvelin::Gfx &gfx);
  ~DrawRecorder();
  DrawRecorder(const DrawRecorder &) = delete;
  DrawRecorder &operator=(const DrawRecorder &) = delete;

  // Every drawing call, in order, since the recorder was made or last emptied.
  std::vector<Drawn> Calls;
  // After LayoutsToPass more layouts of exactly this text, the next one cannot be made
  // (E_FAIL); then FailLayoutOf is emptied.
  std::optional<std::wstring> FailLayoutOf;
  int LayoutsToPass = 0;

  int CountOf(Drawn::Kind kind) const;

private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

} // namespace Tarvelin::Testing
