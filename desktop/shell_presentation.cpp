/*
 * Owns the main window, its renderer and the texture holding the game's picture, and draws them. A
 * frame goes through UploadFrame into the kept last frame and from there into the texture;
 * PresentMainWindow then draws the texture letterboxed, with the filter, touch buttons and message
 * on top. EnsureFrameTexture must have succeeded for the frame's width before an upload can show.
 * FrameNeedsPresent decides whether a frame may be skipped, relying on gWindowStale and
 * gMessageShown, so code that draws something else into the window has to mark it stale.
 */
#include "desktop/shell_presentation.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "desktop/last_frame.h"
#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/shell_input.h"
#include "desktop/touch_buttons.h"
#include "port/core/log.h"

namespace {

constexpr char kWindowTitle[] = "Kestrune: Harrowdeep";
constexpr float kLcdGridLevel = 0.72f;
constexpr uint8_t kOsdBoxAlpha = 170;

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gFrameTexture = nullptr;
int gFrameTextureWidth = 0;
// What the window shows since its last present: whether something other
// than the kept last frame has been drawn or uploaded since (the options
// overlay, a restored picture), and whether the on-screen message was in it.
bool gWindowStale = true;
bool gMessageShown = false;

// The overlay is rebuilt only when what it was built for changes.
struct OverlayKey {
  // The frame width belongs to the key because it sets the spacing of the LCD grid, even when the
  // rectangle stays the same.
  int filter, frameWidth, width, height;
  bool operator==(const OverlayKey&) const = default;
};
SDL_Texture* gOverlay = nullptr;
OverlayKey gOverlayKey{};

// Takes channels from 0 to 1 and puts red in the lowest byte, as SDL_PIXELFORMAT_ABGR8888 expects.
// Fractions are cut off: 0.72 * 255 = 183.6 becomes 183, so the grid colour is 0xFFB7B7B7.
uint32_t PackChannels(float red, float green, float blue) {
  const auto channel = [](float value) { return static_cast<uint32_t>(value * 255.0f); };
  return channel(red) | channel(green) << 8 | channel(blue) << 16 | 0xFF000000u;
}

float Fraction(double value) { return static_cast<float>(value - std::floor(value)); }

SDL_ScaleMode ScaleModeFor(bool smooth) { return smooth ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST; }

void DestroyTexture(SDL_Texture*& texture) {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
}

// The overlay for the picture rectangle; null when the filter is off or the
// rectangle is too small or too large for a texture.
SDL_Texture* FilterOverlayFor(int filter, const PictureRect& rect) {
  if (filter == kFilterNone) return nullptr;
  if (rect.width < 1 || rect.height < 1 || rect.width > kMaxFilterOverlaySide ||
      rect.height > kMaxFilterOverlaySide) {
    return nullptr;
  }
  const OverlayKey key{filter, gFrameTextureWidth, rect.width, rect.height};
  // The key counts only while a texture exists. If creating one fails below, gOverlay stays null
  // and the next call tries again.
  if (gOverlay && key == gOverlayKey) return gOverlay;
  DestroyTexture(gOverlay);
  std::vector<uint32_t> pixels(static_cast<size_t>(rect.width) * rect.height);
  BuildFilterOverlay(filter, gFrameTextureWidth, rect.width, rect.height, pixels.data());
  gOverlay = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, rect.width,
                               rect.height);
  if (!gOverlay) return nullptr;
  SDL_UpdateTexture(gOverlay, nullptr, pixels.data(), rect.width * 4);
  SDL_SetTextureScaleMode(gOverlay, SDL_SCALEMODE_NEAREST);
  // MOD multiplies the picture beneath by the overlay: white leaves it as it is, and the grid
  // colour dims it to about 72 percent.
  SDL_SetTextureBlendMode(gOverlay, SDL_BLENDMODE_MOD);
  gOverlayKey = key;
  return gOverlay;
}

void DrawOsdMessage(int outputHeight) {
  const char* text = CurrentOsdMessage(SDL_GetTicksNS());
  if (!text) return;
  // Sizes are in units of k output pixels. At 720 lines k is 3, so the box starts at 24 and is 48
  // tall; the 8-unit glyphs drawn at 12 * 3 = 36 then have 4 units of margin on each side.
  const float k = static_cast<float>(std::max(1, outputHeight / 240));
  const SDL_FRect box{8 * k, 8 * k, 8 * k + static_cast<float>(std::strlen(text)) * 8 * k, 16 * k};
  SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, kOsdBoxAlpha);
  SDL_RenderFillRect(gRenderer, &box);
  SDL_SetRenderDrawColor(gRenderer, 255, 255, 255, 255);
  SDL_SetRenderScale(gRenderer, k, k);
  SDL_RenderDebugText(gRenderer, 12, 12, text);
  // Later drawing works in output pixels, so the scale must not stay at k.
  SDL_SetRenderScale(gRenderer, 1, 1);
}

}  // namespace

