#include "desktop/second_screen.h"

#include <algorithm>

#include "desktop/second_screen_font.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/second_screen_views.h"

// The canvas keeps 256 pixels across and follows the window's shape in
// height, within what the views are laid out for.
void SecondScreenLogicalSize(int windowWidth, int windowHeight, int* width, int* height) {
  *width = 256;
  if (windowWidth <= 0) {
    *height = 224;
    return;
  }
  const int64_t scaled = static_cast<int64_t>(windowHeight) * 256 / windowWidth;
  *height = static_cast<int>(std::clamp<int64_t>(scaled, 192, 448));
}

void DrawSecondScreen(uint32_t* canvas, int width, int height, int view) {
  LoadSecondScreenFont();
  DrawSecondScreenSnapshot(BuildOverlaySnapshot(), canvas, width, height, view);
}
