/*
 * Tests the main window's mouse and keyboard handling. It sends messages to a LiveWindow's
 * procedure or calls HitTest, OnKeyDown and OnScrollbarMouseDown directly, then reads the
 * MainWindow globals Pressed, Hover, Focus, Scroll, Dragging and Tracking. For each fixture a
 * ScopedSeam swaps the launch calls, so a remedy click is recorded as a page start, while starting
 * a program or showing a message box fails the test. Points are given in DIP and scaled by
 * MainWindow::Dpi into the pixel positions that the window procedure receives. The long sample
 * report gives three row buttons and a scrollbar; the short one gives only the two footer buttons.
 */
#include <gtest/gtest.h>

#include "app/launch.h"
#include "app/main_window.h"
#include "checks/seam.h"
#include "sample_reports.h"
#include "support/live_window.h"

#include <cmath>
#include <string>

namespace Tarvelin {
namespace {

using MainWindow::Buttons;
using Testing::LiveWindow;
using Testing::LongReport;
using Testing::MousePosition;
using Testing::ShortReport;

// A click on a remedy button is seen here as a recorded page start; nothing is opened.
int g_starts = 0;
std::wstring g_lastTarget;

// Replaces ShellExecuteEx: it counts the call, keeps the target and reports success with no
// process handle, so nothing waits on one.
BOOL WINAPI RecordShell(SHELLEXECUTEINFOW *info) {
  ++g_starts;
  g_lastTarget = info->lpFile;
  info->hProcess = nullptr;
  return TRUE;
}

BOOL WINAPI RefuseProcess(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                          LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
  ADD_FAILURE() << "no program may be started here";
  return FALSE;
}

int WINAPI RefuseBox(HWND, LPCWSTR, LPCWSTR, UINT) {
  ADD_FAILURE() << "no message box may be shown here";
  return IDCANCEL;
}

// Points the window state at another window while the object lives.
class WindowHandleSwapped {
public:
  // Saves the current handle and restores it when the object is destroyed; copying is deleted so
  // that the restore happens exactly once.
  explicit WindowHandleSwapped(HWND other) : saved_(MainWindow::Hwnd) { MainWindow::Hwnd = other; }
  ~WindowHandleSwapped() { MainWindow::Hwnd = saved_; }
  WindowHandleSwapped(const WindowHandleSwapped &) = delete;
  WindowHandleSwapped &operator=(const WindowHandleSwapped &) = delete;

private:
  HWND saved_;
};

class InputTest : public ::testing::Test {
protected:
  // The real WaitForSingleObject and GetExitCodeProcess stay in place. The counters are globals
  // that outlive each test, so they are reset here.
  InputTest()
      : calls_(LaunchCallsSeam(),
               LaunchCalls{RecordShell, RefuseProcess, ::WaitForSingleObject, ::GetExitCodeProcess, RefuseBox}) {
    g_starts = 0;
    g_lastTarget.clear();
  }

  // For example, 144 DPI gives a scale of 1.5.
  float Scale() const { return MainWindow::Dpi / 96.0f; }
  // The mouse position of a point given in DIP.
  LPARAM At(float x, float y) const {
    // Rounds to the nearest pixel; at 144 DPI the point (10, 10) becomes (15, 15).
    return MousePosition(static_cast<int>(std::lround(x * Scale())), static_cast<int>(std::lround(y * Scale())));
  }
  LPARAM CenterOf(int index) const {
    const MainWindow::Button &b = Buttons.at(index);
    return At((b.L + b.R) / 2, (b.T + b.B) / 2);
  }
  // A point on no button: the header.
  LPARAM Nowhere() const { return At(10, 10); }
  float ClientWidth() const {
    RECT client;
    GetClientRect(window_.Get(), &client);
    // Converts the client width from pixels back into DIP, so it can be compared with button and
    // strip positions.
    return static_cast<float>(client.right) / Scale();
  }
  float View() const { return MainWindow::ListBottom - MainWindow::ListTop; }
  // The largest scroll offset, content height minus the view; it is negative when the content is
  // shorter than the view.
  float Largest() const { return MainWindow::ContentHeight - View(); }
  int IndexOf(const wchar_t *label) const {
    for (size_t i = 0; i < Buttons.size(); ++i) {
      if (Buttons[i].Label == label) return static_cast<int>(i);
    }
    return -1;
  }
  void Press(LPARAM at) { window_.Send(WM_LBUTTONDOWN, MK_LBUTTON, at); }
  void Release(LPARAM at) { window_.Send(WM_LBUTTONUP, 0, at); }
  void Move(LPARAM at) { window_.Send(WM_MOUSEMOVE, 0, at); }
  // The signed delta goes into the high word of wParam; 120 is one notch.
  void Wheel(short delta) { window_.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), At(400, 400)); }

