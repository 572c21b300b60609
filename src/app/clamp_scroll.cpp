#include <algorithm>

#include "app/main_window.h"

namespace Tarvelin::MainWindow {

// Keeps Scroll between the top of the list and its largest offset, as the last paint
// measured them. Asks for no repaint.
void ClampScroll() {
  const float largest = std::max(0.0f, ContentHeight - (ListBottom - ListTop));
  Scroll = std::min(std::max(Scroll, 0.0f), largest);
}

} // namespace Tarvelin::MainWindow
