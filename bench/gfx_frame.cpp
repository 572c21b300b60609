// Cost of one paint-sized frame on a hidden window's render target: 14 rounded rectangles
// (filled and outlined), 30 wrapped texts and 20 icons, at 96 and 144 DPI.
// Run with scripts/bench.sh gfx_frame.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/hidden_window.h"

using namespace Tarvelin;
using Clock = std::chrono::steady_clock;

namespace {

// Frame size in DIPs. Measure scales it to pixels, so at 144 DPI it becomes 1320 x 1170.
constexpr float WidthDip = 880, HeightDip = 780;
// Every drawn and measured layout uses this one text, so the drawn and the measure-only timings
// compare like with like.
constexpr std::wstring_view Detail = L"Windows 11 專業版 23H2（組建 22631）\n顯示卡支援 GPU-P，可分割給虛擬機器使用。";

// Bit flags combined into DrawFrame's parts argument. All sets all three.
enum Parts { Shapes = 1, Texts = 2, Icons = 4, All = 7 };

// A part missing from parts runs its loop zero times. The frame is still begun, cleared and ended.
void DrawFrame(Gfx &gfx, int parts) {
  gfx.BeginFrame(0x0F1216);
  // Rows are 52 apart and 46 high, so the last row, 13, spans 696 to 742, inside the 780 height.
  for (int i = 0; i < ((parts & Shapes) ? 14 : 0); ++i) {
    const float top = 20.0f + i * 52.0f;
    gfx.FillRoundRect(20, top, WidthDip - 20, top + 46, 8, 0x171B21, 1.0f);
    gfx.DrawRoundRect(20, top, WidthDip - 20, top + 46, 8, 0x2A313B, 1.0f, 1.0f);
  }
  // Style cycles through 0 to 4. Every third text gets 40 as its last argument and the rest 0, so
  // both kinds of call are timed.
  for (int i = 0; i < ((parts & Texts) ? 30 : 0); ++i)
    gfx.DrawText(Detail, i % 5, 60, 10.0f + i * 25.0f, 520, 0x8B95A3, i % 3 == 0 ? 40.0f : 0.0f);
  // Twenty icons over four levels draw each level's icon and colour five times.
  const Level levels[] = {Level::Pass, Level::Info, Level::Warn, Level::Fail};
  for (int i = 0; i < ((parts & Icons) ? 20 : 0); ++i) {
    const Level level = levels[i % 4];
    gfx.DrawIcon(Gfx::LevelIcon(level), Gfx::LevelColor(level), 30, 24.0f + i * 36.0f, 20);
  }
  gfx.EndFrame();
}

// Median time of one frame of the given parts; the cleared frame alone shows the cost of
// beginning, clearing and presenting.
void Measure(float dpi, int parts, const char *what) {
  // Each call gets its own window and Gfx, so runs at different DPIs share no target.
  Testing::HiddenWindow window;
  Gfx gfx;
  // The cast truncates any fraction of a pixel.
  const auto pixels = [dpi](float dip) { return static_cast<uint32_t>(dip * dpi / 96.0f); };
  gfx.EnsureTarget(window.Handle(), pixels(WidthDip), pixels(HeightDip), dpi);
  // Ten untimed frames come before the timed ones.
  for (int warm = 0; warm < 10; ++warm)
    DrawFrame(gfx, parts);

  std::vector<double> frames;
  for (int run = 0; run < 200; ++run) {
    // The target is ensured outside the timed span, so only drawing is measured.
    gfx.EnsureTarget(window.Handle(), pixels(WidthDip), pixels(HeightDip), dpi);
    const Clock::time_point start = Clock::now();
    DrawFrame(gfx, parts);
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(frames.begin(), frames.end());
  // The note is added only when icons were asked for and gfx.DeviceContext5 is null.
  std::printf("%3.0f DPI, %u x %u px, %-36s median %8.3f ms per frame (min %8.3f, max %8.3f, %zu frames)%s\n", dpi,
              pixels(WidthDip), pixels(HeightDip), what, frames[frames.size() / 2], frames.front(), frames.back(),
              frames.size(), (parts & Icons) && !gfx.DeviceContext5 ? "; icons skipped: no SVG support here" : "");
}

} // namespace

// The DirectWrite share of the texts: 30 layouts made, measured and released, nothing drawn.
void MeasureLayouts() {
  // This Gfx is never given a target, since nothing is drawn.
  Gfx gfx;
  std::vector<double> runs;
  for (int run = 0; run < 200; ++run) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 30; ++i)
      gfx.MeasureText(Detail, i % 5, 520);
    runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  std::printf("30 text layouts measured, none drawn: median %8.3f ms (min %8.3f, max %8.3f, %zu runs)\n",
              runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
}

int main() {
  MeasureLayouts();
  for (float dpi : {96.0f, 144.0f}) {
    Measure(dpi, All, "14 rectangles, 30 texts, 20 icons:");
    // The cleared frame is the base to subtract from the other rows. No icon-only row is run.
    Measure(dpi, 0, "cleared frame only:");
    Measure(dpi, Shapes, "14 rectangles only:");
    Measure(dpi, Texts, "30 texts only:");
  }
  return 0;
}