  LiveWindow window_;
  ScopedSeam<LaunchCalls> calls_;
};

TEST_F(InputTest, TheLongReportHasAScrollbarAndThreeRowButtonsBeforeTheFooter) {
  window_.ShowReport(LongReport());
  // Row buttons sit at 0..2, ahead of the footer pair.
  ASSERT_EQ(Buttons.size(), 5u);
  EXPECT_EQ(Buttons[3].Label, L"重新檢測");
  EXPECT_EQ(Buttons[4].Label, L"複製結果");
  ASSERT_LT(MainWindow::ThumbTop, MainWindow::ThumbBottom) << "the other tests need a scrollbar";
  // More than two pages of travel keeps the paging tests clear of the clamp.
  ASSERT_GT(Largest(), 2 * View());
}

TEST_F(InputTest, PressAndReleaseOnTheSameButtonClicksIt) {
  window_.ShowReport(LongReport());
  Press(CenterOf(1));
  EXPECT_EQ(MainWindow::Pressed, 1);
  EXPECT_EQ(GetCapture(), nullptr) << "a press on a button takes no capture";
  EXPECT_EQ(MainWindow::Focus, -1) << "a press does not move the focus";
  Release(CenterOf(1));
  EXPECT_EQ(MainWindow::Pressed, -1);
  EXPECT_EQ(g_starts, 1);
  // In the long report, index 1 is the remedy that opens this page.
  EXPECT_EQ(g_lastTarget, L"windowsdefender://coreisolation");
}

// One way a press and a release can fail to form a click on the same button.
struct NoClick {
  const char *Name;
  int PressOn;   // button index, -1 for nowhere
  int ReleaseOn; // button index, -1 for nowhere
  bool LeaveBetween;
};

// Whatever the pair, the release must clear Pressed and request a repaint, and no page may open
// and no copy notice appear.
TEST_F(InputTest, AReleaseAwayFromThePressedButtonClicksNothing) {
  const NoClick cases[] = {
      {"press, leave, release over nothing", 0, -1, true},
      {"press on one button, release on another", 0, 1, false},
      {"press on a footer button, release on a row button", 4, 2, false},
      {"press on nothing, release on a button", -1, 0, false},
  };
  window_.ShowReport(LongReport());
  for (const NoClick &c : cases) {
    SCOPED_TRACE(c.Name);
    Press(c.PressOn >= 0 ? CenterOf(c.PressOn) : Nowhere());
    EXPECT_EQ(MainWindow::Pressed, c.PressOn);
    if (c.LeaveBetween) {
      Move(Nowhere());
      window_.Send(WM_MOUSELEAVE);
    }
    // Clears the flag, so the release itself has to ask for the repaint.
    window_.ForgetRepaint();
    Release(c.ReleaseOn >= 0 ? CenterOf(c.ReleaseOn) : Nowhere());
    EXPECT_EQ(MainWindow::Pressed, -1);
    EXPECT_TRUE(window_.RepaintRequested());
  }
  EXPECT_EQ(g_starts, 0);
  EXPECT_FALSE(MainWindow::Notice.has_value()) << "the copy button was clicked";
}

