#include "support/screen_capture.h"

#include <cstdlib>
#include <cstring>

namespace Tarvelin::Testing {

ScreenCapture::ScreenCapture(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  Width = client.right;
  Height = client.bottom;
  Pixels.resize(static_cast<size_t>(Width) * Height);
  BITMAPINFO info{};
  info.bmiHeader = Header();
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, Width, Height, source, 0, 0, SRCCOPY);
  GdiFlush();
  if (bits) std::memcpy(Pixels.data(), bits, Pixels.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
}

BITMAPINFOHEADER ScreenCapture::Header() const {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = Width;
  header.biHeight = -Height; // top-down
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  return header;
}

uint32_t ScreenCapture::At(int x, int y) const { return Pixels.at(static_cast<size_t>(y) * Width + x) & 0xFFFFFF; }

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

} // namespace Tarvelin::Testing
