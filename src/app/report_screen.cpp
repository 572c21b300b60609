#include "app/report_screen.h"

#include <algorithm>
#include <memory>

#include "app/main_window.h"
#include "app/palette.h"
#include "gfx/gfx.h"

namespace Tarvelin::MainWindow {
namespace {

using namespace Palette;
constexpr int32_t NoticeText = 0x22C55E;

constexpr int32_t TitleStyle = 0, BodyStyle = 1, HeadingStyle = 2, FooterStyle = 3;

constexpr float FooterHeight = 76;

// The list clip, popped on every way out of the row list: a row whose measure fails must not
// leave it on the target for the rest of the frame.
class ClipScope {
public:
  ClipScope(Tarvelin::Gfx &gfx, float left, float top, float right, float bottom) : gfx_(gfx) {
    gfx_.PushClip(left, top, right, bottom);
  }
  ~ClipScope() { gfx_.PopClip(); }
  ClipScope(const ClipScope &) = delete;
  ClipScope &operator=(const ClipScope &) = delete;

private:
  Tarvelin::Gfx &gfx_;
};

// Measures every row, draws those that touch the list viewport and records every row button
// (drawn only where it touches the viewport); returns the height of the whole list.
float DrawRows(Tarvelin::Gfx &gfx, const Report *shown, float W) {
  const ClipScope clip(gfx, 0, ListTop, W, ListBottom);
  float content = 0;
  if (shown == nullptr) return content;
  for (const CheckItem &item : shown->Items) {
    const float y = ListTop - Scroll + content;
    std::optional<Button> button;
    float buttonWidth = 0;
    float textWidth = W - 134;
    if (item.Fix != Tarvelin::Fix::None) {
      button = FixButton(item.Fix);
      buttonWidth = ButtonWidth(button->Label);
      textWidth -= buttonWidth + 16;
    }
    const float itemTitleHeight = gfx.MeasureText(item.Title, HeadingStyle, textWidth).Height;
    const float detailHeight = gfx.MeasureText(item.Detail, BodyStyle, textWidth).Height;
    const float rowHeight = 14 + itemTitleHeight + 4 + detailHeight + 14;
    if (y + rowHeight >= ListTop && y <= ListBottom) {
      const int32_t colour = Tarvelin::Gfx::LevelColor(item.Level);
      gfx.FillRoundRect(32, y, W - 32, y + rowHeight, 8, Surface, 1);
      gfx.FillRect(32, y + 10, 35, y + rowHeight - 10, colour, 1);
      gfx.DrawIcon(Tarvelin::Gfx::LevelIcon(item.Level), colour, 50, y + 14, 20);
      gfx.DrawText(item.Title, HeadingStyle, 84, y + 12, textWidth, PrimaryText, 0);
      gfx.DrawText(item.Detail, BodyStyle, 84, y + 12 + itemTitleHeight + 4, textWidth, SecondaryText, 0);
    }
    if (button) {
      button->R = W - 48;
      button->L = button->R - buttonWidth;
      button->T = y + rowHeight / 2 - 17;
      button->B = button->T + 34;
      button->InList = true;
      Buttons.push_back(*button);
      if (button->B >= ListTop && button->T <= ListBottom)
        DrawButton(Buttons.back(), static_cast<int32_t>(Buttons.size()) - 1);
    }
    content += rowHeight + 8;
  }
  return content;
}

} // namespace

float CardHeight(float titleHeight, float subtitleHeight) {
  return std::max(80.0f, 18 + titleHeight + 6 + subtitleHeight + 18);
}

ThumbSpan ThumbFor(float listTop, float listBottom, float contentHeight, float scroll) {
  const float view = listBottom - listTop;
  if (!(contentHeight > view)) return {};
  const float height = std::max(30.0f, view * view / contentHeight);
  const float top = listTop + (view - height) * scroll / (contentHeight - view);
  return {top, top + height};
}

std::wstring FooterText(const Report *shown, const std::optional<std::wstring> &notice) {
  if (notice) return *notice;
  std::wstring text = std::wstring(L"版本 ") + AppVersion;
  if (shown != nullptr) text += L"\u3000檢測時間 " + FormatMinute(shown->CheckTime);
  return text;
}

void Draw(float width, float height) {
  Tarvelin::Gfx &gfx = *MainWindow::Gfx;
  const float W = width, H = height;

  // Busy first (acquire), then the report: a clear flag guarantees the finished report.
  std::shared_ptr<const Report> report = Busy.load(std::memory_order_acquire) ? nullptr : LoadCurrentReport();
  const Report *shown = report.get();

  // Header
  gfx.DrawIcon(L"monitor-check", Accent, 32, 28, 26);
  gfx.DrawText(L"電腦環境檢測", TitleStyle, 70, 26, W - 102, PrimaryText, 0);
  const float descriptionHeight = gfx.DrawText(
      L"檢查這台電腦能否執行 Hyper-V 顯示卡分割（GPU-P）多開虛擬機。檢測只在本機進行，不連網、不上傳任何資料。",
      BodyStyle, 32, 66, W - 64, SecondaryText, 0);

  // Verdict card
  const float cardTop = 66 + descriptionHeight + 18;
  Level level = Level::Info;
  std::wstring title = L"正在檢測，請稍候…";
  std::wstring subtitle = L"通常只需幾秒鐘。";
  if (shown != nullptr) {
    level = shown->WorstLevel();
    title = shown->VerdictText();
    subtitle = shown->EstimateText();
  }
  const float titleHeight = gfx.MeasureText(title, HeadingStyle, W - 148).Height;
  const float subtitleHeight = gfx.MeasureText(subtitle, BodyStyle, W - 148).Height;
  const float cardHeight = CardHeight(titleHeight, subtitleHeight);
  const float cardBottom = cardTop + cardHeight;
  const int32_t tint = Tarvelin::Gfx::LevelColor(level);
  gfx.FillRoundRect(32, cardTop, W - 32, cardBottom, 10, Surface, 1);
  gfx.FillRoundRect(32, cardTop, W - 32, cardBottom, 10, tint, 0.08f);
  gfx.DrawRoundRect(32, cardTop, W - 32, cardBottom, 10, tint, 1, 0.55f);
  const std::wstring_view cardIcon = shown != nullptr ? Tarvelin::Gfx::LevelIcon(level) : L"refresh-cw";
  gfx.DrawIcon(cardIcon, tint, 52, cardTop + cardHeight / 2 - 16, 32);
  // The texts keep 18 from the card's top even when the minimum height makes it taller.
  gfx.DrawText(title, HeadingStyle, 96, cardTop + 18, W - 148, PrimaryText, 0);
  gfx.DrawText(subtitle, BodyStyle, 96, cardTop + 18 + titleHeight + 6, W - 148, SecondaryText, 0);

  // Row list. Every row is measured, so ContentHeight is right.
  ListTop = cardBottom + 18;
  ListBottom = H - FooterHeight;
  Buttons.clear();
  ContentHeight = DrawRows(gfx, shown, W);

  // Scrollbar: a thumb without a track, and a strip that dims rows cut at the top.
  const ThumbSpan thumb = ThumbFor(ListTop, ListBottom, ContentHeight, Scroll);
  ThumbTop = thumb.Top;
  ThumbBottom = thumb.Bottom;
  if (ThumbTop < ThumbBottom) {
    gfx.FillRoundRect(W - 13, ThumbTop, W - 6, ThumbBottom, 3.5f, Dragging ? SecondaryText : Line, 1);
    if (Scroll > 0) gfx.FillRect(0, ListTop, W - 16, ListTop + 10, Background, 0.85f);
  }

  // Footer, over anything a row or button drew below the list.
  gfx.FillRect(0, ListBottom, W, H, Background, 1);
  gfx.FillRect(0, ListBottom, W, ListBottom + 1, Line, 1);
  const size_t rowButtons = Buttons.size();
  LayoutFooterButtons(shown, W, ListBottom + 20);
  for (size_t i = rowButtons; i < Buttons.size(); ++i)
    DrawButton(Buttons[i], static_cast<int32_t>(i));

  const std::wstring footer = FooterText(shown, Notice);
  const float footerRight = Buttons.size() > rowButtons ? Buttons.back().L : W - 32;
  const float footerWidth = footerRight - 48;
  const float footerHeight = gfx.MeasureText(footer, FooterStyle, footerWidth).Height;
  gfx.DrawText(footer, FooterStyle, 32, ListBottom + 38 - footerHeight / 2, footerWidth,
               Notice ? NoticeText : SecondaryText, 0);
}

} // namespace Tarvelin::MainWindow
