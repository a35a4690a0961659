// The main window and its picture: the frame texture, the letterbox with
// integer or smooth scaling, the lcd and crt filter overlay, the touch
// buttons and the on-screen message.
#pragma once

#include <cstdint>

#include "desktop/settings.h"

struct SDL_Window;
struct SDL_Renderer;

// Where the picture goes in the window's output, in whole pixels.
struct PictureRect {
  int x, y, width, height;
  bool operator==(const PictureRect&) const = default;
};

constexpr int kMaxFilterOverlaySide = 8192;

// The letterbox of a frameWidth x 160 picture in an output of that size.
PictureRect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, bool integerScaling);
// The filter's multiplier for every pixel of a width x height picture
// rectangle showing a frame frameWidth pixels wide; bytes R, G, B, A.
void BuildFilterOverlay(int filter, int frameWidth, int width, int height, uint32_t* pixels);

// The window titled "Kestrune: Harrowdeep" and its renderer; false (logged) on failure.
bool CreateMainWindow(const PortSettings& settings);
void DestroyMainWindow();  // with the frame texture and the filter overlay
SDL_Window* MainWindow();
SDL_Renderer* MainRenderer();
// The renderer's output size in pixels, or the window's when it cannot tell.
void MainOutputSize(int* width, int* height);
double MainOutputAspect();  // width / height; 1.5 without a height
// Keeps the frame as the last frame and uploads it to the frame texture.
void UploadFrame(const uint32_t* pixels, int width);
// Uploads the kept last frame again (after a quick-save load rebuilt it).
void ShowLastFrame();
void SetFrameScaling(bool smooth);  // linear or nearest
// Whether the window must be drawn again to show this frame: it differs from
// the last one presented, or something else was drawn, or a message comes
// or goes, or the touch buttons show. A still picture needs no present.
bool FrameNeedsPresent(const uint32_t* pixels, int width);
void MarkMainWindowStale();  // the next frame is presented whatever it shows