// Finds the largest centred rectangle that keeps the frame's shape. For a 1000x700 output and a
// 240-wide frame the scale is min(4.17, 4.375) = 4.17; integer scaling makes it 4, giving 960x640
// at (20, 30). frameWidth must not be zero.
PictureRect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, bool integerScaling) {
  double scale = std::min(static_cast<double>(outputWidth) / frameWidth,
                          static_cast<double>(outputHeight) / kFrameHeight);
  // Below 1 the scale stays fractional, because rounding down would give 0 and no picture.
  if (integerScaling && scale >= 1.0) scale = std::floor(scale);
  const int width = static_cast<int>(std::floor(frameWidth * scale));
  const int height = static_cast<int>(std::floor(kFrameHeight * scale));
  return {static_cast<int>(std::floor((outputWidth - width) / 2.0)),
          static_cast<int>(std::floor((outputHeight - height) / 2.0)), width, height};
}

void BuildFilterOverlay(int filter, int frameWidth, int width, int height, uint32_t* pixels) {
  const double magnification = static_cast<double>(width) / frameWidth;
  // Sets where in a console pixel the grid line begins, so that it is about one output pixel
  // thick. At 3x the samples fall at 1/6, 1/2 and 5/6, and only the last passes 0.67.
  const float lcdThreshold = magnification >= 4.0 ? 0.8f : static_cast<float>(1.0 - 1.0 / magnification);
  const uint32_t white = PackChannels(1, 1, 1);
  const uint32_t grid = PackChannels(kLcdGridLevel, kLcdGridLevel, kLcdGridLevel);
  for (int i = 0; i < height; ++i) {
    // The half samples the middle of the output pixel; the fraction tells how far down its console
    // line that point lies.
    const float fy = Fraction((i + 0.5) * kFrameHeight / height);
    // Dark between console lines, full brightness at their middle.
    const float s = 0.68f + 0.32f * std::sin(fy * static_cast<float>(M_PI));
    for (int j = 0; j < width; ++j) {
      const float fx = Fraction((j + 0.5) * frameWidth / width);
      uint32_t& out = pixels[static_cast<size_t>(i) * width + j];
      if (filter == kFilterLcd) {
        // Below 2x the grid would swallow whole console pixels.
        out = (magnification >= 2.0 && (fy >= lcdThreshold || fx >= lcdThreshold)) ? grid : white;
      } else {
        // Each column favours one of red, green and blue in turn and holds the other two at 90
        // percent of the line's brightness.
        const float dim = 0.9f * s;
        switch (j % 3) {
          case 0: out = PackChannels(s, dim, dim); break;
          case 1: out = PackChannels(dim, s, dim); break;
          default: out = PackChannels(dim, dim, s); break;
        }
      }
    }
  }
}

bool CreateMainWindow(const PortSettings& settings) {
  // The first window is as wide as the chosen mode; "auto" starts at 240.
  const int mode = settings.widescreen == kWidescreenAuto ? kWidescreenOff : settings.widescreen;
  // The mode is never auto here, so the aspect passed along has no effect.
  const int width = FrameWidthForMode(mode, 1.5);
  SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  if (!SDL_CreateWindowAndRenderer(kWindowTitle, settings.window_scale * width,
                                   settings.window_scale * kFrameHeight, flags, &gWindow, &gRenderer)) {
    LogWarning("SDL_CreateWindowAndRenderer: %s", SDL_GetError());
    return false;
  }
  return true;
}

void DestroyMainWindow() {
  // Textures go before the renderer, since SDL frees a renderer's textures with it and these
  // pointers would then dangle.
  DestroyTexture(gOverlay);
  DestroyTexture(gFrameTexture);
  gFrameTextureWidth = 0;
  if (gRenderer) SDL_DestroyRenderer(gRenderer);
  if (gWindow) SDL_DestroyWindow(gWindow);
  gRenderer = nullptr;
  gWindow = nullptr;
}

SDL_Window* MainWindow() { return gWindow; }
SDL_Renderer* MainRenderer() { return gRenderer; }

void MainOutputSize(int* width, int* height) {
  *width = *height = 0;
  // Falls back to the window's size in pixels when the renderer is absent or cannot tell. With
  // neither, both sizes stay 0.
  if (!gRenderer || !SDL_GetRenderOutputSize(gRenderer, width, height)) {
    if (gWindow) SDL_GetWindowSizeInPixels(gWindow, width, height);
  }
}

