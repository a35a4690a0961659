#include "desktop/rom_chooser.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/file_io.h"
#include "desktop/overlay_bindings.h"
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
std::vector<std::string> gLookedIn;

constexpr SDL_Color kTitleColour{255, 255, 255, 255};
constexpr SDL_Color kTextColour{180, 180, 200, 255};
constexpr SDL_Color kReasonColour{255, 120, 120, 255};
constexpr SDL_Color kLookedInColour{150, 150, 170, 255};
constexpr SDL_Color kDigestColour{120, 120, 140, 255};
constexpr size_t kDigestDigitsPerLine = 20;

constexpr int kGlyphSize = 8;
constexpr int kLeftMargin = 8;
constexpr int kWrappedLineStep = 10;
constexpr float kLayoutHeight = 200;
constexpr float kBottomMargin = 4;

// One text of the screen: drawn from `y` on (in unscaled units), or, when
// the texts above reach lower, `gap` units below the last one's line step;
// a text wider than the screen is broken at spaces, a path after a '/'.
struct ChooserText {
  float y;
  float gap;
  SDL_Color colour;
  std::string text;
  bool path = false;
};

struct ChooserLine {
  float y;
  SDL_Color colour;
  std::string text;
};

// "X / Enter": the key bound to the console button, then the fixed one.
std::string KeysFor(int binding, const char* fixedKey) {
  const char* name = KeyBindingLabel(ActiveSettings().bindings[binding]);
  if (std::strcmp(name, "-") == 0) return fixedKey;
  return std::string(name) + " / " + fixedKey;
}

std::vector<ChooserText> ScreenTexts(const char* reason, const std::vector<std::string>& lookedIn) {
  std::vector<ChooserText> texts = {
      {8, 0, kTitleColour, "Kestrune: Harrowdeep"},
      {28, 0, kTextColour, "Choose your own ROM dump:"},
      {40, 0, kTextColour, std::string("Kestrune: Harrowdeep (") + RequiredRomRegion() + ")"},
      {60, 0, kTextColour, KeysFor(kBindA, "Enter") + ": choose the ROM file"},
      {72, 2, kTextColour, KeysFor(kBindB, "Esc") + ": quit"},
  };
  if (std::getenv("APPIMAGE"))
    texts.push_back({92, 0, kTextColour, "Or put the .qvk next to the AppImage and restart."});
  if (reason && *reason) {
    texts.push_back({96, 4, kReasonColour, reason});
    // The command is one line, never broken between its words.
    if (std::strcmp(reason, kNoFileDialogReason) == 0)
      texts.push_back({0, 0, kReasonColour, kNoFileDialogCommand, true});
    // Beside the digest the build needs, the file's own, to compare.
    const std::string rejected = RejectedRomDigest();
    if (!rejected.empty() && std::strcmp(reason, RomCheckMessage(kRomWrongVersion)) == 0) {
      texts.push_back({0, 2, kReasonColour, "This file's SHA-1:"});
      texts.push_back({0, 0, kReasonColour, rejected.substr(0, kDigestDigitsPerLine)});
      texts.push_back({0, 0, kReasonColour, rejected.substr(kDigestDigitsPerLine)});
    }
  }
  if (!lookedIn.empty()) {
    texts.push_back({96, 4, kLookedInColour, "Looked for the ROM in:"});
    for (const std::string& place : lookedIn)
      texts.push_back({0, 0, kLookedInColour, ShownPath(place.c_str(), kScreenPathLimit), true});
  }
  // 40 digits of 8 units from x = 8 would end at 328, past the default
  // window (300 units wide at its layout scale); two lines of 20 end at 168.
  const std::string digest = ExpectedRomDigest();
  texts.push_back({120, 4, kDigestColour, "SHA-1:"});
  texts.push_back({0, 2, kDigestColour, digest.substr(0, kDigestDigitsPerLine)});
  if (digest.size() > kDigestDigitsPerLine)
    texts.push_back({0, 2, kDigestColour, digest.substr(kDigestDigitsPerLine)});
  return texts;
}

