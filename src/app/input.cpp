#include "app/main_window.h"
#include "app/window_messages.h"

#include <algorithm>
#include <cstdint>

namespace Tarvelin::MainWindow {

namespace {

constexpr float ScrollbarStripWidth = 20; // the strip that answers presses, wider than the drawn thumb
constexpr float PageOverlap = 40;         // a page keeps this much of the previous view in sight
constexpr float LineStep = 40;
constexpr float WheelStep = 60; // per notch of 120

struct Point {
  float X, Y;
};

// Mouse messages carry signed 16-bit pixel coordinates (negative left of or above the
// client area while the mouse is captured).
Point ToDip(LPARAM position) {
  auto x = static_cast<int16_t>(static_cast<uint16_t>(position & 0xFFFF));
  auto y = static_cast<int16_t>(static_cast<uint16_t>((position >> 16) & 0xFFFF));
  float scale = Dpi / 96.0f;
  return {static_cast<float>(x) / scale, static_cast<float>(y) / scale};
}

float ViewHeight() { return ListBottom - ListTop; }

float LargestScroll() { return std::max(0.0f, ContentHeight - ViewHeight()); }

bool HasThumb() { return ThumbTop < ThumbBottom; }

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Tab and Shift+Tab: forward from the last button wraps to the first, backward from the
// first to the last. Not handled when there is no button.
bool CycleFocus() {
  auto count = static_cast<int32_t>(Buttons.size());
  if (count == 0) return false;
  bool backward = ShiftDown();
  if (Focus < 0)
    Focus = backward ? count - 1 : 0;
  else
    Focus = (Focus + (backward ? -1 : 1) + count) % count;
  Invalidate();
  return true;
}

// A message box inside Click lets paints rebuild Buttons, so Click gets its own copy.
void ClickButton(int32_t index) {
  const Button button = Buttons[index];
  Click(button);
}

// Enter and Space press the focused button; without one the key is not handled.
bool ClickFocused() {
  if (Focus < 0 || Focus >= static_cast<int32_t>(Buttons.size())) return false;
  ClickButton(Focus);
  return true;
}

} // namespace

int32_t HitTest(LPARAM position) {
  Point p = ToDip(position);
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (Contains(Buttons[i], p.X, p.Y)) return static_cast<int32_t>(i);
  }
  return -1;
}

void OnMouseMove(LPARAM position) {
  if (!Tracking) {
    // Armed once per visit: the leave notice ends it.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = Hwnd;
    track.dwHoverTime = 0;
    TrackMouseEvent(&track);
    Tracking = true;
  }
  if (!Dragging) {
    int32_t hit = HitTest(position);
    if (hit != Hover) {
      Hover = hit;
      Invalidate();
    }
    return;
  }
  // The thumb follows the mouse one to one along its travel.
  float view = ViewHeight();
  float travel = view - (ThumbBottom - ThumbTop);
  if (travel > 0) {
    Scroll = DragStartScroll + (ToDip(position).Y - DragStartY) / travel * (ContentHeight - view);
    ClampScroll();
    Invalidate();
  }
}

void OnScrollbarMouseDown(LPARAM position) {
  Point p = ToDip(position);
  RECT client{};
  if (!GetClientRect(Hwnd, &client)) return; // without a width the whole window would be the strip
  float width = static_cast<float>(client.right) / (Dpi / 96.0f);
  if (!HasThumb() || p.X < width - ScrollbarStripWidth || p.Y < ListTop || p.Y > ListBottom) return;
  if (p.Y >= ThumbTop && p.Y <= ThumbBottom) {
    Dragging = true;
    DragStartY = p.Y;
    DragStartScroll = Scroll;
    SetCapture(Hwnd);
    return;
  }
  float page = ViewHeight() - PageOverlap;
  ScrollBy(p.Y < ThumbTop ? -page : page);
}

bool OnKeyDown(WPARAM key) {
  switch (key) {
  case VK_TAB: return CycleFocus();
  case VK_RETURN:
  case VK_SPACE: return ClickFocused();
  case VK_ESCAPE: DestroyWindow(Hwnd); return true;
  case VK_PRIOR: ScrollBy(-(ViewHeight() - PageOverlap)); return true;
  case VK_NEXT: ScrollBy(ViewHeight() - PageOverlap); return true;
  case VK_END:
    Scroll = LargestScroll();
    Invalidate();
    return true;
  case VK_HOME:
    Scroll = 0;
    Invalidate();
    return true;
  case VK_UP: ScrollBy(-LineStep); return true;
  case VK_DOWN: ScrollBy(LineStep); return true;
  default: return false;
  }
}

void ScrollBy(float delta) {
  Scroll += delta;
  ClampScroll();
  Invalidate();
}

// Keeps Scroll between the top of the list and its largest offset, as the last paint
// measured them. Asks for no repaint.
void ClampScroll() { Scroll = std::min(std::max(Scroll, 0.0f), LargestScroll()); }

void OnLeftButtonDown(LPARAM position) {
  Pressed = HitTest(position);
  if (Pressed < 0) OnScrollbarMouseDown(position);
  Invalidate();
}

void OnLeftButtonUp(LPARAM position) {
  if (Dragging) {
    Dragging = false;
    ReleaseCapture();
    Invalidate();
    return;
  }
  int32_t hit = HitTest(position);
  int32_t pressed = Pressed;
  Pressed = -1;
  Invalidate();
  // Only a release over the very button that was pressed is a click.
  if (hit >= 0 && hit == pressed) ClickButton(hit);
}

void OnMouseWheel(WPARAM wParam) {
  auto delta = static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
  ScrollBy(-static_cast<float>(delta) / 120.0f * WheelStep);
}

void OnMouseLeave() {
  Tracking = false;
  if (Hover != -1) {
    Hover = -1;
    Invalidate();
  }
}

// The system took the capture away during a thumb drag (another window captured the
// mouse, or a switch of windows): the release will never arrive here, so the drag ends
// now instead of swallowing the next click.
void OnCaptureChanged(HWND newOwner) {
  if (!Dragging || newOwner == Hwnd) return;
  Dragging = false;
  Invalidate();
}

bool OnSetCursor(LPARAM lParam) {
  if ((lParam & 0xFFFF) != HTCLIENT) return false;
  SetCursor(LoadCursorW(nullptr, Hover >= 0 ? IDC_HAND : IDC_ARROW));
  return true;
}

} // namespace Tarvelin::MainWindow
