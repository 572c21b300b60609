/*
 * Builds, places, hit-tests and draws the window's buttons. FixButton and Make fill in a button's
 * action, caption, icon and look, and LayoutFooterButtons gives the two footer buttons their
 * coordinates and appends them to the shared Buttons list. Contains decides whether a point is on
 * a button. DrawButton picks fill, outline and focus ring by comparing its index with the shared
 * Hover, Pressed and Focus indices. Widths come from the shared Gfx's label measurement, so that
 * object must exist before any layout.
 */
#include "app/main_window.h"
#include "app/palette.h"
#include "gfx/gfx.h"

namespace Tarvelin::MainWindow {
namespace {

// Text style for every button caption.
constexpr int32_t LabelStyle = 4;
constexpr float FooterButtonHeight = 36;

// Sets everything but the coordinates L, T, R and B, which layout fills in later.
Button Make(MainWindow::Action action, std::wstring label, std::wstring icon, bool primary, bool danger,
            Tarvelin::Fix fix) {
  Button button;
  button.Action = action;
  button.Label = std::move(label);
  button.Icon = std::move(icon);
  button.Primary = primary;
  button.Danger = danger;
  button.Fix = fix;
  return button;
}

} // namespace

bool Contains(const Button &button, float x, float y) {
  // Written so that a coordinate that is not a number is never inside.
  if (!(button.L <= x && x <= button.R && button.T <= y && y <= button.B)) return false;
  // A button inside the list also needs the point in the list's visible band, so a part scrolled
  // out of view does not answer.
  return !button.InList || (ListTop <= y && y <= ListBottom);
}

// Example: a caption 60 wide gives 60 + 40 + 18 = 118.
float ButtonWidth(const std::wstring &label) {
  // 16 margin, 16 icon and 8 gap before the caption; 4 slack and 14 margin after it.
  return MainWindow::Gfx->MeasureLabelWidth(label) + 40 + 18;
}

Button FixButton(Tarvelin::Fix fix) {
  // Every fix button is secondary, never primary.
  const auto make = [fix](std::wstring label, std::wstring icon, bool danger) {
    return Make(Action::Fix, std::move(label), std::move(icon), false, danger, fix);
  };
  switch (fix) {
  case Tarvelin::Fix::Firmware: return make(L"重新開機進入 BIOS", L"power", true);
  case Tarvelin::Fix::WindowsFeatures: return make(L"開啟 Windows 功能", L"settings", false);
  case Tarvelin::Fix::WindowsUpdate: return make(L"開啟 Windows Update", L"download", false);
  case Tarvelin::Fix::DotnetDownload: return make(L"前往微軟官方下載", L"download", false);
  case Tarvelin::Fix::PowerOptions: return make(L"開啟電源選項", L"settings", false);
  case Tarvelin::Fix::CoreIsolation: return make(L"開啟核心隔離設定", L"shield", false);
  case Tarvelin::Fix::AppsSettings: return make(L"開啟應用程式清單", L"settings", false);
  // Any value not listed, such as Fix::None, gets an empty caption with a chevron.
  default: return make(L"", L"chevron-right", false);
  }
}

// Appends nothing without a report.
void LayoutFooterButtons(const Report *report, float width, float top) {
  if (report == nullptr) return;
  Button footer[] = {
      Make(Action::Recheck, L"重新檢測", L"refresh-cw", true, false, Tarvelin::Fix::None),
      Make(Action::Copy, L"複製結果", L"copy", false, false, Tarvelin::Fix::None),
  };
  // Right-aligned: "重新檢測" rightmost, 32 from the edge, the next 10 to its left.
  float x = width - 32;
  // Example at width 880 with a 118-wide "重新檢測": it spans 730 to 848, and the copy button ends at
  // 720.
  for (Button &button : footer) {
    const float buttonWidth = ButtonWidth(button.Label);
    button.R = x;
    button.L = x - buttonWidth;
    button.T = top;
    button.B = top + FooterButtonHeight;
    // The next edge is read back from Buttons because the local button has just been moved from.
    Buttons.push_back(std::move(button));
    x = Buttons.back().L - 10;
  }
  const auto count = static_cast<int32_t>(Buttons.size());
  // Indices left over from a longer list are dropped, so they point at no button.
  if (Focus >= count) Focus = -1;
  if (Hover >= count) Hover = -1;
}

void DrawButton(const Button &button, int32_t index) {
  Tarvelin::Gfx &gfx = *MainWindow::Gfx;
  const bool hover = Hover == index, pressed = Pressed == index, focused = Focus == index;

  // A hovered danger button overrides this fill with its own dark red.
  int32_t fill = button.Primary ? (hover ? Palette::Accent : 0x2563EB) : 0x1E232B;
  if (button.Danger && hover) fill = 0x3A1D20;
  // A pressed button is drawn at 0.8 opacity.
  gfx.FillRoundRect(button.L, button.T, button.R, button.B, 7, fill, pressed ? 0.8f : 1);

  if (!button.Primary) {
    const int32_t outline = button.Danger ? 0xEF4444 : hover ? Palette::SecondaryText : Palette::Line;
    gfx.DrawRoundRect(button.L, button.T, button.R, button.B, 7, outline, 1, 1);
  }
  // The ring sits 3 outside the button, with its radius grown from 7 to 9 to match.
  if (focused) gfx.DrawRoundRect(button.L - 3, button.T - 3, button.R + 3, button.B + 3, 9, Palette::Accent, 2, 1);

  const int32_t caption = button.Primary ? 0xFFFFFF : button.Danger ? 0xFCA5A5 : Palette::PrimaryText;
  // 10 + 16 + 10 centres the icon on a 36-high footer button.
  gfx.DrawIcon(button.Icon, caption, button.L + 16, button.T + 10, 16);
  // Centred in a box 36 high from the top: exactly centred on a footer button, one DIP
  // below the middle of a 34-high row button.
  gfx.DrawText(button.Label, LabelStyle, button.L + 40, button.T, button.R - button.L - 54, caption, 36);
}

} // namespace Tarvelin::MainWindow