// The texts broken into lines of at most `columns` characters and stacked.
std::vector<ChooserLine> LayOut(const std::vector<ChooserText>& texts, size_t columns) {
  std::vector<ChooserLine> lines;
  float below = 0;
  for (const ChooserText& text : texts) {
    float y = std::max(text.y, below + text.gap);
    for (std::string& line :
         text.path ? WrapChooserPath(text.text, columns) : WrapChooserText(text.text, columns)) {
      lines.push_back({y, text.colour, std::move(line)});
      y += kWrappedLineStep;
    }
    below = y;
  }
  return lines;
}

size_t ColumnsAt(float scale, int windowWidth) {
  const int unitsWide = static_cast<int>(static_cast<float>(windowWidth) / scale);
  return static_cast<size_t>(std::max(1, (unitsWide - 2 * kLeftMargin) / kGlyphSize));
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

bool BoundKey(const InputBinding& binding, SDL_Scancode scancode) {
  return binding.scancode != SDL_SCANCODE_UNKNOWN && binding.scancode == scancode;
}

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
      // The console's A and B where the player has put them, as in the game.
      if (BoundKey(bindings[kBindA], event.key.scancode)) return ChooserAction::kBrowse;
      if (BoundKey(bindings[kBindB], event.key.scancode)) return ChooserAction::kQuit;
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
    LogWarning("ROM picked: %s", ShownPath(gDialogPath).c_str());
    return bytes;
  }
  // The log gives the same reason as the screen.
  reason = RomReadFailureReason(errno);
  LogWarning("can't read %s: %s", ShownPath(gDialogPath).c_str(), reason.c_str());
  return nullptr;
}

// The screen's lines for a window, and the scale they are drawn at.
std::vector<ChooserLine> ScreenLines(int windowWidth, int windowHeight, const char* reason,
                                     const std::vector<std::string>& lookedIn, float* drawnScale) {
  const std::vector<ChooserText> texts = ScreenTexts(reason, lookedIn);
  float scale = std::max(1.0f, static_cast<float>(windowHeight) / kLayoutHeight);
  std::vector<ChooserLine> lines = LayOut(texts, ColumnsAt(scale, windowWidth));
  // Texts that reach below the window are drawn smaller rather than cut: a
  // long reason or list of places must not hide the digest.
  const float bottom = lines.back().y + static_cast<float>(kGlyphSize) + kBottomMargin;
  if (windowHeight > 0 && bottom * scale > static_cast<float>(windowHeight)) {
    scale = static_cast<float>(windowHeight) / bottom;
    lines = LayOut(texts, ColumnsAt(scale, windowWidth));
  }
  *drawnScale = scale;
  return lines;
}

// Where the line from `start` ends: at the last space that leaves at most
// `columns` characters (`atSpaces` only), else after the last '/' that
// does; a word with neither is cut at the line's end.
size_t LineEnd(const std::string& text, size_t start, size_t columns, bool atSpaces) {
  const size_t end = std::min(text.size(), start + columns);
  if (end == text.size()) return end;
  if (atSpaces) {
    const size_t space = text.rfind(' ', end);
    if (space != std::string::npos && space > start) return space;
  }
  // A '/' stays at the end of its line.
  const size_t slash = text.rfind('/', end - 1);
  if (slash != std::string::npos && slash >= start) return slash + 1;
  return end;
}

