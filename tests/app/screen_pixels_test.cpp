// The report screen as it reaches the screen: colours and opacities of the card, rows,
// buttons in their looks, scrollbar, fade strip and footer, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "support/live_window.h"
#include "support/screen_capture.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::ScreenCapture;

constexpr uint32_t Background = 0x0F1216, Surface = 0x171B21, Line = 0x2A313B, Secondary = 0x8B95A3;
constexpr uint32_t Red = 0xEF4444, Blue = 0x60A5FA, Accent = 0x3B82F6;

// top at the given opacity over under, per channel.
uint32_t Blend(uint32_t top, float opacity, uint32_t under) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const float t = static_cast<float>((top >> shift) & 0xFF), u = static_cast<float>((under >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(t * opacity + u * (1 - opacity))) << shift;
  }
  return out;
}

// One failing row with the firmware restart (a danger button), then enough rows to scroll.
std::shared_ptr<const Report> FailingReport() {
  auto report = std::make_shared<Report>();
  report->Items.push_back({L"BIOS 虛擬化", Level::Fail, L"未開啟", Fix::Firmware});
  for (int i = 1; i < 12; ++i)
    report->Items.push_back({L"項目 " + std::to_wstring(i), Level::Pass, L"第一行\n第二行\n第三行", Fix::None});
  return report;
}

struct Pixel {
  const char *What;
  float X, Y; // DIP
  uint32_t Colour;
};

class ScreenPixels : public ::testing::Test {
protected:
  // The pointer is moved away for the whole suite and put back after it.
  static void SetUpTestSuite() { GetCursorPos(&cursor_); }
  static void TearDownTestSuite() { SetCursorPos(cursor_.x, cursor_.y); }

  void SetUp() override {
    ASSERT_EQ(Dpi, 96) << "pixels and DIP are taken as one";
    // On the screen, so that its pixels can be read back; the pointer away from it, so
    // that no mouse message changes the hover.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    SetWindowPos(window_.Get(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window_.ShowReport(FailingReport());
    ASSERT_EQ(Buttons.size(), 3u);
    ASSERT_LT(ThumbTop, ThumbBottom) << "the cases need a scrollbar";
  }

  // The screen as painted with the current state. A painted frame reaches the screen some
  // time after the paint, later the busier the machine, so no fixed wait is enough: first a
  // frame that differs at a marker pixel (the re-run button's fill, which only a shown report
  // has) is painted and waited for, then the frame under test, until the marker turns back.
  ScreenCapture Shot() {
    const bool busy = Busy;
    Busy = !busy;
    window_.Paint();
    WaitForScreen(!busy);
    Busy = busy;
    window_.Paint();
    return WaitForScreen(busy);
  }

  ScreenCapture WaitForScreen(bool busy) {
    const float W = Width(), H = Height();
    const int x = static_cast<int>(W - 38), y = static_cast<int>(H - 38); // inside "重新檢測"
    for (ULONGLONG end = GetTickCount64() + 30000;;) {
      window_.Pump(20); // the system copies painted window surfaces to the screen when idle
      ScreenCapture shot(window_.Get());
      if (Testing::Near(shot.At(x, y), Background, 4) == busy) return shot;
      if (GetTickCount64() > end) {
        ADD_FAILURE() << "the painted frame did not reach the screen";
        return shot;
      }
    }
  }

  float Width() const { return static_cast<float>(Client().right); }
  float Height() const { return static_cast<float>(Client().bottom); }
  RECT Client() const {
    RECT client{};
    GetClientRect(window_.Get(), &client);
    return client;
  }

  static void Expect(const ScreenCapture &shot, const Pixel &p) {
    const uint32_t found = shot.At(static_cast<int>(std::floor(p.X)), static_cast<int>(std::floor(p.Y)));
    EXPECT_TRUE(Testing::Near(found, p.Colour, 4))
        << p.What << " at (" << p.X << ", " << p.Y << "): " << std::hex << found << " instead of " << p.Colour;
  }

  static inline POINT cursor_{};
  Testing::LiveWindow window_;
};

TEST_F(ScreenPixels, CardRowsScrollbarFooterAndButtonsInTheirIdleLook) {
  const float W = Width();
  const Button &danger = Buttons[0], &recheck = Buttons[1], &copy = Buttons[2];
  const float rowMiddle = danger.T + 17, cardBottom = ListTop - 18;
  const float footerMiddle = recheck.T + 18, thumbMiddle = (ThumbTop + ThumbBottom) / 2;
  const uint32_t card = Blend(Red, 0.08f, Surface);
  const Pixel pixels[] = {
      {"background", 5, 5, Background},
      {"card tinted by the worst level", W - 40, cardBottom - 6, card},
      {"card outline", W - 33, cardBottom - 20, Blend(Red, 0.55f, card)},
      {"row level bar", 33, rowMiddle, Red},
      {"row surface", W - 40, rowMiddle, Surface},
      {"left of the rows", 20, rowMiddle, Background},
      {"no scrollbar track", W - 20, rowMiddle, Background},
      {"danger button fill", danger.R - 6, rowMiddle, 0x1E232B},
      {"danger button outline", danger.R - 1, rowMiddle, Red},
      {"thumb", W - 10, thumbMiddle, Line},
      {"footer top line", 5, ListBottom, Line},
      {"footer fill", 5, ListBottom + 5, Background},
      {"re-run button fill", recheck.R - 6, footerMiddle, 0x2563EB},
      {"re-run button has no outline", recheck.R - 1, footerMiddle, 0x2563EB},
      {"copy button fill", copy.R - 6, footerMiddle, 0x1E232B},
      {"copy button outline", copy.R - 1, footerMiddle, Line},
      {"copy button top outline", copy.R - 20, copy.T, Line},
      {"no focus ring", recheck.R + 2, footerMiddle, Background},
  };
  const ScreenCapture shot = Shot();
  for (const Pixel &p : pixels)
    Expect(shot, p);
}