TEST_F(InputTest, HoverFollowsTheMouseAndEndsWhenItLeaves) {
  window_.ShowReport(LongReport());
  window_.ForgetRepaint();
  Move(CenterOf(2));
  // The first move over the window starts leave tracking and sets the hover.
  EXPECT_TRUE(MainWindow::Tracking);
  EXPECT_EQ(MainWindow::Hover, 2);
  EXPECT_TRUE(window_.RepaintRequested());

  window_.ForgetRepaint();
  Move(CenterOf(2));
  EXPECT_FALSE(window_.RepaintRequested()) << "the same hover again needs no repaint";

  window_.Send(WM_MOUSELEAVE);
  EXPECT_FALSE(MainWindow::Tracking);
  EXPECT_EQ(MainWindow::Hover, -1);
  EXPECT_TRUE(window_.RepaintRequested());

  window_.ForgetRepaint();
  // With Hover already -1, a leave only clears tracking and repaints nothing.
  MainWindow::Tracking = true;
  window_.Send(WM_MOUSELEAVE);
  EXPECT_FALSE(MainWindow::Tracking);
  EXPECT_FALSE(window_.RepaintRequested()) << "leaving without a hover repaints nothing";
}

TEST_F(InputTest, MousePositionsAreSigned16BitPixelsConvertedWithTheDpi) {
  window_.ShowReport(LongReport());
  const MainWindow::Button &copy = Buttons[4];
  float x = (copy.L + copy.R) / 2, y = (copy.T + copy.B) / 2;
  // HitTest picks up the new DPI without a relayout: x * 1.5 pixels hits the copy button, while x
  // pixels alone misses.
  MainWindow::Dpi = 144; // the geometry stays in DIP; only the mouse is in pixels
  EXPECT_EQ(MainWindow::HitTest(MousePosition(static_cast<int>(x * 1.5f), static_cast<int>(y * 1.5f))), 4);
  EXPECT_EQ(MainWindow::HitTest(MousePosition(static_cast<int>(x), static_cast<int>(y))), -1);
  // Left of and above the client area while captured: negative, never a huge positive value.
  // A button where (-1, -1) read as unsigned would land catches that reading.
  MainWindow::Button wrapped;
  // Centred at 65535 / 1.5 DIP, so a (-1, -1) mouse position misread as 65535 pixels would land on
  // this button.
  wrapped.L = wrapped.T = 65535 / 1.5f - 100;
  wrapped.R = wrapped.B = 65535 / 1.5f + 100;
  Buttons.push_back(wrapped);
  EXPECT_EQ(MainWindow::HitTest(MousePosition(-1, -1)), -1);
}

TEST_F(InputTest, TheHandCursorShowsOverAButtonInTheClientAreaOnly) {
  window_.ShowReport(LongReport());
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HWND hwnd = window_.Get();

  MainWindow::Hover = 0;
  window_.ForgetRepaint();
  // Over the client area the handler returns TRUE, showing the hand when Hover is set and the
  // arrow otherwise, and it asks for no repaint.
  EXPECT_EQ(window_.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), hand);
  EXPECT_FALSE(window_.RepaintRequested());

  MainWindow::Hover = -1;
  EXPECT_EQ(window_.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), arrow);

  // On the border the default procedure decides: the sizing cursor, even with a hover.
  MainWindow::Hover = 0;
  LRESULT expected =
      DefWindowProcW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTLEFT, WM_MOUSEMOVE));
  // Setting the arrow first means the sizing cursor can only come from the default procedure.
  SetCursor(arrow);
  EXPECT_EQ(window_.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTLEFT, WM_MOUSEMOVE)), expected);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST_F(InputTest, PressingTheScrollbarStripBesideTheThumbPagesTowardThePress) {
  window_.ShowReport(LongReport());
  // The strip point lies 10 DIP inside the right edge; a page is the view minus 40 DIP, so a
  // 400-DIP view pages by 360.
  float strip = ClientWidth() - 10;
  float page = View() - 40;

  window_.ForgetRepaint();
  // Pressing below the thumb pages down from 0 to exactly one page, without starting a drag.
  Press(At(strip, MainWindow::ThumbBottom + 5));
  EXPECT_FLOAT_EQ(MainWindow::Scroll, page);
  EXPECT_FALSE(MainWindow::Dragging);
  EXPECT_TRUE(window_.RepaintRequested());
  Release(At(strip, MainWindow::ThumbBottom + 5));

  // Painting recomputes the thumb from the new Scroll, so ThumbTop can be used for the next press.
  window_.Paint(); // the thumb moves down with the new offset
  ASSERT_GT(MainWindow::ThumbTop, MainWindow::ListTop + 5);
  // Pressing just above the thumb pages back up, from one page to 0.
  Press(At(strip, MainWindow::ThumbTop - 3));
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 0);
  Release(At(strip, MainWindow::ThumbTop - 3));

  // Outside the strip, or in it but outside the list: nothing.
  Press(At(ClientWidth() - 21, MainWindow::ThumbBottom + 5));
  Release(At(ClientWidth() - 21, MainWindow::ThumbBottom + 5));
  Press(At(strip, MainWindow::ListBottom + 5));
  Release(At(strip, MainWindow::ListBottom + 5));
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 0);
  EXPECT_FALSE(MainWindow::Dragging);
  EXPECT_EQ(g_starts, 0);
}

