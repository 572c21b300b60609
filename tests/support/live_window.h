#pragma once

#include <windows.h>

#include <memory>

#include "checks/report.h"

namespace Tarvelin {
class Gfx;
}

namespace Tarvelin::Testing {

// Puts the window's state back to its start values (no window, no report, no drawing
// object is touched).
void ResetMainWindow();

// The window class that MainWindow::Run registers.
inline constexpr wchar_t ProgramClass[] = L"Corvane.Tarvelin";

// Starts from the window's start values and, however the test ends, gives back what a Run
// leaves: the program's window class, whoever registered it (Run never unregisters it, and
// the next Run would find the name taken), a quit message that would end a later test's
// loop, and the window state.
class RunUndone {
public:
  RunUndone();
  ~RunUndone();
  RunUndone(const RunUndone &) = delete;
  RunUndone &operator=(const RunUndone &) = delete;
};

// The program's real window procedure on a window made for one test, with the window's
// state reset to its start values and a real drawing object for painting. The window is
// shown without activation far outside the screen, so no real mouse or keyboard input
// reaches it and it never takes the focus; messages are sent to it directly.
class LiveWindow {
public:
  LiveWindow();
  ~LiveWindow();
  LiveWindow(const LiveWindow &) = delete;
  LiveWindow &operator=(const LiveWindow &) = delete;

  HWND Get() const { return hwnd_; }

  // Stores the report as the finished run's result and paints it once, so that Buttons
  // and the list geometry are what the screen shows.
  void ShowReport(std::shared_ptr<const Report> report);
  // Paints now through the window procedure.
  void Paint();

  // Whether something asked for a repaint since the last ForgetRepaint.
  bool RepaintRequested() const;
  void ForgetRepaint();

  // Handles this thread's messages for the given time (timers, paints).
  void Pump(DWORD milliseconds);

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
  std::unique_ptr<Tarvelin::Gfx> gfx_;
  HWND hwnd_ = nullptr;
};

// The lParam of a mouse message at (x, y) in pixels, each a signed 16-bit value.
LPARAM MousePosition(int x, int y);

// Makes GetKeyState report Shift as held down on this thread while the object lives.
class ShiftHeld {
public:
  ShiftHeld();
  ~ShiftHeld();
  ShiftHeld(const ShiftHeld &) = delete;
  ShiftHeld &operator=(const ShiftHeld &) = delete;

private:
  BYTE saved_[256]{};
};

} // namespace Tarvelin::Testing