struct Look {
  const char *What;
  int32_t Hover, Pressed, Focus;
  int32_t Button; // whose pixel is read
  float DX;       // from the button's right edge
  uint32_t Colour;
};

TEST_F(ScreenPixels, HoverPressedAndFocusLooks) {
  const Look looks[] = {
      {"hovered re-run button", 1, -1, -1, 1, -6, 0x3B82F6},
      {"pressed and hovered re-run button", 1, 1, -1, 1, -6, Blend(0x3B82F6, 0.8f, Background)},
      {"pressed re-run button", -1, 1, -1, 1, -6, Blend(0x2563EB, 0.8f, Background)},
      {"hovered copy button fill", 2, -1, -1, 2, -6, 0x1E232B},
      {"hovered copy button outline", 2, -1, -1, 2, -1, Secondary},
      {"pressed copy button fill", -1, 2, -1, 2, -6, Blend(0x1E232B, 0.8f, Background)},
      {"pressed copy button outline keeps full opacity", -1, 2, -1, 2, -1, Line},
      {"hovered danger button fill", 0, -1, -1, 0, -6, 0x3A1D20},
      {"hovered danger button outline stays red", 0, -1, -1, 0, -1, Red},
      {"focus ring on the copy button", -1, -1, 2, 2, 1.5f, Accent},
      {"focus ring, its outer pixel", -1, -1, 2, 2, 2.5f, Accent},
      {"focus ring on the re-run button", -1, -1, 1, 1, 2.5f, Accent},
      {"focus ring on a row button", -1, -1, 0, 0, 2.5f, Accent},
      {"no ring beyond 3 DIP", -1, -1, 2, 2, 3.5f, Background},
  };
  for (const Look &look : looks) {
    Hover = look.Hover;
    Pressed = look.Pressed;
    Focus = look.Focus;
    const ScreenCapture shot = Shot();
    const Button &b = Buttons.at(look.Button);
    const float middle = b.InList ? b.T + 17 : b.T + 18;
    Expect(shot, {look.What, b.R + look.DX, middle, look.Colour});
  }
}

TEST_F(ScreenPixels, ScrolledListIsDimmedAtTheTopAndTheDraggedThumbLightens) {
  const float W = Width();
  const float stripY = ListTop + 5;
  Expect(Shot(), {"top of the first row, not scrolled", W - 40, stripY, Surface});

  Scroll = 20; // the first row still covers the top of the list
  ScreenCapture scrolled = Shot();
  Expect(scrolled, {"fade strip over the first row", W - 40, stripY, Blend(Background, 0.85f, Surface)});
  Expect(scrolled, {"below the fade strip", W - 40, ListTop + 12, Surface});
  Expect(scrolled, {"thumb beside the strip is not dimmed", W - 10, ThumbTop + 2, Line});

  Dragging = true;
  Expect(Shot(), {"dragged thumb", W - 10, (ThumbTop + ThumbBottom) / 2, Secondary});
  Dragging = false;
}

TEST_F(ScreenPixels, RunningCardIsInfoBlueWithoutButtonsOrScrollbar) {
  Busy = true;
  const float W = Width();
  const ScreenCapture shot = Shot();
  const uint32_t card = Blend(Blue, 0.08f, Surface);
  Expect(shot, {"card tinted like Info", W - 40, ListTop - 18 - 6, card});
  Expect(shot, {"card outline like Info", W - 33, ListTop - 18 - 20, Blend(Blue, 0.55f, card)});
  Expect(shot, {"no re-run button", W - 38, ListBottom + 38, Background});
  Expect(shot, {"no thumb", W - 10, ListTop + 20, Background});
}

// Text pixels at full strength in the footer line's box, counted per colour.
int CountNear(const ScreenCapture &shot, uint32_t colour, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      count += Testing::Near(shot.At(x, y), colour, 12) ? 1 : 0;
  return count;
}

TEST_F(ScreenPixels, FooterLineIsGreyAndANoticeGreen) {
  const int left = 32, right = static_cast<int>(Buttons[2].L) - 16;
  const int top = static_cast<int>(ListBottom) + 20, bottom = static_cast<int>(ListBottom) + 56;
  const ScreenCapture version = Shot();
  EXPECT_GT(CountNear(version, Secondary, left, top, right, bottom), 0);
  EXPECT_EQ(CountNear(version, 0x22C55E, left, top, right, bottom), 0);

  Notice = L"已複製檢測結果，可直接貼給賣家或客服。";
  const ScreenCapture notice = Shot();
  EXPECT_GT(CountNear(notice, 0x22C55E, left, top, right, bottom), 0);
  EXPECT_EQ(CountNear(notice, Secondary, left, top, right, bottom), 0);
}

} // namespace
} // namespace Tarvelin::MainWindow