double MainOutputAspect() {
  int width = 0, height = 0;
  MainOutputSize(&width, &height);
  // 1.5 is the console's own shape, 240 by 160, and also avoids dividing by zero.
  return height > 0 ? static_cast<double>(width) / height : 1.5;
}

bool EnsureFrameTexture(int width) {
  if (gFrameTexture && gFrameTextureWidth == width) return true;
  // Created before the old one is destroyed, so a failure leaves the old texture and its width in
  // use.
  SDL_Texture* texture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                           width, kFrameHeight);
  if (!texture) {
    LogWarning("SDL_CreateTexture: %s", SDL_GetError());
    return false;
  }
  DestroyTexture(gFrameTexture);
  gFrameTexture = texture;
  gFrameTextureWidth = width;
  SDL_SetTextureScaleMode(texture, ScaleModeFor(ActiveSettings().smooth_scaling));
  // The picture keeps its place until the next frame arrives at the new width.
  RecenterLastFrame(width);
  // Follows the recentring because ShowLastFrame copies the kept frame only if its width equals
  // the texture's.
  ShowLastFrame();
  return true;
}

void UploadFrame(const uint32_t* pixels, int width) {
  // Stored first: ShowLastFrame uploads from the kept copy, and FrameNeedsPresent compares the
  // next frame with it.
  StoreLastFrame(pixels, width);
  ShowLastFrame();
}

void ShowLastFrame() {
  gWindowStale = true;
  if (gFrameTexture && LastFrameWidth() == gFrameTextureWidth)
    SDL_UpdateTexture(gFrameTexture, nullptr, LastFramePixels(), gFrameTextureWidth * 4);
}

void SetFrameScaling(bool smooth) {
  if (gFrameTexture) SDL_SetTextureScaleMode(gFrameTexture, ScaleModeFor(smooth));
}

// Draws without flipping; the caller calls SDL_RenderPresent, which lets the menu pass add its
// overlay in between.
void PresentMainWindow(bool drawTouchButtons) {
  if (!gRenderer || !gFrameTexture) return;
  const PortSettings& settings = ActiveSettings();
  int outputWidth = 0, outputHeight = 0;
  MainOutputSize(&outputWidth, &outputHeight);
  const PictureRect rect =
      LetterboxRect(outputWidth, outputHeight, gFrameTextureWidth, settings.integer_scaling);
  const SDL_FRect destination{static_cast<float>(rect.x), static_cast<float>(rect.y),
                              static_cast<float>(rect.width), static_cast<float>(rect.height)};

  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderTexture(gRenderer, gFrameTexture, nullptr, &destination);
  if (SDL_Texture* overlay = FilterOverlayFor(settings.filter, rect))
    SDL_RenderTexture(gRenderer, overlay, nullptr, &destination);
  if (drawTouchButtons && TouchButtonsVisible()) DrawTouchButtons(TouchButtonsPressed(), -2);
  DrawOsdMessage(outputHeight);
  // Only the game's frame with its buttons leaves the window showing the
  // last frame; the overlay's passes draw over it.
  gWindowStale = !drawTouchButtons;
  gMessageShown = CurrentOsdMessage(SDL_GetTicksNS()) != nullptr;
}

// True when skipping the present would leave the window wrong. A message shown last time forces
// one more draw even after it has expired, which is what removes it from the window.
bool FrameNeedsPresent(const uint32_t* pixels, int width) {
  if (gWindowStale || gMessageShown || TouchButtonsVisible()) return true;
  if (CurrentOsdMessage(SDL_GetTicksNS())) return true;
  // Has to precede the memcmp, which reads width * kFrameHeight pixels from both buffers and needs
  // the kept frame to be that wide.
  if (width != LastFrameWidth() || width != gFrameTextureWidth) return true;
  return std::memcmp(pixels, LastFramePixels(),
                     sizeof(uint32_t) * static_cast<size_t>(width) * kFrameHeight) != 0;
}

void MarkMainWindowStale() { gWindowStale = true; }

// Only auto uses the aspect: it rounds aspect * 160 to the nearest whole width, limits it, and
// makes it even. An aspect of 1.72 gives 275.2, then 275, then 274.
int FrameWidthForMode(int widescreen, double aspect) {
  switch (widescreen) {
    case kWidescreenAuto: {
      const double width = std::floor(aspect * kFrameHeight + 0.5);
      if (width <= kConsoleFrameWidth) return kConsoleFrameWidth;
      if (width >= kMaxFrameWidth) return kMaxFrameWidth;
      return static_cast<int>(width) & ~1;
    }
    case kWidescreen16x10: return 256;
    case kWidescreen16x9: return 284;
    case kWidescreen2x1: return 320;
    default: return kConsoleFrameWidth;
  }
}