TEST_F(InputTest, WithoutAScrollbarTheStripDoesNothing) {
  window_.ShowReport(ShortReport());
  // Equal thumb edges mean that no scrollbar is shown.
  ASSERT_EQ(MainWindow::ThumbTop, MainWindow::ThumbBottom);
  Press(At(ClientWidth() - 10, MainWindow::ListTop + 10));
  EXPECT_FALSE(MainWindow::Dragging);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(MainWindow::Scroll, 0);
  Release(At(ClientWidth() - 10, MainWindow::ListTop + 10));
}

TEST_F(InputTest, APressWhenTheClientAreaCannotBeReadDoesNothing) {
  window_.ShowReport(LongReport());
  // The handle of a destroyed window, so reading its client rectangle fails.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  // Far from the right edge, on the thumb's height and below it: only a client width of 0
  // would put these presses into the strip.
  const float beside = 10;
  const float heights[] = {(MainWindow::ThumbTop + MainWindow::ThumbBottom) / 2, MainWindow::ThumbBottom + 5};
  // MainWindow::Hwnd points at the dead handle for the whole loop and is restored afterwards.
  const WindowHandleSwapped swapped(gone);
  for (float y : heights) {
    SCOPED_TRACE(y);
    // Called directly, because messages would reach the live window. The heights test both the
    // thumb, where a drag would start, and the space below it, where a page step would happen.
    MainWindow::OnScrollbarMouseDown(At(beside, y));
    EXPECT_FALSE(MainWindow::Dragging);
    EXPECT_EQ(MainWindow::Scroll, 0);
  }
}

TEST_F(InputTest, DraggingTheThumbFollowsTheMouseAndClampsPastBothEnds) {
  window_.ShowReport(LongReport());
  float x = ClientWidth() - 10;
  float grab = (MainWindow::ThumbTop + MainWindow::ThumbBottom) / 2;
  // Travel is how far the thumb can move. The offset follows it proportionally, so with Largest at
  // 1000, 30 DIP of a 200-DIP travel gives 150.
  float travel = View() - (MainWindow::ThumbBottom - MainWindow::ThumbTop);
  Press(At(x, grab));
  // A drag takes the mouse capture and leaves no button pressed.
  ASSERT_TRUE(MainWindow::Dragging);
  EXPECT_EQ(GetCapture(), window_.Get());
  EXPECT_EQ(MainWindow::Pressed, -1);

  Move(At(x + 200, grab + 30)); // x does not matter
  EXPECT_NEAR(MainWindow::Scroll, 30 / travel * Largest(), 0.5f);
  Move(At(x, grab + 5000));
  EXPECT_FLOAT_EQ(MainWindow::Scroll, Largest());
  // The raw negative pixel y arrives only because the window holds the capture, and it clamps
  // Scroll to 0.
  Move(MousePosition(static_cast<int>(x * Scale()), -300)); // above the window, while captured
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 0);
  EXPECT_EQ(MainWindow::Hover, -1) << "no hover during a drag";

  // The release ends the drag, over a button too, and clicks nothing.
  Move(CenterOf(0));
  window_.ForgetRepaint();
  // Ending the drag over a button must not click it.
  Release(CenterOf(0));
  EXPECT_FALSE(MainWindow::Dragging);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(window_.RepaintRequested());
  EXPECT_EQ(g_starts, 0);
}

