#include "desktop/rom_chooser.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/file_io.h"
#include "desktop/rom_check.h"
#include "desktop/settings.h"
#include "port/core/log.h"

namespace {

enum DialogState { kDialogIdle = 0, kDialogOpen = 1, kDialogResultReady = 2 };

constexpr size_t kDialogPathCapacity = 2048;
constexpr Uint32 kFramePeriodMs = 16;

// Hand-over from the dialog's thread: the callback fills the path (and the
// too-long mark) first and then stores kDialogResultReady; the main thread
// touches them only after it has seen that value.
std::atomic<int> gDialogState{kDialogIdle};
char gDialogPath[kDialogPathCapacity];
bool gDialogPathTooLong = false;
bool gDialogFailed = false;  // no dialog could open (no portal, no helper program)

RomChooserHost gHost;
std::string gShownReason;

constexpr SDL_Color kTitleColour{255, 255, 255, 255};
constexpr SDL_Color kTextColour{180, 180, 200, 255};
constexpr SDL_Color kReasonColour{255, 120, 120, 255};
constexpr SDL_Color kDigestColour{120, 120, 140, 255};
constexpr size_t kDigestDigitsPerLine = 20;

constexpr int kGlyphSize = 8;
constexpr int kLeftMargin = 8;
constexpr int kWrappedLineStep = 10;
constexpr float kAppImageLineY = 92;
constexpr float kReasonY = 96;
constexpr float kDigestY = 120;
constexpr float kGapAboveDigest = 4;
constexpr float kGapBelowHint = 4;

// A line in the 8-by-8 debug font at x = 8, in unscaled units.
void DrawLine(SDL_Renderer* renderer, float y, SDL_Color colour, const char* text) {
  SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
  SDL_RenderDebugText(renderer, static_cast<float>(kLeftMargin), y, text);
}

// Draws `text` from y on as many lines as it needs, broken at spaces (a word
// longer than a line is cut) so that each fits `columns` characters;
// returns the y below the last line.
float DrawWrapped(SDL_Renderer* renderer, float y, SDL_Color colour, const char* text, size_t columns) {
  const std::string all = text;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = std::min(all.size(), start + columns);
    if (end < all.size()) {
      const size_t space = all.rfind(' ', end);
      if (space != std::string::npos && space > start) end = space;
    }
    DrawLine(renderer, y, colour, all.substr(start, end - start).c_str());
    y += kWrappedLineStep;
    start = end;
    while (start < all.size() && all[start] == ' ') ++start;
  }
  return y;
}

void OpenLibraryFileDialog(SDL_Window* window) {
  static const SDL_DialogFileFilter kFilters[] = {
      {"QVK ROM", "qvk;bin;zhv"},
      {"All files", "*"},
  };
  SDL_ShowOpenFileDialog(OnRomDialogResult, nullptr, window, kFilters, 2, nullptr, false);
}

void Browse() {
  gDialogState.store(kDialogOpen, std::memory_order_release);
  (gHost.openFileDialog ? gHost.openFileDialog : OpenLibraryFileDialog)(gHost.window);
}

void OpenFirstGamepad() {
  if (!gHost.gamepad || *gHost.gamepad) return;
  int count = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&count);
  if (ids && count > 0) {
    *gHost.gamepad = SDL_OpenGamepad(ids[0]);
    if (*gHost.gamepad) LogWarning("gamepad: %s", SDL_GetGamepadName(*gHost.gamepad));
  }
  SDL_free(ids);
}

enum class ChooserAction { kNone, kBrowse, kQuit };

ChooserAction ActionFor(const SDL_Event& event) {
  if (event.type == SDL_EVENT_QUIT) return ChooserAction::kQuit;
  if (event.type == SDL_EVENT_GAMEPAD_ADDED) {
    OpenFirstGamepad();
    return ChooserAction::kNone;
  }
  // While the dialog is open or its answer not yet taken, only quitting and
  // gamepad hot-plug count.
  if (gDialogState.load(std::memory_order_acquire) != kDialogIdle) return ChooserAction::kNone;
  const InputBinding* bindings = ActiveSettings().bindings;
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
      if (event.key.key == SDLK_RETURN || event.key.key == SDLK_SPACE) return ChooserAction::kBrowse;
      if (event.key.key == SDLK_ESCAPE || event.key.key == SDLK_AC_BACK) return ChooserAction::kQuit;
      return ChooserAction::kNone;
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_FINGER_UP: return ChooserAction::kBrowse;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
      if (event.gbutton.button == SDL_GAMEPAD_BUTTON_START ||
          event.gbutton.button == bindings[kBindA].gamepadButton) {
        return ChooserAction::kBrowse;
      }
      if (event.gbutton.button == bindings[kBindB].gamepadButton) return ChooserAction::kQuit;
      return ChooserAction::kNone;
    default: return ChooserAction::kNone;
  }
}

