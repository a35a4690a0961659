#include "desktop/second_screen_font.h"

#include <SDL3/SDL.h>

#include "port/core/log.h"

uint8_t SecondScreenFont[kSecondScreenGlyphCount][8];

namespace {

constexpr int kSurfaceWidth = 8 * kSecondScreenGlyphCount;

bool ReadGlyphs(SDL_Surface* surface) {
  if (!SDL_LockSurface(surface)) return false;
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  for (int glyph = 0; glyph < kSecondScreenGlyphCount; ++glyph) {
    for (int row = 0; row < 8; ++row) {
      uint8_t bits = 0;
      for (int column = 0; column < 8; ++column) {
        // Bytes R, G, B, A: the glyphs are white on black, so red decides.
        const uint8_t red = pixels[row * surface->pitch + 4 * (8 * glyph + column)];
        if (red >= 128) bits = static_cast<uint8_t>(bits | (1u << column));
      }
      SecondScreenFont[glyph][row] = bits;
    }
  }
  SDL_UnlockSurface(surface);
  return true;
}

bool DrawAndRead() {
  SDL_Surface* surface = SDL_CreateSurface(kSurfaceWidth, 8, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return false;
  bool ok = false;
  if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
    char text[kSecondScreenGlyphCount + 1];
    for (int i = 0; i < kSecondScreenGlyphCount; ++i)
      text[i] = static_cast<char>(kSecondScreenFirstGlyph + i);
    text[kSecondScreenGlyphCount] = '\0';
    ok = SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) && SDL_RenderClear(renderer) &&
         SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255) && SDL_RenderDebugText(renderer, 0, 0, text) &&
         SDL_FlushRenderer(renderer) && ReadGlyphs(surface);
    SDL_DestroyRenderer(renderer);
  }
  SDL_DestroySurface(surface);
  return ok;
}

}  // namespace

bool LoadSecondScreenFont() {
  static int result = -1;  // -1 not tried yet, 0 failed, 1 loaded
  if (result >= 0) return result == 1;
  result = DrawAndRead() ? 1 : 0;
  if (result == 0) {
    LogWarning("second screen font: %s", SDL_GetError());
    for (auto& glyph : SecondScreenFont)
      for (uint8_t& row : glyph) row = 0;
  }
  return result == 1;
}