TEST_F(InputTest, ADragWhoseCaptureIsTakenAwayEndsAndTheNextClickCounts) {
  window_.ShowReport(LongReport());
  float x = ClientWidth() - 10;
  Press(At(x, (MainWindow::ThumbTop + MainWindow::ThumbBottom) / 2));
  ASSERT_TRUE(MainWindow::Dragging);
  // Losing the capture ends the drag without any button-up message.
  ReleaseCapture(); // as when another window takes the mouse; the release goes elsewhere
  EXPECT_FALSE(MainWindow::Dragging);

  float before = MainWindow::Scroll;
  // After the lost drag, a move must not scroll, and the next press and release must click
  // normally.
  Move(At(x, MainWindow::ListBottom));
  EXPECT_EQ(MainWindow::Scroll, before) << "a move after the lost drag still scrolled";
  Press(CenterOf(0));
  Release(CenterOf(0));
  EXPECT_EQ(g_starts, 1) << "the first click after the lost drag was swallowed";
}

// Each 120 of delta scrolls 60 DIP, in proportion and against the sign: -120 gives 60, then +40
// subtracts 20 to give 40, then +120 clamps to 0.
TEST_F(InputTest, TheWheelScrolls60DipPerNotchInProportionAndClamps) {
  window_.ShowReport(LongReport());
  Wheel(-120);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 60);
  Wheel(40);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 40);
  Wheel(120);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, 0);

  // Ten DIP short of the end, one notch clamps to Largest; a further notch leaves Scroll there but
  // still requests a repaint.
  MainWindow::Scroll = Largest() - 10;
  Wheel(-120);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, Largest());
  window_.ForgetRepaint();
  Wheel(-120);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, Largest());
  EXPECT_TRUE(window_.RepaintRequested()) << "a scroll at the limit still repaints";
}

struct KeyCase {
  const char *Name;
  WPARAM Key;
  float Before;
  float After; // negative: the largest offset
  bool Handled;
};

TEST_F(InputTest, ScrollingKeysMoveTheListAndOtherKeysAreNotHandled) {
  window_.ShowReport(LongReport());
  const float page = View() - 40;
  // Page keys move by the view minus 40 and arrows by 40; End goes to Largest and Home to 0, all
  // clamped, so Up from 50 gives 10. Unhandled keys return false, keep Scroll and request no
  // repaint.
  const KeyCase cases[] = {
      {"Page Down", VK_NEXT, 0, page, true},
      {"Page Up", VK_PRIOR, page + 5, 5, true},
      {"Page Up at the top", VK_PRIOR, 10, 0, true},
      {"Down", VK_DOWN, 0, 40, true},
      {"Up", VK_UP, 50, 10, true},
      {"End", VK_END, 0, -1, true},
      {"Home", VK_HOME, 100, 0, true},
      {"Left", VK_LEFT, 100, 100, false},
      {"Right", VK_RIGHT, 100, 100, false},
      {"F5", VK_F5, 100, 100, false},
      {"A", 'A', 100, 100, false},
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.Name);
    MainWindow::Scroll = c.Before;
    window_.ForgetRepaint();
    EXPECT_EQ(MainWindow::OnKeyDown(c.Key), c.Handled);
    EXPECT_FLOAT_EQ(MainWindow::Scroll, c.After < 0 ? Largest() : c.After);
    EXPECT_EQ(window_.RepaintRequested(), c.Handled);
  }
  // Through the window procedure as well.
  MainWindow::Scroll = 0;
  window_.Send(WM_KEYDOWN, VK_END);
  EXPECT_FLOAT_EQ(MainWindow::Scroll, Largest());
}

