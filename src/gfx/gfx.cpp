/*
 * Implements Gfx on Direct2D and DirectWrite. The constructor loads both factories from system
 * libraries and builds the five text styles, which live until Dispose. EnsureTarget builds the
 * window render target, the optional SVG device context and the single brush.
 * DiscardDeviceResources drops all three, along with the icon documents, when EndFrame reports a
 * lost device, and the next EnsureTarget rebuilds them. The shape methods recolour that one brush
 * through BrushFor and draw straight onto the target.
 */
#include "gfx/gfx.h"

#include <wrl/client.h>

#include "platform/d2d1_svg.h"

namespace Tarvelin {

namespace {

// Releases a COM pointer once and nulls it, so a second release does nothing.
template <class T> void ReleaseAndNull(T *&pointer) {
  // Nulling in the same step as the release lets Dispose and DiscardDeviceResources be repeated
  // without a second Release.
  if (pointer) {
    pointer->Release();
    pointer = nullptr;
  }
}

// The program runs elevated, often from a downloads folder: the drawing libraries are taken
// from the system folder only, never from the program's own folder, and only when first needed.
template <class Function> Function SystemFunction(const wchar_t *library, const char *name) {
  // Both failures throw LastError: the Win32 error as an HRESULT, or E_FAIL when none was set.
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) throw LastError();
  FARPROC function = GetProcAddress(module, name);
  if (!function) throw LastError();
  // Through the generic function pointer type, which every function pointer converts from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

using D2D1CreateFactoryFunction = HRESULT(WINAPI *)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS *, void **);
using DWriteCreateFactoryFunction = HRESULT(WINAPI *)(DWRITE_FACTORY_TYPE, REFIID, IUnknown **);

struct FormatStyle {
  float Size;
  int32_t Weight;
};

// One {size in DIPs, font weight} pair per style index, in index order.
constexpr FormatStyle FormatStyles[Gfx::FormatCount] = {
    {22.0f, 600}, {13.5f, 400}, {14.5f, 600}, {12.0f, 400}, {13.5f, 600}};

constexpr HRESULT RecreateTarget = static_cast<HRESULT>(0x8899000C); // D2DERR_RECREATE_TARGET

D2D1_SIZE_U PixelSize(uint32_t width, uint32_t height) {
  // A zero size is raised to 1, so a 0 x 0 client area gives a 1 x 1 target.
  return D2D1_SIZE_U{width > 1 ? width : 1, height > 1 ? height : 1};
}

} // namespace

Gfx::Gfx() {
  try {
    // Function-local static: the lookup runs on the first construction only, and if it throws, the
    // next construction tries again.
    static const auto createD2D = SystemFunction<D2D1CreateFactoryFunction>(L"d2d1.dll", "D2D1CreateFactory");
    void *d2d = nullptr;
    ThrowIfFailed(createD2D(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), nullptr, &d2d));
    D2DFactory = static_cast<ID2D1Factory1 *>(d2d);

    static const auto createDWrite = SystemFunction<DWriteCreateFactoryFunction>(L"DWrite.dll", "DWriteCreateFactory");
    IUnknown *dwrite = nullptr;
    ThrowIfFailed(createDWrite(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), &dwrite));
    DWriteFactory = static_cast<IDWriteFactory *>(dwrite);

    // Formats starts all null, so if style 3 fails, the catch releases styles 0 to 2 and finds
    // nothing else to release.
    for (int32_t index = 0; index < FormatCount; ++index)
      Formats[index] = CreateFormat(FormatStyles[index].Size, FormatStyles[index].Weight);
  } catch (...) {
    // A constructor that throws runs no destructor: release what was made so far.
    Gfx::Dispose();
    throw;
  }
}

Gfx::~Gfx() { Gfx::Dispose(); }

IDWriteTextFormat *Gfx::CreateFormat(float size, int32_t weight) {
  // Held in a ComPtr so that a failed SetWordWrapping releases the new style; Detach then hands
  // its one reference to the caller.
  Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
  ThrowIfFailed(DWriteFactory->CreateTextFormat(L"Microsoft JhengHei UI", nullptr,
                                                static_cast<DWRITE_FONT_WEIGHT>(weight), DWRITE_FONT_STYLE_NORMAL,
                                                DWRITE_FONT_STRETCH_NORMAL, size, L"zh-tw", format.GetAddressOf()));
  ThrowIfFailed(format->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP));
  return format.Detach();
}

