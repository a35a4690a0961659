#include "desktop/shell_menu.h"

#include <SDL3/SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/quick_save.h"
#include "desktop/settings.h"
#include "desktop/shell_audio.h"
#include "desktop/shell_events.h"
#include "desktop/shell_input.h"
#include "desktop/shell_presentation.h"
#include "desktop/shell_second_window.h"
#include "desktop/touch_buttons.h"
#include "port/core/lifecycle.h"

namespace {

constexpr int kThumbnailWidth = 240;
constexpr int kThumbnailHeight = 160;
constexpr Uint32 kMenuFramePeriodMs = 16;

// A slot's picture as last read, with the file it came from: a file
// replaced behind the overlay's back (another size, time or inode) is read
// again, and one without a picture shows none, not the old one.
struct SlotThumbnail {
  SDL_Texture* texture;
  bool loaded;
  bool shown;  // the texture holds this file's picture
  off_t size;
  timespec modified;
  ino_t inode;
};
SlotThumbnail gThumbnails[kQuickSaveSlotCount];

void MenuShowMessage(const char* text) { ShowOsdMessage("%s", text); }
void MenuRequestQuit() { RequestQuit(); }

void FormatFileDate(time_t time, char* text, size_t size) {
  std::tm local{};
  if (!localtime_r(&time, &local)) {
    std::snprintf(text, size, "?");
    return;
  }
  std::snprintf(text, size, "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
}

// The picture stored after the state, when the file holds all of it; false
// when it holds none.
bool LoadThumbnail(const char* path, SlotThumbnail& slot) {
  FILE* file = OpenRegularFileStream(path);
  if (!file) return false;
  std::vector<uint8_t> pixels(kThumbnailBytes);
  const bool whole = std::fseek(file, static_cast<long>(SaveStateBlobSize()), SEEK_SET) == 0 &&
                     std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size();
  std::fclose(file);
  if (!whole) return false;
  if (!slot.texture) {
    slot.texture = SDL_CreateTexture(MainRenderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     kThumbnailWidth, kThumbnailHeight);
    if (!slot.texture) return false;
    SDL_SetTextureScaleMode(slot.texture, SDL_SCALEMODE_LINEAR);
  }
  return SDL_UpdateTexture(slot.texture, nullptr, pixels.data(), kThumbnailWidth * 4);
}

bool SameFile(const SlotThumbnail& slot, const struct stat& info) {
  return slot.size == info.st_size && slot.inode == info.st_ino &&
         slot.modified.tv_sec == info.st_mtim.tv_sec && slot.modified.tv_nsec == info.st_mtim.tv_nsec;
}

}  // namespace

MenuHost BuildMenuHost() {
  return {MainWindow(),      MainRenderer(),
          &ActiveSettings(), OnMenuSettingsApplied,
          SaveStateSlot,     LoadStateSlot,
          DescribeStateSlot, TouchButtonGeometry,
          MoveTouchButton,   DrawTouchButtonsForEditor,
          MenuShowMessage,   MenuRequestQuit};
}

void OnMenuSettingsApplied() {
  const PortSettings& settings = ActiveSettings();
  if (!HasAudioOutput() && settings.volume > 0 && OpenAudioOutput()) {
    // It starts when the overlay closes, with the rest of the game.
    PauseAudioOutput();
  }
  ApplyDisplaySettings();
  if (settings.touch_controls == kTouchControlsOn) SetTouchButtonsVisible(true);
  if (settings.touch_controls == kTouchControlsOff) SetTouchButtonsVisible(false);
  SDL_SetWindowFullscreen(MainWindow(), settings.fullscreen);
  UpdateSecondWindow();
}

bool DescribeStateSlot(int slot, char* text, size_t size, SDL_Texture** thumbnail) {
  *thumbnail = nullptr;
  if (slot < 1 || slot > kQuickSaveSlotCount) return false;
  SlotThumbnail& entry = gThumbnails[slot - 1];
  PathBuffer path;
  struct stat info {};
  if (!QuickSaveFilePath(slot, path) || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
    entry.loaded = false;
    return false;
  }
  FormatFileDate(info.st_mtime, text, size);
  if (!entry.loaded || !SameFile(entry, info)) {
    entry.shown = LoadThumbnail(path, entry);
    entry.size = info.st_size;
    entry.modified = info.st_mtim;
    entry.inode = info.st_ino;
  }
  entry.loaded = true;
  *thumbnail = entry.shown ? entry.texture : nullptr;
  return true;
}

void MarkSlotThumbnailStale(int slot) {
  if (slot >= 1 && slot <= kQuickSaveSlotCount) gThumbnails[slot - 1].loaded = false;
}

void DestroySlotThumbnails() {
  for (SlotThumbnail& entry : gThumbnails) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry = {};
  }
}

void OpenMenuModal() {
  PauseAudioOutput();
  // The overlay takes every event, the release of a second-screen key too.
  CancelSecondWindowPress();
  OpenOptionsMenu();
}

void RunMenuPass() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_EVENT_QUIT || IsMainWindowCloseRequest(event)) {
      RequestQuit();
      break;
    }
    if (event.type == SDL_EVENT_GAMEPAD_ADDED) OpenFirstGamepadIfNone();
    if (event.type == SDL_EVENT_GAMEPAD_REMOVED) OnGamepadRemoved(event.gdevice.which);
    RouteMenuEvent(event);
  }
  PresentMainWindow(false);
  DrawOptionsMenu();
  SDL_RenderPresent(MainRenderer());
  if (!ActiveSettings().vsync) SDL_Delay(kMenuFramePeriodMs);
}

void CloseMenuModal() {
  // The window shows the overlay until the game's next frame is drawn.
  MarkMainWindowStale();
  SaveActiveSettings();
  ApplyDisplaySettings();
  ResumeAudioOutput();
  // Fingers and keys that closed the overlay must not act in the game.
  ReleaseTouchFingers();
  IgnoreKeysUntilReleased();
}
