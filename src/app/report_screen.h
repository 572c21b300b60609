#pragma once

#include <optional>
#include <string>

#include "checks/report.h"

// The measures of the report screen that Draw combines, kept apart so they can be checked
// without a window.
namespace Tarvelin::MainWindow {

// Height of the verdict card around its title and subtitle heights: never below 80.
float CardHeight(float titleHeight, float subtitleHeight);

// The scrollbar thumb for a list viewport and its content; top and bottom are both 0 when
// the content fits and no scrollbar is drawn.
struct ThumbSpan {
  float Top = 0;
  float Bottom = 0;
};
ThumbSpan ThumbFor(float listTop, float listBottom, float contentHeight, float scroll);

// The footer line: the notice when one is shown, else the version and, with a shown
// report, the time of its check.
std::wstring FooterText(const Report *shown, const std::optional<std::wstring> &notice);

} // namespace Tarvelin::MainWindow