// Takes the dialog's answer: the file's bytes, or null with `reason` set
// when it could not be read (a cancelled dialog changes nothing).
uint8_t* TakeDialogResult(std::string& reason, size_t* size) {
  gDialogState.store(kDialogIdle, std::memory_order_relaxed);
  if (gDialogFailed) {
    reason = kNoFileDialogReason;
    return nullptr;
  }
  if (gDialogPathTooLong) {
    reason = "Can't read that file: its path is too long";
    return nullptr;
  }
  if (gDialogPath[0] == '\0') return nullptr;
  uint8_t* bytes = ReadWholeFile(gDialogPath, kMaxRomSize, size);
  if (bytes) {
    LogWarning("ROM picked: %s", gDialogPath);
    return bytes;
  }
  // Not read whole: a file above 32 MB cannot be a ROM dump.
  const int error = errno;
  LogWarning("can't read %s: %s", gDialogPath, std::strerror(error));
  if (error == EFBIG) {
    reason = RomCheckMessage(kRomNotQvk);
  } else if (error == EISDIR) {
    reason = "That is a folder: pick the ROM file in it";
  } else {
    reason = std::string("Can't read that file: ") + std::strerror(error);
  }
  return nullptr;
}

}  // namespace

void SetRomChooserHost(const RomChooserHost& host) { gHost = host; }

const char* RomChooserReason() { return gShownReason.c_str(); }

void DrawRomChooserScreen(SDL_Renderer* renderer, int windowWidth, int windowHeight, const char* reason) {
  const float scale = std::max(1.0f, static_cast<float>(windowHeight) / 200.0f);
  const int unitsWide = static_cast<int>(static_cast<float>(windowWidth) / scale);
  const size_t columns = static_cast<size_t>(std::max(1, (unitsWide - 2 * kLeftMargin) / kGlyphSize));
  SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
  SDL_SetRenderScale(renderer, scale, scale);
  SDL_SetRenderDrawColor(renderer, 8, 8, 24, 255);
  SDL_RenderClear(renderer);

  char edition[64];
  SDL_snprintf(edition, sizeof edition, "Kestrune: Harrowdeep (%s)", RequiredRomRegion());
  DrawLine(renderer, 8, kTitleColour, "Kestrune: Harrowdeep");
  DrawLine(renderer, 28, kTextColour, "Choose your own ROM dump:");
  DrawLine(renderer, 40, kTextColour, edition);
  DrawLine(renderer, 60, kTextColour, "Press A / Enter or tap to browse.");
  DrawLine(renderer, 72, kTextColour, "Press B / Esc to quit.");
  // The AppImage hint and the reason stack up, each wrapped at the screen's
  // width; the digest keeps its place unless they reach it.
  float below = kReasonY;
  if (std::getenv("APPIMAGE")) {
    below = DrawWrapped(renderer, kAppImageLineY, kTextColour,
                        "Or put the .qvk next to the AppImage and restart.", columns) +
            kGapBelowHint;
  }
  if (reason && *reason) below = DrawWrapped(renderer, below, kReasonColour, reason, columns);
  const float digestY = std::max(kDigestY, below + kGapAboveDigest);
  DrawLine(renderer, digestY, kDigestColour, "SHA-1:");
  // The default window (4 x 240 by 4 x 160) is 300 by 200 units at this
  // scale, as is any 3:2 window 200 or more pixels high; 40 digits of 8
  // units from x = 8 would end at 328. Two lines of 20 end at 168, and at
  // 152 from the top, within even the smallest window (240 by 160 units).
  const char* digest = ExpectedRomDigest();
  char firstHalf[kDigestDigitsPerLine + 1];
  SDL_snprintf(firstHalf, sizeof firstHalf, "%s", digest);
  DrawLine(renderer, digestY + 12, kDigestColour, firstHalf);
  if (std::strlen(digest) > kDigestDigitsPerLine) {
    DrawLine(renderer, digestY + 24, kDigestColour, digest + kDigestDigitsPerLine);
  }
  SDL_SetRenderScale(renderer, 1.0f, 1.0f);
}

uint8_t* RunRomChooser(const char* reason, size_t* size) {
  if (!gHost.window || !gHost.renderer) {
    LogWarning("no window for the ROM chooser");
    return nullptr;
  }
  std::string& shownReason = gShownReason;
  shownReason = reason ? reason : "";
  for (;;) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(gHost.window, &width, &height);
    DrawRomChooserScreen(gHost.renderer, width, height, shownReason.c_str());
    SDL_RenderPresent(gHost.renderer);
    if (gHost.applyDisplaySettings) gHost.applyDisplaySettings();

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const ChooserAction action = ActionFor(event);
      if (action == ChooserAction::kQuit) return nullptr;
      if (action == ChooserAction::kBrowse) Browse();
    }
    if (gDialogState.load(std::memory_order_acquire) == kDialogResultReady) {
      if (uint8_t* bytes = TakeDialogResult(shownReason, size)) return bytes;
    }
    SDL_Delay(kFramePeriodMs);
  }
}

void OnRomDialogResult(void*, const char* const* files, int) {
  gDialogPath[0] = '\0';
  gDialogPathTooLong = false;
  gDialogFailed = !files;
  if (!files) {
    // No portal and no zenity, among others: the screen says how else to start.
    LogWarning("file dialog: %s", SDL_GetError());
  } else if (files[0]) {
    const size_t length = std::strlen(files[0]);
    if (length < kDialogPathCapacity) {
      std::memcpy(gDialogPath, files[0], length + 1);
    } else {
      // Cut short it would name another file.
      LogWarning("chosen path too long (%zu bytes), not used", length);
      gDialogPathTooLong = true;
    }
  }
  gDialogState.store(kDialogResultReady, std::memory_order_release);
}