void Gfx::EnsureTarget(HWND window, uint32_t pixelWidth, uint32_t pixelHeight, float dpi) {
  // A later size or DPI change goes through Resize and SetDpi, not through here.
  if (Target) return;

  D2D1_RENDER_TARGET_PROPERTIES properties{};
  properties.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
  properties.pixelFormat = D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  // The DPI sets the DIP-to-pixel scale: at 144 dpi a 10 DIP line covers 15 pixels.
  properties.dpiX = dpi;
  properties.dpiY = dpi;
  properties.usage = D2D1_RENDER_TARGET_USAGE_NONE;
  properties.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;

  D2D1_HWND_RENDER_TARGET_PROPERTIES windowProperties{};
  windowProperties.hwnd = window;
  windowProperties.pixelSize = PixelSize(pixelWidth, pixelHeight);
  windowProperties.presentOptions = D2D1_PRESENT_OPTIONS_NONE;

  ID2D1HwndRenderTarget *target = nullptr;
  ThrowIfFailed(D2DFactory->CreateHwndRenderTarget(&properties, &windowProperties, &target));
  Target = target;

  // Absent on systems without SVG support; icons are then simply not drawn.
  void *deviceContext = nullptr;
  if (SUCCEEDED(Target->QueryInterface(Platform::IID_ID2D1DeviceContext5, &deviceContext)))
    DeviceContext5 = static_cast<ID2D1DeviceContext5 *>(deviceContext);

  // Without a brush the target is of no use and would never get one: drop it, so that the
  // next paint starts over.
  const D2D1_COLOR_F initial = ColorF(0xE6E9EE, 1.0f);
  HRESULT made = Target->CreateSolidColorBrush(&initial, nullptr, &Brush);
  if (FAILED(made)) {
    // Nulled first so that DiscardDeviceResources releases nothing the failed call left in Brush.
    Brush = nullptr;
    DiscardDeviceResources();
    throw HResultError(made);
  }
}

void Gfx::Resize(uint32_t pixelWidth, uint32_t pixelHeight) {
  if (!Target) return;
  const D2D1_SIZE_U size = PixelSize(pixelWidth, pixelHeight);
  ThrowIfFailed(Target->Resize(&size));
}

void Gfx::SetDpi(float dpi) {
  if (Target) Target->SetDpi(dpi, dpi);
}

void Gfx::BeginFrame(int32_t colour) {
  // Target is dereferenced unchecked here and in every drawing method, so EnsureTarget must have
  // succeeded since the last device loss.
  Target->BeginDraw();
  Target->Clear(ColorF(colour, 1.0f));
}

void Gfx::EndFrame() {
  if (Target->EndDraw(nullptr, nullptr) == RecreateTarget) DiscardDeviceResources();
}

void Gfx::DiscardDeviceResources() {
  // Everything made from the target is released before the target itself, and the map is cleared
  // so that no entry keeps a released document.
  for (auto &entry : IconDocuments)
    ReleaseAndNull(entry.second);
  IconDocuments.clear();
  ReleaseAndNull(Brush);
  ReleaseAndNull(DeviceContext5);
  ReleaseAndNull(Target);
}

ID2D1SolidColorBrush *Gfx::BrushFor(int32_t colour, float opacity) {
  Brush->SetColor(ColorF(colour, opacity));
  return Brush;
}

void Gfx::FillRoundRect(float left, float top, float right, float bottom, float radius, int32_t colour, float opacity) {
  const D2D1_ROUNDED_RECT shape{D2D1_RECT_F{left, top, right, bottom}, radius, radius};
  Target->FillRoundedRectangle(&shape, BrushFor(colour, opacity));
}

void Gfx::DrawRoundRect(float left, float top, float right, float bottom, float radius, int32_t colour,
                        float strokeWidth, float opacity) {
  // Inset by half the stroke so that the stroke's outer edge touches the given bounds.
  const float half = strokeWidth * 0.5f;
  // Example: bounds 0..100 with stroke 4 give the outline 2..98, and the stroke centred on it
  // spans 0..4 and 96..100.
  const D2D1_ROUNDED_RECT shape{D2D1_RECT_F{left + half, top + half, right - half, bottom - half}, radius, radius};
  Target->DrawRoundedRectangle(&shape, BrushFor(colour, opacity), strokeWidth, nullptr);
}

void Gfx::FillRect(float left, float top, float right, float bottom, int32_t colour, float opacity) {
  const D2D1_RECT_F shape{left, top, right, bottom};
  Target->FillRectangle(&shape, BrushFor(colour, opacity));
}

void Gfx::PushClip(float left, float top, float right, float bottom) {
  const D2D1_RECT_F clip{left, top, right, bottom};
  Target->PushAxisAlignedClip(&clip, D2D1_ANTIALIAS_MODE_ALIASED);
}

void Gfx::PopClip() { Target->PopAxisAlignedClip(); }

D2D1_COLOR_F Gfx::ColorF(int32_t colour, float opacity) {
  // Each byte becomes a channel in 0..1: 0x22C55E gives 34/255 ≈ 0.133, 197/255 ≈ 0.773 and 94/255
  // ≈ 0.369. Masking drops the top byte, so negative values work too.
  const auto bits = static_cast<uint32_t>(colour);
  return D2D1_COLOR_F{static_cast<float>((bits >> 16) & 0xFF) / 255.0f, static_cast<float>((bits >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(bits & 0xFF) / 255.0f, opacity};
}

void Gfx::Dispose() {
  DiscardDeviceResources();
  for (auto &format : Formats)
    ReleaseAndNull(format);
  ReleaseAndNull(DWriteFactory);
  ReleaseAndNull(D2DFactory);
}

} // namespace Tarvelin
