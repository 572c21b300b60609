#pragma once

// Direct2D's SVG document support, which this tool chain's headers lack. Declared from the
// documented interface layout: ID2D1DeviceContext is extended by ID2D1DeviceContext1 to 5, each
// adding its methods in order. Only CreateSvgDocument and DrawSvgDocument are called; every
// other method is declared without parameters and exists only to hold its vtable slot, so it
// must never be called. The slot positions are checked by tests/gfx/svg_interface_test.cpp.

#include <windows.h>

#include <d2d1_1.h>
#include <objidl.h>

// An SVG document made by a device context; only held, drawn and released here.
struct ID2D1SvgDocument : public ID2D1Resource {};

struct ID2D1DeviceContext1 : public ID2D1DeviceContext {
  STDMETHOD_(void, CreateFilledGeometryRealization)() PURE;
  STDMETHOD_(void, CreateStrokedGeometryRealization)() PURE;
  STDMETHOD_(void, DrawGeometryRealization)() PURE;
};

struct ID2D1DeviceContext2 : public ID2D1DeviceContext1 {
  STDMETHOD_(void, CreateInk)() PURE;
  STDMETHOD_(void, CreateInkStyle)() PURE;
  STDMETHOD_(void, CreateGradientMesh)() PURE;
  STDMETHOD_(void, CreateImageSourceFromWic)() PURE;
  STDMETHOD_(void, CreateLookupTable3D)() PURE;
  STDMETHOD_(void, CreateImageSourceFromDxgi)() PURE;
  STDMETHOD_(void, GetGradientMeshWorldBounds)() PURE;
  STDMETHOD_(void, DrawInk)() PURE;
  STDMETHOD_(void, DrawGradientMesh)() PURE;
  STDMETHOD_(void, DrawGdiMetafile)() PURE;
  STDMETHOD_(void, CreateTransformedImageSource)() PURE;
};

struct ID2D1DeviceContext3 : public ID2D1DeviceContext2 {
  STDMETHOD_(void, CreateSpriteBatch)() PURE;
  STDMETHOD_(void, DrawSpriteBatch)() PURE;
};

struct ID2D1DeviceContext4 : public ID2D1DeviceContext3 {
  STDMETHOD_(void, CreateSvgGlyphStyle)() PURE;
  STDMETHOD_(void, DrawText)() PURE;
  STDMETHOD_(void, DrawTextLayout)() PURE;
  STDMETHOD_(void, DrawColorBitmapGlyphRun)() PURE;
  STDMETHOD_(void, DrawSvgGlyphRun)() PURE;
  STDMETHOD_(void, GetColorBitmapGlyphImage)() PURE;
  STDMETHOD_(void, GetSvgGlyphImage)() PURE;
};

struct ID2D1DeviceContext5 : public ID2D1DeviceContext4 {
  STDMETHOD(CreateSvgDocument)(IStream *inputXmlStream, D2D1_SIZE_F viewportSize, ID2D1SvgDocument **svgDocument) PURE;
  STDMETHOD_(void, DrawSvgDocument)(ID2D1SvgDocument *svgDocument) PURE;
  STDMETHOD_(void, CreateColorContextFromDxgiColorSpace)() PURE;
  STDMETHOD_(void, CreateColorContextFromSimpleColorProfile)() PURE;
};

namespace Tarvelin::Platform {

inline constexpr IID IID_ID2D1DeviceContext5 = {
    0x7836d248, 0x68cc, 0x4df6, {0xb9, 0xe8, 0xde, 0x99, 0x1b, 0xf6, 0x2e, 0xb7}};

} // namespace Tarvelin::Platform
