/*
 * Copies a window's client area from its screen DC into a top-down 32-bit DIB section and keeps
 * the pixels as 0x00RRGGBB values. At and Near then let tests compare colours while ignoring the
 * top byte.
 */
#include "support/screen_capture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tarvelin::Testing {

ScreenCapture::ScreenCapture(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  Width = client.right;
  Height = client.bottom;
  // One uint32_t per pixel, filled four bytes each by the memcpy below.
  Pixels.resize(static_cast<size_t>(Width) * Height);
  BITMAPINFO info{};
  info.bmiHeader = Header();
  // Each GDI object goes back in reverse order: the old bitmap into the memory DC, then the
  // bitmap, the memory DC and the window's DC.
  const auto release = [window](HDC dc) { ReleaseDC(window, dc); };
  const std::unique_ptr<HDC__, decltype(release)> source(GetDC(window), release);
  const std::unique_ptr<HDC__, decltype(&DeleteDC)> memory(CreateCompatibleDC(source.get()), &DeleteDC);
  void *bits = nullptr;
  const std::unique_ptr<HBITMAP__, decltype(&DeleteObject)> bitmap(
      CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0), &DeleteObject);
  const auto deselect = [dc = memory.get()](HGDIOBJ old) { SelectObject(dc, old); };
  const std::unique_ptr<void, decltype(deselect)> selected(SelectObject(memory.get(), bitmap.get()), deselect);
  BitBlt(memory.get(), 0, 0, Width, Height, source.get(), 0, 0, SRCCOPY);
  // Makes sure the BitBlt has finished before the DIB bits are read.
  GdiFlush();
  // When the DIB section cannot be made, bits stays null and every pixel reads as zero.
  if (bits) std::memcpy(Pixels.data(), bits, Pixels.size() * 4);
}

BITMAPINFOHEADER ScreenCapture::Header() const {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = Width;
  // A negative height puts row 0 at the top, so At indexes rows by y directly.
  header.biHeight = -Height; // top-down
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  return header;
}

// The top byte is masked off, so only red, green and blue are compared.
uint32_t ScreenCapture::At(int x, int y) const { return Pixels.at(static_cast<size_t>(y) * Width + x) & 0xFFFFFF; }

bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Each of blue, green and red is checked on its own: with the default tolerance 6, 0x102030 and
  // 0x162030 are near, and 0x172030 is not.
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

} // namespace Tarvelin::Testing
