#pragma once

#include <vector>

#include "app/main_window.h"
#include "support/draw_recorder.h"

namespace Tarvelin::Testing {

// What DrawButton draws for a button in the given look, layer by layer: fill, outline,
// focus ring, icon, caption.
inline std::vector<Drawn> ButtonLook(const MainWindow::Button &b, bool hover, bool pressed, bool focused) {
  int32_t fill = b.Primary ? (hover ? 0x3B82F6 : 0x2563EB) : 0x1E232B;
  if (b.Danger && hover) fill = 0x3A1D20;
  std::vector<Drawn> calls{RoundFill(b.L, b.T, b.R, b.B, 7, fill, pressed ? 0.8f : 1)};
  if (!b.Primary)
    calls.push_back(RoundOutline(b.L, b.T, b.R, b.B, 7, b.Danger ? 0xEF4444 : hover ? 0x8B95A3 : 0x2A313B, 1, 1));
  if (focused) calls.push_back(RoundOutline(b.L - 3, b.T - 3, b.R + 3, b.B + 3, 9, 0x3B82F6, 2, 1));
  const int32_t caption = b.Primary ? 0xFFFFFF : b.Danger ? 0xFCA5A5 : 0xE6E9EE;
  calls.push_back(IconAt(b.Icon, caption, b.L + 16, b.T + 10, 16));
  calls.push_back(TextAt(b.Label, 4, b.L + 40, b.T, b.R - b.L - 54, caption, 36));
  return calls;
}

} // namespace Tarvelin::Testing
