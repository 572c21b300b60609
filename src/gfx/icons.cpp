/*
 * Draws the embedded SVG icons in one colour. DrawIcon caches one document per name and colour for
 * the life of the render target. LoadIconDocument builds each document from IconTexts, which keeps
 * every icon's decoded text by name across device loss: it writes the colour into each
 * "currentColor", encodes the result as UTF-8 and parses it through the SVG device context.
 */
#include <shlwapi.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "gfx/gfx.h"
#include "gfx/icon_set.h"
#include "platform/com_ptr.h"
#include "platform/d2d1_svg.h"

namespace Tarvelin {

namespace {

using Microsoft::WRL::ComPtr;

std::string EncodeUtf8(std::wstring_view text) {
  // A zero-length conversion reports failure, so an empty text is answered first; otherwise the
  // first call measures the length and the second fills exactly that many bytes.
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) throw LastError();
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// "#" and the colour in upper-case hexadecimal, at least six digits: 0x0F1216 gives "#0F1216".
std::wstring ColourText(int32_t colour) {
  wchar_t text[10]; // "#" and up to eight digits
  std::swprintf(text, std::size(text), L"#%06X", static_cast<unsigned>(colour));
  return text;
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to) {
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // matched again.
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

} // namespace

void Gfx::DrawIcon(std::wstring_view name, int32_t colour, float x, float y, float size) {
  if (!DeviceContext5) return;

  // The colour is part of the key because it is written into the document text: one icon in two
  // colours makes two documents.
  std::pair<std::wstring, int32_t> key{std::wstring(name), colour};
  auto found = IconDocuments.find(key);
  if (found == IconDocuments.end()) {
    // Adopt takes the one reference the loader returns; if emplace throws, the ComPtr still
    // releases it.
    ComPtr<ID2D1SvgDocument> document = Platform::Adopt(LoadIconDocument(name, colour));
    if (!document) return; // tried again at the next call
    found = IconDocuments.emplace(std::move(key), document.Get()).first;
    document.Detach(); // the cache holds the reference now
  }

  // The icons' 24 x 24 unit space lands on the square (x, y)..(x + size, y + size).
  const float scale = size / 24.0f;
  // Example: size 16 gives scale 16/24 ≈ 0.667, so the icon's corner (24, 24) lands on (x + 16, y
  // + 16).
  const D2D1_MATRIX_3X2_F placed{scale, 0.0f, 0.0f, scale, x, y};
  Target->SetTransform(&placed);
  DeviceContext5->DrawSvgDocument(found->second);
  const D2D1_MATRIX_3X2_F identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  // The transform is reset to identity, not to any earlier one, so later drawing is unscaled.
  Target->SetTransform(&identity);
}

ID2D1SvgDocument *Gfx::LoadIconDocument(std::wstring_view name, int32_t colour) {
  auto cached = IconTexts.find(name);
  if (cached == IconTexts.end()) {
    const std::optional<std::string_view> stored = IconSet::Find(name);
    // Unknown names are not cached and are looked up again on every call.
    if (!stored) return nullptr;
    cached = IconTexts.emplace(std::wstring(name), IconSet::DocumentText(*stored)).first;
  }

  const std::string bytes = EncodeUtf8(ReplaceAll(cached->second, L"currentColor", ColourText(colour)));
  const ComPtr<IStream> stream = Platform::Adopt(SHCreateMemStream(
      bytes.empty() ? nullptr : reinterpret_cast<const BYTE *>(bytes.data()), static_cast<UINT>(bytes.size())));
  if (!stream) return nullptr;

  ID2D1SvgDocument *document = nullptr;
  try {
    if (SUCCEEDED(DeviceContext5->CreateSvgDocument(stream.Get(), D2D1_SIZE_F{24.0f, 24.0f}, &document)))
      return document;
  } catch (...) {
    // A document that cannot be built only leaves its icon undrawn.
  }
  return nullptr;
}

int32_t Gfx::LevelColor(Level level) {
  switch (level) {
  case Level::Pass: return 0x22C55E;
  case Level::Warn: return 0xF59E0B;
  case Level::Fail: return 0xEF4444;
  default: return 0x60A5FA;
  }
}

std::wstring_view Gfx::LevelIcon(Level level) {
  switch (level) {
  case Level::Pass: return L"circle-check";
  case Level::Warn: return L"triangle-alert";
  case Level::Fail: return L"circle-x";
  default: return L"info";
  }
}

} // namespace Tarvelin
