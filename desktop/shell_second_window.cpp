/*
 * Keeps an optional second window in step with the second_screen setting and shows a canvas in it
 * that is drawn on the CPU. PresentSecondWindow sizes the canvas to the output, has it drawn,
 * uploads it to a streaming texture and records in gDrawnRect where it landed. SendPointer uses
 * that rectangle to turn mouse positions back into canvas pixels, so a click depends on an earlier
 * present. The state is held in file globals, and a null gWindow means closed.
 */
#include "desktop/shell_second_window.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/platform.h"
#include "desktop/second_screen.h"
#include "desktop/second_screen_input.h"
#include "desktop/settings.h"
#include "desktop/shell_presentation.h"
#include "port/core/log.h"

namespace {

constexpr char kSecondWindowTitle[] = "Kestrune: Harrowdeep - second screen";
constexpr int kInitialWidth = 512;
constexpr int kInitialHeight = 448;
constexpr int kGapBesideMainWindow = 16;

enum PointerKind { kPointerPress = 0, kPointerMove = 1, kPointerRelease = 2 };

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gTexture = nullptr;
// The size that gTexture and gCanvas were made for; EnsureCanvas compares against it to decide
// whether to rebuild them.
int gLogicalWidth = 0;
int gLogicalHeight = 0;
std::vector<uint32_t> gCanvas;
SDL_FRect gDrawnRect{};  // where the canvas was last drawn, for pointer conversion
// Set by a left press in this window; motion is forwarded only while it is true.
bool gLeftHeld = false;

// The first display that does not show the main window; 0 when none.
SDL_DisplayID OtherDisplay() {
  const SDL_DisplayID mainDisplay = SDL_GetDisplayForWindow(MainWindow());
  int count = 0;
  SDL_DisplayID* displays = SDL_GetDisplays(&count);
  SDL_DisplayID found = 0;
  // SDL_GetDisplays returns null on failure, which skips the loop and leaves the result 0;
  // SDL_free accepts null.
  for (int i = 0; displays && i < count && !found; ++i) {
    if (displays[i] != mainDisplay) found = displays[i];
  }
  SDL_free(displays);
  return found;
}

void PlaceBesideMainWindow() {
  if (const SDL_DisplayID display = OtherDisplay()) {
    SDL_SetWindowPosition(gWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    return;
  }
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(MainWindow(), &x, &y);
  SDL_GetWindowSize(MainWindow(), &width, &height);
  int ownWidth = kInitialWidth, ownHeight = kInitialHeight;
  SDL_GetWindowSize(gWindow, &ownWidth, &ownHeight);
  SDL_Rect usable{};
  const SDL_DisplayID display = SDL_GetDisplayForWindow(MainWindow());
  // An empty rectangle makes PlaceInsideArea return the requested position unchanged, so a failed
  // lookup still places the window.
  if (!display || !SDL_GetDisplayUsableBounds(display, &usable)) usable = {};
  const SDL_Point place = PlaceInsideArea(usable, x + width + kGapBesideMainWindow, y, ownWidth, ownHeight);
  SDL_SetWindowPosition(gWindow, place.x, place.y);
}

}  // namespace

// For an area starting at 0 and 1920 wide, a 512 wide window asked for at x = 1676 lands at 1920 -
// 512 = 1408, while x = 1076 stays. The outer max comes last so that the left and top edges win
// when the window is larger than the area.
SDL_Point PlaceInsideArea(const SDL_Rect& area, int x, int y, int width, int height) {
  if (area.w <= 0 || area.h <= 0) return {x, y};
  // Past the right or bottom edge it moves back in; larger than the area,
  // its top left corner stays visible.
  x = std::max(area.x, std::min(x, area.x + area.w - width));
  y = std::max(area.y, std::min(y, area.y + area.h - height));
  return {x, y};
}

namespace {

void OpenSecondWindow() {
  gWindow = SDL_CreateWindow(kSecondWindowTitle, kInitialWidth, kInitialHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
  if (gWindow) gRenderer = SDL_CreateRenderer(gWindow, nullptr);
  // gRenderer is still null if either creation failed, so one test covers both. CloseSecondWindow
  // then removes a window left without a renderer. The setting stays on, so the next
  // UpdateSecondWindow tries again.
  if (!gRenderer) {
    LogWarning("second window: %s", SDL_GetError());
    CloseSecondWindow();
    return;
  }
  PlaceBesideMainWindow();
  // Without vsync, presenting this window does not wait for its display's refresh and so does not
  // hold up the caller's frame.
  SDL_SetRenderVSync(gRenderer, 0);
  // The game keeps the keyboard.
  SDL_RaiseWindow(MainWindow());
}

void OutputSize(int* width, int* height) {
  if (!SDL_GetRenderOutputSize(gRenderer, width, height)) SDL_GetWindowSizeInPixels(gWindow, width, height);
}

// Events carry window coordinates, while gDrawnRect is in render pixels, and the two differ on
// high density displays; hence the conversion, done on a copy. With a 256 wide canvas drawn 512
// wide from x = 50, a pointer at 306 gives 256 * 256 / 512 = 128. Points on the black border give
// values outside the canvas and are passed on as they are.
void SendPointer(const SDL_Event& event, PointerKind kind) {
  SDL_Event converted = event;
  SDL_ConvertEventToRenderCoordinates(gRenderer, &converted);
  // The rectangle is empty until the first present, and its sides are divisors below.
  if (gDrawnRect.w <= 0 || gDrawnRect.h <= 0) return;
  const bool motion = converted.type == SDL_EVENT_MOUSE_MOTION;
  const float x = motion ? converted.motion.x : converted.button.x;
  const float y = motion ? converted.motion.y : converted.button.y;
  const int canvasX = static_cast<int>(gLogicalWidth * (x - gDrawnRect.x) / gDrawnRect.w);
  const int canvasY = static_cast<int>(gLogicalHeight * (y - gDrawnRect.y) / gDrawnRect.h);
  const int view = SecondScreenPointerEvent(canvasX, canvasY, kind);
  PortSettings& settings = ActiveSettings();
  // A positive result is the view to switch to. Saving only on a change keeps a drag from writing
  // the settings with every motion event.
  if (view > 0 && view != settings.second_screen) {
    settings.second_screen = view;
    SaveActiveSettings();
  }
}

bool EnsureCanvas(int outputWidth, int outputHeight) {
  int width = 0, height = 0;
  SecondScreenLogicalSize(outputWidth, outputHeight, &width, &height);
  // The texture is tested along with the size because a failed creation leaves it null, and the
  // next call must then try again.
  if (gTexture && width == gLogicalWidth && height == gLogicalHeight) return true;
  if (gTexture) SDL_DestroyTexture(gTexture);
  gTexture =
      SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!gTexture) {
    LogWarning("second window: %s", SDL_GetError());
    return false;
  }
  SDL_SetTextureScaleMode(gTexture, SDL_SCALEMODE_NEAREST);
  gLogicalWidth = width;
  gLogicalHeight = height;
  gCanvas.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

}  // namespace

void UpdateSecondWindow() {
  if (ActiveSettings().second_screen == kSecondScreenOff) {
    CloseSecondWindow();
  } else if (!gWindow) {
    OpenSecondWindow();
  }
}

bool HandleSecondWindowEvent(const SDL_Event& event) {
  if (!gWindow || SDL_GetWindowFromEvent(&event) != gWindow) return false;
  switch (event.type) {
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      CloseSecondWindow();
      // If the setting stayed on, the next UpdateSecondWindow would open the window again.
      ActiveSettings().second_screen = kSecondScreenOff;
      SaveActiveSettings();
      return true;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
      if (event.button.button != SDL_BUTTON_LEFT) return true;
      gLeftHeld = event.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
      SendPointer(event, gLeftHeld ? kPointerPress : kPointerRelease);
      return true;
    }
    case SDL_EVENT_MOUSE_MOTION:
      if (gLeftHeld) SendPointer(event, kPointerMove);
      return true;
    // Touches reach the canvas as the mouse events the library makes of them.
    case SDL_EVENT_FINGER_DOWN:
    // Taken without effect, so that the main window's handling does not see these fingers as its
    // own.
    case SDL_EVENT_FINGER_MOTION:
    case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_CANCELED: return true;
    default: return false;
  }
}

void PresentSecondWindow() {
  if (!gWindow) return;
  int outputWidth = 0, outputHeight = 0;
  OutputSize(&outputWidth, &outputHeight);
  if (!EnsureCanvas(outputWidth, outputHeight)) return;
  DrawSecondScreen(gCanvas.data(), gLogicalWidth, gLogicalHeight, ActiveSettings().second_screen);
  SDL_UpdateTexture(gTexture, nullptr, gCanvas.data(), gLogicalWidth * 4);

  float scale = std::min(static_cast<float>(outputWidth) / gLogicalWidth,
                         static_cast<float>(outputHeight) / gLogicalHeight);
  // Whole factors keep canvas pixels equally large; below 1 the fraction stays so that the canvas
  // still fits. A 256x224 canvas in a 1000x800 output gets min(3.9, 3.57), floored to 3, and is
  // drawn 768x672 at (116, 64).
  if (scale >= 1.0f) scale = std::floor(scale);
  const float width = gLogicalWidth * scale;
  const float height = gLogicalHeight * scale;
  gDrawnRect = {std::floor((outputWidth - width) / 2), std::floor((outputHeight - height) / 2), width,
                height};
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderTexture(gRenderer, gTexture, nullptr, &gDrawnRect);
  SDL_RenderPresent(gRenderer);
}

void CloseSecondWindow() {
  // The texture goes first because destroying a renderer also destroys its textures. Null checks
  // and resets let this run on a half-opened or already closed window.
  if (gTexture) SDL_DestroyTexture(gTexture);
  if (gRenderer) SDL_DestroyRenderer(gRenderer);
  if (gWindow) SDL_DestroyWindow(gWindow);
  gTexture = nullptr;
  gRenderer = nullptr;
  gWindow = nullptr;
  gLogicalWidth = gLogicalHeight = 0;
  gDrawnRect = {};
  CancelSecondWindowPress();
}

void CancelSecondWindowPress() {
  gLeftHeld = false;
  CancelSecondScreenPress();
}

SDL_Window* SecondWindow() { return gWindow; }
