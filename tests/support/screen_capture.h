#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace Tarvelin::Testing {

// A window's client area as it is on screen, in 32-bit top-down pixels. The window must
// lie on the screen: what lies off it is not captured.
struct ScreenCapture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels; // 0x00RRGGBB

  explicit ScreenCapture(HWND window);

  uint32_t At(int x, int y) const;

private:
  BITMAPINFOHEADER Header() const;
};

// Whether two colours differ by at most tolerance in each of red, green and blue.
bool Near(uint32_t a, uint32_t b, int tolerance = 6);

} // namespace Tarvelin::Testing
