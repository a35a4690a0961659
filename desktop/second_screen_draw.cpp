#include "desktop/second_screen_draw.h"

#include <algorithm>

#include "desktop/second_screen_font.h"

namespace {

uint32_t* gCanvas = nullptr;
int gWidth = 0;
int gHeight = 0;

}  // namespace

void SetSecondScreenCanvas(uint32_t* pixels, int width, int height) {
  gCanvas = pixels;
  gWidth = width;
  gHeight = height;
}

void SecondScreenCanvas(uint32_t** pixels, int* width, int* height) {
  *pixels = gCanvas;
  *width = gWidth;
  *height = gHeight;
}

void FillSecondScreenRect(int x, int y, int w, int h, uint32_t colour) {
  if (gCanvas == nullptr) return;
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + w, gWidth);
  const int bottom = std::min(y + h, gHeight);
  for (int row = top; row < bottom; ++row)
    std::fill(gCanvas + row * gWidth + left, gCanvas + row * gWidth + std::max(left, right), colour);
}

int DrawSecondScreenText(int x, int y, int scale, uint32_t colour, const char* text, int maximumWidth) {
  int pen = x;
  for (const char* p = text; *p != '\0'; ++p) {
    if (pen + 8 * scale > x + maximumWidth) break;
    const int code = static_cast<unsigned char>(*p);
    if (code >= kSecondScreenFirstGlyph && code < kSecondScreenFirstGlyph + kSecondScreenGlyphCount) {
      const uint8_t* glyph = SecondScreenFont[code - kSecondScreenFirstGlyph];
      for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 8; ++bit)
          if (glyph[row] & (1u << bit))
            FillSecondScreenRect(pen + bit * scale, y + row * scale, scale, scale, colour);
    }
    pen += 8 * scale;
  }
  return pen - x;
}

void DrawSecondScreenGauge(int x, int y, int w, int h, int value, int maximum, int lost) {
  FillSecondScreenRect(x, y, w, h, kGaugeBackground);
  if (maximum <= 0) return;
  const int before = std::min(w, (maximum + value * w - 1) / maximum);
  const int after = std::min(w, (maximum + std::max(0, value - lost) * w - 1) / maximum);
  FillSecondScreenRect(x, y, before, h, kGaugeLost);
  const uint32_t colour = 4 * value <= maximum ? kGaugeRed : 2 * value > maximum ? kGaugeGreen : kGaugeYellow;
  FillSecondScreenRect(x, y, after, h, colour);
}

void DrawSecondScreenFrame(int x, int y, int w, int h, int thickness, uint32_t colour) {
  FillSecondScreenRect(x, y, w, thickness, colour);
  FillSecondScreenRect(x, y + h - thickness, w, thickness, colour);
  FillSecondScreenRect(x, y, thickness, h, colour);
  FillSecondScreenRect(x + w - thickness, y, thickness, h, colour);
}