std::vector<std::string> Wrap(const std::string& text, size_t columns, bool atSpaces) {
  std::vector<std::string> lines;
  columns = std::max<size_t>(columns, 1);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = LineEnd(text, start, columns, atSpaces);
    lines.push_back(text.substr(start, end - start));
    start = end;
    // A space is dropped at the break.
    while (atSpaces && start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace

void SetRomChooserHost(const RomChooserHost& host) { gHost = host; }

const char* RomChooserReason() { return gShownReason.c_str(); }

std::vector<std::string> RomChooserScreenLines(int windowWidth, int windowHeight, const char* reason,
                                               const std::vector<std::string>& lookedIn) {
  float scale = 1;
  std::vector<std::string> shown;
  for (ChooserLine& line : ScreenLines(windowWidth, windowHeight, reason, lookedIn, &scale))
    shown.push_back(std::move(line.text));
  return shown;
}

void DrawRomChooserScreen(SDL_Renderer* renderer, int windowWidth, int windowHeight, const char* reason,
                          const std::vector<std::string>& lookedIn) {
  float scale = 1;
  const std::vector<ChooserLine> lines = ScreenLines(windowWidth, windowHeight, reason, lookedIn, &scale);
  SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
  SDL_SetRenderScale(renderer, scale, scale);
  SDL_SetRenderDrawColor(renderer, 8, 8, 24, 255);
  SDL_RenderClear(renderer);
  for (const ChooserLine& line : lines) {
    SDL_SetRenderDrawColor(renderer, line.colour.r, line.colour.g, line.colour.b, line.colour.a);
    SDL_RenderDebugText(renderer, static_cast<float>(kLeftMargin), line.y, line.text.c_str());
  }
  SDL_SetRenderScale(renderer, 1.0f, 1.0f);
}

std::vector<std::string> WrapChooserText(const std::string& text, size_t columns) {
  return Wrap(text, columns, true);
}

std::vector<std::string> WrapChooserPath(const std::string& path, size_t columns) {
  return Wrap(path, columns, false);
}

std::vector<std::string> RomChooserShownTexts() {
  std::vector<std::string> shown;
  for (const ChooserText& text : ScreenTexts(gShownReason.c_str(), gLookedIn)) shown.push_back(text.text);
  return shown;
}

std::string RomReadFailureReason(int error) {
  // Not read whole: a file above 32 MB cannot be a ROM dump.
  if (error == EFBIG) return std::string(RomCheckMessage(kRomNotQvk)) + ": it is larger than 32 MB";
  if (error == ENOENT) return "No such file";
  if (error == EISDIR) return "That is a folder: pick the ROM file in it";
  return std::string("Can't read that file: ") + std::strerror(error);
}

std::string ShownPath(const char* path, size_t limit) {
  std::string shown = path;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (shown.size() <= limit) return shown;
  std::vector<std::string> names;
  for (size_t start = 0;;) {
    const size_t slash = shown.find('/', start);
    names.push_back(shown.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Names [0, head) and [tail, end) are kept, "..." stands for the rest; a
  // name is never cut, so the first and the last (the file's) stay whatever
  // their length.
  if (names.size() < 3) return shown;
  size_t head = 1, tail = names.size() - 1;
  size_t length = names.front().size() + std::strlen("/.../") + names.back().size();
  // Whole names from both ends in turn while they fit: the tail names the
  // file's folder, the head where the path starts.
  for (bool grew = true; grew && head < tail;) {
    grew = false;
    if (tail - 1 >= head && length + names[tail - 1].size() + 1 <= limit) {
      length += names[--tail].size() + 1;
      grew = true;
    }
    if (head < tail && length + names[head].size() + 1 <= limit) {
      length += names[head++].size() + 1;
      grew = true;
    }
  }
  std::string cut;
  for (size_t n = 0; n < head; ++n) cut += (n ? "/" : "") + names[n];
  cut += "/...";
  for (size_t n = tail; n < names.size(); ++n) cut += "/" + names[n];
  return cut;
}

uint8_t* RunRomChooser(const char* reason, size_t* size, const std::vector<std::string>& lookedIn) {
  if (!gHost.window || !gHost.renderer) {
    LogWarning("no window for the ROM chooser");
    return nullptr;
  }
  std::string& shownReason = gShownReason;
  shownReason = reason ? reason : "";
  gLookedIn = lookedIn;
  for (;;) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(gHost.window, &width, &height);
    DrawRomChooserScreen(gHost.renderer, width, height, shownReason.c_str(), gLookedIn);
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