// Largest is negative here, yet End and Page Down keep Scroll at 0, so the clamp never lets the
// offset go below zero.
TEST_F(InputTest, EndWithContentShorterThanTheViewStaysAtTheTop) {
  window_.ShowReport(ShortReport());
  ASSERT_LT(MainWindow::ContentHeight, View());
  EXPECT_TRUE(MainWindow::OnKeyDown(VK_END));
  EXPECT_EQ(MainWindow::Scroll, 0);
  window_.Send(WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(MainWindow::Scroll, 0);
}

// While ShiftHeld is alive, Tab goes backward; from Focus -1 that means the last button, 1.
// Without Shift, Tab from -1 goes to the first button, 0.
TEST_F(InputTest, TabCyclesTheFocusThroughTheButtonsBothWays) {
  window_.ShowReport(ShortReport());
  ASSERT_EQ(Buttons.size(), 2u);
  {
    Testing::ShiftHeld shift;
    window_.ForgetRepaint();
    EXPECT_TRUE(MainWindow::OnKeyDown(VK_TAB));
    ASSERT_EQ(MainWindow::Focus, 1);
    EXPECT_EQ(Buttons[MainWindow::Focus].Label, L"複製結果");
    EXPECT_TRUE(window_.RepaintRequested());
    window_.Send(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(MainWindow::Focus, 0);
    window_.Send(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(MainWindow::Focus, 1) << "backward from the first wraps to the last";
  }
  window_.Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(MainWindow::Focus, 0) << "forward from the last wraps to the first";
  MainWindow::Focus = -1;
  window_.Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(MainWindow::Focus, 0);
}

TEST_F(InputTest, TabWithNoButtonsIsNotHandled) {
  window_.ShowReport(ShortReport());
  MainWindow::Focus = 1;
  // Painting while Busy empties Buttons, which leaves Focus 1 pointing past the end of the list.
  MainWindow::Busy = true; // a run under way: the screen has no buttons
  window_.Paint();
  ASSERT_TRUE(Buttons.empty());
  window_.ForgetRepaint();
  EXPECT_FALSE(MainWindow::OnKeyDown(VK_TAB));
  EXPECT_EQ(MainWindow::Focus, 1);
  EXPECT_FALSE(window_.RepaintRequested());
  EXPECT_FALSE(MainWindow::OnKeyDown(VK_RETURN)) << "a focus beyond the list clicks nothing";
  EXPECT_FALSE(MainWindow::OnKeyDown(VK_SPACE));
}

TEST_F(InputTest, EnterAndSpaceClickTheFocusedButtonOnly) {
  window_.ShowReport(LongReport());
  // With Focus at -1, neither Enter nor Space clicks anything.
  EXPECT_FALSE(MainWindow::OnKeyDown(VK_RETURN));
  EXPECT_FALSE(MainWindow::OnKeyDown(VK_SPACE));
  EXPECT_EQ(g_starts, 0);

  // In the long report, index 0 opens the update page and index 2 opens the apps page.
  MainWindow::Focus = 0;
  EXPECT_TRUE(MainWindow::OnKeyDown(VK_RETURN));
  EXPECT_EQ(g_lastTarget, L"ms-settings:windowsupdate");
  MainWindow::Focus = 2;
  window_.Send(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(g_lastTarget, L"ms-settings:appsfeatures");
  EXPECT_EQ(g_starts, 2);
}

TEST_F(InputTest, EscapeClosesTheWindow) {
  window_.ShowReport(ShortReport());
  // Escape destroys the window and posts WM_QUIT; PM_NOREMOVE leaves the quit message in the
  // queue.
  EXPECT_TRUE(MainWindow::OnKeyDown(VK_ESCAPE));
  EXPECT_FALSE(IsWindow(window_.Get()));
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing ends the message loop";
}

} // namespace
} // namespace Tarvelin
