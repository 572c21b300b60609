/*
 * Lays out, measures and draws text in the five styles. CreateLayout checks the style index and
 * clamps the box. MeasureText and DrawText hold its result in a ComPtr, so it is released on every
 * path, and both read the height through MetricsOf.
 */
#include "gfx/gfx.h"

#include <stdexcept>

#include "platform/com_ptr.h"

namespace Tarvelin {

namespace {

using Microsoft::WRL::ComPtr;

DWRITE_TEXT_METRICS MetricsOf(const ComPtr<IDWriteTextLayout> &layout) {
  DWRITE_TEXT_METRICS metrics{};
  ThrowIfFailed(layout->GetMetrics(&metrics));
  return metrics;
}

} // namespace

IDWriteTextLayout *Gfx::CreateLayout(std::wstring_view text, int32_t format, float maxWidth, float maxHeight) {
  // Checked before Formats is indexed, so a bad index never reads outside the array.
  if (format < 0 || format >= FormatCount) throw std::out_of_range("text style index out of range");
  const float width = maxWidth > 1.0f ? maxWidth : 1.0f;
  // Written so that NaN, like 0 and negatives, gives the tall box.
  const float height = maxHeight > 0.0f ? maxHeight : 10000.0f;
  IDWriteTextLayout *layout = nullptr;
  ThrowIfFailed(DWriteFactory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), Formats[format], width,
                                                height, &layout));
  return layout;
}

TextSize Gfx::MeasureText(std::wstring_view text, int32_t format, float maxWidth) {
  // Height 0 selects the 10000 DIP box, so the measured height is not cut short.
  const ComPtr<IDWriteTextLayout> layout = Platform::Adopt(CreateLayout(text, format, maxWidth, 0.0f));
  const DWRITE_TEXT_METRICS metrics = MetricsOf(layout);
  // Trailing spaces count, so a label ending in a space measures wider.
  return TextSize{metrics.widthIncludingTrailingWhitespace, metrics.height};
}

float Gfx::MeasureLabelWidth(std::wstring_view label) { return MeasureText(label, 4, 400.0f).Width; }

float Gfx::DrawText(std::wstring_view text, int32_t format, float x, float y, float maxWidth, int32_t colour,
                    float maxHeight) {
  const ComPtr<IDWriteTextLayout> layout = Platform::Adopt(CreateLayout(text, format, maxWidth, maxHeight));
  // With no positive box height the lines start at y; with one, they are centred in it.
  if (maxHeight > 0.0f) ThrowIfFailed(layout->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER));
  Target->DrawTextLayout(D2D1_POINT_2F{x, y}, layout.Get(), BrushFor(colour, 1.0f), D2D1_DRAW_TEXT_OPTIONS_CLIP);
  // This is the height of all lines, which can exceed maxHeight even though the drawing is
  // clipped.
  return MetricsOf(layout).height;
}

} // namespace Tarvelin
