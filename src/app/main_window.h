#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/report.h"

namespace Tarvelin {

class Gfx;

// The one window of the program and everything it shows. Its state exists once per
// process; the UI thread owns all of it except CurrentReport and Busy, which the probe
// thread writes once at the end of each run (see ProbeThread).
namespace MainWindow {

// What a click on a button does.
enum class Action : int32_t { Recheck = 0, Copy = 1, Fix = 2 };

// One clickable button of the screen, made anew by every paint. The first six members
// are fixed when it is made; the layout of the same paint sets the rectangle and InList.
struct Button {
  MainWindow::Action Action = MainWindow::Action::Recheck;
  std::wstring Label;
  std::wstring Icon;
  bool Primary = false;
  bool Danger = false;
  Tarvelin::Fix Fix = Tarvelin::Fix::None;
  float L = 0, T = 0, R = 0, B = 0; // DIP, client coordinates
  bool InList = false;              // in the scrolling list: hit only inside its viewport

  bool operator==(const Button &) const = default;
};

// ---- State. Indices are positions in Buttons, -1 for none; lengths are DIP. ----
inline HWND Hwnd = nullptr;
inline float Dpi = 96;
inline std::atomic<bool> Busy{false}; // set by StartProbe, cleared (release) by the probe thread
inline float Scroll = 0;
inline float ContentHeight = 0;
inline float ListTop = 0;
inline float ListBottom = 0;
inline int32_t Hover = -1;
inline int32_t Focus = -1;
inline int32_t Pressed = -1;
inline bool Tracking = false;
inline bool Dragging = false;
inline float DragStartY = 0;
inline float DragStartScroll = 0;
inline float ThumbTop = 0;
inline float ThumbBottom = 0;
inline Tarvelin::Gfx *Gfx = nullptr; // made by Run before the window; null again once Run has left
// Written by the probe thread: use LoadCurrentReport/StoreCurrentReport, never the field.
inline std::atomic<std::shared_ptr<const Report>> CurrentReport;
inline std::vector<Button> Buttons;
inline std::optional<std::wstring> Notice;

// Atomic access to CurrentReport. A reader keeps the report it got alive while it uses it.
inline std::shared_ptr<const Report> LoadCurrentReport() { return CurrentReport.load(); }
inline void StoreCurrentReport(std::shared_ptr<const Report> report) { CurrentReport.store(std::move(report)); }

// The private message that the probe thread posts when a run has finished.
inline constexpr UINT WM_PROBE_DONE = WM_APP + 1;

// ---- Program entry, window, message loop and probe thread (main_window.cpp) ----
int32_t Run();
// The first size of the whole window, frame and title bar included, in pixels at dpi.
SIZE OuterSize(float dpi);
void StartProbe();
void ProbeThread();
// Starts ProbeThread on a new background thread named "probe".
void StartProbeThread();

// How StartProbe starts a run. A real run always uses StartProbeThread; tests swap in a
// recorder with ScopedSeam (checks/seam.h) so that no run starts.
struct ProbeStart {
  void (*StartThread)() = StartProbeThread;
};
ProbeStart &ProbeStartSeam();
// The report of one run by run(); a failure of the run becomes the one-row failure report.
std::shared_ptr<const Report> RunGuarded(Report (*run)());
LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void OnPaint(HWND hwnd);
void Invalidate();

// ---- Report screen (report_screen.cpp) ----
// Lays out and draws the whole screen into the open frame; width and height in DIP.
void Draw(float width, float height);

// ---- Buttons (buttons.cpp) ----
bool Contains(const Button &button, float x, float y);
Button FixButton(Tarvelin::Fix fix);
// Width of a button around its label: margins, icon and caption.
float ButtonWidth(const std::wstring &label);
void LayoutFooterButtons(const Report *report, float width, float top);
void DrawButton(const Button &button, int32_t index);

// ---- Mouse, keyboard and scrolling ----
// position is the lParam of a mouse message (signed 16-bit x and y in pixels).
int32_t HitTest(LPARAM position);
void OnMouseMove(LPARAM position);
void OnScrollbarMouseDown(LPARAM position);
bool OnKeyDown(WPARAM key);
void ScrollBy(float delta);
void ClampScroll();

// ---- Actions, remedies, clipboard and notices ----
void Click(const Button &button);
void RunFix(Tarvelin::Fix fix);
void RebootToFirmware();
void ShowNotice(const std::wstring &text);
bool CopyToClipboard(const std::wstring &text);

} // namespace MainWindow
} // namespace Tarvelin
