/*
 * Drives the program's window procedure on a live window through resizing, DPI changes, a failing
 * handler, unhandled keys and a paint whose drawing fails. Import hooks stand in for
 * DefWindowProcW, BeginPaint and EndPaint, and the hook functions record their calls in file-level
 * globals that the tests read afterwards. Fake device objects are planted in the drawing object
 * and the real ones are put back when the test's scope ends. Each watch or hook clears its records
 * when it starts, so a test sees only the calls made during its own lifetime.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/main_window.h"
#include "gfx/fake_com.h"
#include "gfx/gfx.h"
#include "sample_reports.h"
#include "support/import_hook.h"
#include "support/live_window.h"

namespace Tarvelin::MainWindow {
namespace {

using Testing::FakeBrush;
using Testing::FakeCom;
using Testing::FakeTarget;
using Testing::LiveWindow;
using Testing::LongReport;
using Testing::Plant;
using Testing::ScopedImportHook;
using Testing::ShortReport;
namespace Slot = Testing::Slot;

// ID2D1HwndRenderTarget's own methods follow ID2D1RenderTarget's: CheckWindowState, Resize.
constexpr int HwndTargetResize = Slot::RenderTargetLast + 2;

// One recorded DefWindowProcW call. The defaulted equality lets a test compare the whole list of
// calls against an expected vector.
struct Call {
  HWND Window;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
  bool operator==(const Call &) const = default;
};

// What the default procedure answers the watched message with here: no real answer is this.
constexpr LRESULT DefaultAnswer = 0x5EED;

using DefaultProcedure = LRESULT(WINAPI *)(HWND, UINT, WPARAM, LPARAM);
// Set by DefaultProcedureWatch and reset to 0 in its destructor.
UINT g_watched = 0;
std::vector<Call> g_defaultCalls;
DefaultProcedure g_realDefault = nullptr;

// Every message except the watched one goes to the real DefWindowProcW, so creating, sizing and
// destroying the window still work. The watched message is recorded and never forwarded.
LRESULT WINAPI RecordDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != g_watched) return g_realDefault(window, message, wParam, lParam);
  g_defaultCalls.push_back({window, message, wParam, lParam});
  return DefaultAnswer;
}

// Sees every call that this program makes to DefWindowProcW for one message and answers it
// with DefaultAnswer; every other message gets the real default handling.
class DefaultProcedureWatch {
public:
  // The hook is installed before the body runs, so its original entry is available to store. The
  // records are cleared so that Calls() shows only this watch's messages.
  explicit DefaultProcedureWatch(UINT message)
      : hook_("user32.dll", "DefWindowProcW", reinterpret_cast<const void *>(&RecordDefault)) {
    g_realDefault = hook_.Original<DefaultProcedure>();
    g_defaultCalls.clear();
    g_watched = message;
  }
  ~DefaultProcedureWatch() { g_watched = 0; }
  const std::vector<Call> &Calls() const { return g_defaultCalls; }

private:
  ScopedImportHook hook_;
};

// Puts the drawing object's device objects and text factory back as they were, whatever
// stand-ins a test put in. Made after the stand-ins, so that it ends before them.
class DeviceObjectsRestored {
public:
  // Keeps the pointers as they are at construction and writes them back in the destructor; it only
  // copies pointers.
  explicit DeviceObjectsRestored(Tarvelin::Gfx &gfx)
      : gfx_(gfx), target_(gfx.Target), brush_(gfx.Brush), context_(gfx.DeviceContext5), text_(gfx.DWriteFactory) {}
  ~DeviceObjectsRestored() {
    gfx_.Target = target_;
    gfx_.Brush = brush_;
    gfx_.DeviceContext5 = context_;
    gfx_.DWriteFactory = text_;
  }
  IDWriteFactory *RealText() const { return text_; }

private:
  Tarvelin::Gfx &gfx_;
  ID2D1HwndRenderTarget *target_;
  ID2D1SolidColorBrush *brush_;
  ID2D1DeviceContext5 *context_;
  IDWriteFactory *text_;
};

// Needs a live render target. The target's DPI is expected to be the same on both axes, and the x
// value is returned.
float TargetDpi() {
  float x = 0, y = 0;
  MainWindow::Gfx->Target->GetDpi(&x, &y);
  EXPECT_EQ(x, y);
  return x;
}

// Scroll must stay within 0 to largest after a resize. Traced cases: largest + 300 becomes
// largest, -20 becomes 0, and 30 is left as it is.
TEST(WindowSize, ResizesTheTargetClampsTheScrollAndRepaints) {
  LiveWindow window;
  window.ShowReport(LongReport());
  ASSERT_NE(MainWindow::Gfx->Target, nullptr);
  // The furthest the list can scroll, which is the content height minus the visible list height.
  // The twelve three-line rows of LongReport make this positive.
  const float largest = ContentHeight - (ListBottom - ListTop);
  ASSERT_GT(largest, 0);

  struct Case {
    float Before, After;
  } cases[] = {{largest + 300, largest}, {-20, 0}, {30, 30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Before);
    Scroll = c.Before;
    // Clears the flag so that RepaintRequested reflects only this WM_SIZE.
    window.ForgetRepaint();
    // Sent directly: the window itself keeps its size, so only the handler can repaint.
    EXPECT_EQ(window.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)), 0);
    // A pixel size of 640 by 480 shows that the handler resized the target to the size in lParam.
    const D2D1_SIZE_U size = MainWindow::Gfx->Target->GetPixelSize();
    EXPECT_EQ(size.width, 640u);
    EXPECT_EQ(size.height, 480u);
    EXPECT_FLOAT_EQ(Scroll, c.After);
    EXPECT_TRUE(window.RepaintRequested());
  }
}

// The global DPI and the target DPI, as seen by one size message.
struct SeenDpi {
  UINT Message;
  float WindowDpi;
  float TargetDpi;
};
std::vector<SeenDpi> g_seen;
// The procedure that ObserveDpi forwards to. It is set from Subclassed::Original once the window
// is subclassed.
WNDPROC g_program = nullptr;

// Puts a window procedure in front of the window's own while the object lives.
class Subclassed {
public:
  // SetWindowLongPtrW returns the procedure it replaced, and the destructor puts that procedure
  // back. Copying is deleted so that the restore happens only once.
  Subclassed(HWND window, WNDPROC procedure)
      : window_(window), original_(reinterpret_cast<WNDPROC>(
                             SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)))) {}
  ~Subclassed() { SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_)); }
  Subclassed(const Subclassed &) = delete;
  Subclassed &operator=(const Subclassed &) = delete;

  WNDPROC Original() const { return original_; }

private:
  HWND window_;
  WNDPROC original_;
};

// Sits in front of the program's window procedure and notes the DPI that the size messages
// caused by a DPI change find.
LRESULT CALLBACK ObserveDpi(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // TargetDpi needs a target; the test asserts that one exists before it subclasses the window.
  if (message == WM_GETMINMAXINFO || message == WM_SIZE) g_seen.push_back({message, Dpi, TargetDpi()});
  return CallWindowProcW(g_program, window, message, wParam, lParam);
}

// During the move to 144 DPI, every WM_GETMINMAXINFO and WM_SIZE raised by applying the suggested
// rectangle must already see 144, both in Dpi and in the target.
TEST(DpiChange, TheNewDpiIsInPlaceBeforeTheWindowIsResized) {
  LiveWindow window;
  ASSERT_NE(MainWindow::Gfx->Target, nullptr);
  ASSERT_EQ(Dpi, 96);
  g_seen.clear();
  {
    // The braces put the program's own procedure back before the observations are checked.
    const Subclassed observed(window.Get(), ObserveDpi);
    g_program = observed.Original();
    // The suggested rectangle is 1100 by 950 pixels at -5000, so the resize really happens but
    // stays off the screen.
    RECT suggested{-5000, -5000, -5000 + 1100, -5000 + 950}; // stays off the screen
    EXPECT_EQ(window.Send(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
  }

  // This flag keeps the loop from passing when no WM_SIZE was observed at all.
  bool sized = false;
  for (const SeenDpi &seen : g_seen) {
    SCOPED_TRACE(seen.Message);
    sized |= seen.Message == WM_SIZE;
    EXPECT_EQ(seen.WindowDpi, 144);
    EXPECT_EQ(seen.TargetDpi, 144);
  }
  EXPECT_TRUE(sized) << "the suggested rectangle did not resize the window";
  RECT client{};
  GetClientRect(window.Get(), &client);
  // The target must follow the client size that the suggested rectangle produced.
  EXPECT_EQ(MainWindow::Gfx->Target->GetPixelSize().width, static_cast<UINT32>(client.right));
  EXPECT_EQ(MainWindow::Gfx->Target->GetPixelSize().height, static_cast<UINT32>(client.bottom));
}

// When there is no target, the DPI change only records the new DPI. The first paint afterwards
// then creates the target at 120.
TEST(DpiChange, BeforeTheFirstPaintTheTargetIsMadeAtTheNewDpi) {
  LiveWindow window; // its first paint made a target: drop it, as before any paint
  MainWindow::Gfx->DiscardDeviceResources();
  RECT now{};
  GetWindowRect(window.Get(), &now);
  EXPECT_EQ(window.Send(WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&now)), 0);
  EXPECT_EQ(Dpi, 120);
  EXPECT_EQ(MainWindow::Gfx->Target, nullptr);
  window.Paint();
  ASSERT_NE(MainWindow::Gfx->Target, nullptr);
  EXPECT_EQ(TargetDpi(), 120);
}

// When Resize fails, WndProc must not throw. It passes WM_SIZE unchanged to the default procedure
// and returns that procedure's answer.
TEST(WndProcFrame, AFailingHandlerLeavesTheMessageToTheDefaultProcedure) {
  LiveWindow window;
  FakeTarget refusing;
  refusing.Result = E_FAIL; // Resize fails
  DeviceObjectsRestored restored(*MainWindow::Gfx);
  // The fake replaces the real target only for this scope; restored puts the real one back.
  MainWindow::Gfx->Target = refusing.As<ID2D1HwndRenderTarget>();

  DefaultProcedureWatch defaults(WM_SIZE);
  const LPARAM size = MAKELPARAM(320, 200);
  LRESULT result = 0;
  EXPECT_NO_THROW(result = WndProc(window.Get(), WM_SIZE, SIZE_RESTORED, size));
  EXPECT_EQ(refusing.CallsTo(HwndTargetResize), 1);
  EXPECT_EQ(result, DefaultAnswer);
  EXPECT_EQ(defaults.Calls(), (std::vector<Call>{{window.Get(), WM_SIZE, SIZE_RESTORED, size}}));
}

// Left, Right and Enter with no focused button are passed on to the default procedure. Tab and
// Home are handled and return 0. After Tab and Home, focus is on the first of ShortReport's two
// footer buttons.
TEST(WndProcFrame, KeysThatAreNotHandledGoToTheDefaultProcedure) {
  LiveWindow window;
  window.ShowReport(ShortReport());
  ASSERT_EQ(Buttons.size(), 2u);
  DefaultProcedureWatch defaults(WM_KEYDOWN);
  const LPARAM keyData = 0x014B0001; // repeat count 1, scan code of Left
  struct Case {
    const char *Name;
    WPARAM Key;
    bool Handled;
  } cases[] = {
      {"Left", VK_LEFT, false},           {"Right", VK_RIGHT, false}, {"Enter without focus", VK_RETURN, false},
      {"Tab with buttons", VK_TAB, true}, {"Home", VK_HOME, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared for each case so that the expected vector holds only this key's call.
    g_defaultCalls.clear();
    const LRESULT result = window.Send(WM_KEYDOWN, c.Key, keyData);
    if (c.Handled) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(defaults.Calls().empty());
    } else {
      EXPECT_EQ(result, DefaultAnswer);
      EXPECT_EQ(defaults.Calls(), (std::vector<Call>{{window.Get(), WM_KEYDOWN, c.Key, keyData}}));
    }
  }
  EXPECT_EQ(Focus, 0);
}

using BeginPaintFunction = HDC(WINAPI *)(HWND, PAINTSTRUCT *);
using EndPaintFunction = BOOL(WINAPI *)(HWND, const PAINTSTRUCT *);
// The real entries, plus the DCs each hook saw, so the test can check that EndPaint got the same
// DC that BeginPaint returned.
BeginPaintFunction g_realBegin = nullptr;
EndPaintFunction g_realEnd = nullptr;
std::vector<HDC> g_begun;
std::vector<std::pair<HWND, HDC>> g_ended;

HDC WINAPI RecordBegin(HWND window, PAINTSTRUCT *paint) {
  HDC dc = g_realBegin(window, paint);
  g_begun.push_back(dc);
  return dc;
}

// Records the call before forwarding it, so it is noted even if the real EndPaint fails.
BOOL WINAPI RecordEnd(HWND window, const PAINTSTRUCT *paint) {
  g_ended.emplace_back(window, paint->hdc);
  return g_realEnd(window, paint);
}

// When text layout fails, the paint must still close the Direct2D frame, end the paint with its
// own DC, validate the update region and pass WM_PAINT to the default procedure. The paint that
// follows must work normally.
TEST(OnPaint, ADrawingFailureEndsTheFrameAndThePaintAndTheNextPaintWorks) {
  LiveWindow window;
  StoreCurrentReport(ShortReport());
  FakeTarget target;
  FakeBrush brush;
  FakeCom refusingText;
  refusingText.Result = E_FAIL; // every text layout fails, so Draw fails at its first text
  DeviceObjectsRestored restored(*MainWindow::Gfx);
  Plant(*MainWindow::Gfx, target, brush);
  MainWindow::Gfx->DWriteFactory = refusingText.As<IDWriteFactory>();

  ScopedImportHook begin("user32.dll", "BeginPaint", reinterpret_cast<const void *>(&RecordBegin));
  ScopedImportHook end("user32.dll", "EndPaint", reinterpret_cast<const void *>(&RecordEnd));
  g_realBegin = begin.Original<BeginPaintFunction>();
  g_realEnd = end.Original<EndPaintFunction>();
  g_begun.clear();
  g_ended.clear();
  DefaultProcedureWatch defaults(WM_PAINT);

  // Invalidating gives BeginPaint a region to validate, so a false GetUpdateRect afterwards shows
  // that the paint was ended.
  InvalidateRect(window.Get(), nullptr, FALSE);
  LRESULT result = 0;
  EXPECT_NO_THROW(result = WndProc(window.Get(), WM_PAINT, 0, 0));
  EXPECT_EQ(result, DefaultAnswer) << "the failed paint did not reach the default procedure";
  EXPECT_EQ(defaults.Calls(), (std::vector<Call>{{window.Get(), WM_PAINT, 0, 0}}));
  EXPECT_EQ(target.CallsTo(Slot::BeginDraw), 1);
  EXPECT_EQ(target.CallsTo(Slot::EndDraw), 1) << "the failed frame was left open";
  ASSERT_EQ(g_begun.size(), 1u);
  EXPECT_EQ(g_ended, (std::vector<std::pair<HWND, HDC>>{{window.Get(), g_begun[0]}}));
  EXPECT_FALSE(GetUpdateRect(window.Get(), nullptr, FALSE));

  // With text working again the next paint draws the whole screen in a frame of its own.
  MainWindow::Gfx->DWriteFactory = restored.RealText();
  // Clearing the buttons means that a count of two afterwards proves this paint laid them out
  // again.
  Buttons.clear();
  InvalidateRect(window.Get(), nullptr, FALSE);
  EXPECT_EQ(WndProc(window.Get(), WM_PAINT, 0, 0), 0);
  // The count is still one, because a successful paint is not passed to the default procedure.
  EXPECT_EQ(defaults.Calls().size(), 1u);
  EXPECT_EQ(target.CallsTo(Slot::BeginDraw), 2);
  EXPECT_EQ(target.CallsTo(Slot::EndDraw), 2);
  EXPECT_EQ(g_ended.size(), 2u);
  EXPECT_EQ(Buttons.size(), 2u);
  EXPECT_FALSE(GetUpdateRect(window.Get(), nullptr, FALSE));
}

} // namespace
} // namespace Tarvelin::MainWindow
