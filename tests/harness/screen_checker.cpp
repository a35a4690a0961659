#include "tests/harness/screen_checker.h"

#include <dlfcn.h>
#include <elf.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/screen_checker_sprites.h"

namespace {

ScreenChecker* sActive = nullptr;
PortHostHooks sHostBefore;  // while a checker follows the presented frames

// While a presented frame is checked: the registers each of its lines was
// drawn with. The frame's lines have run by then, so the registers as they
// stand are the last line's, not the first's; a frame checked otherwise
// (after the blanking period, before its lines) plays its lines' events.
const uint8_t (*sDrawnLines)[kPpuRegisterBytes] = nullptr;
const uint32_t* sPresented = nullptr;  // the picture presented, 240 wide

bool CheckAndPresent(const uint32_t* pixels, int width, int height) {
  if (sActive) {
    sDrawnLines = PpuDrawnLineRegisters();
    sPresented = width == kScreenWidth && height == kScreenHeight ? pixels : nullptr;
    sActive->AfterFrame();
    sDrawnLines = nullptr;
    sPresented = nullptr;
  }
  return sHostBefore.pumpEventsAndPresent ? sHostBefore.pumpEventsAndPresent(pixels, width, height) : true;
}

constexpr int kGranuleBytes = 32;
constexpr int kObjGranule = static_cast<int>(kBgVramSize / kGranuleBytes);
// A bank whose colours moved twice within this many frames is being faded
// by hand, one step at a time.
constexpr int kBankStillFrames = 8;
// An element counts as not seen once it has been so, unchanged, for this
// many frames and three looks: a screen at rest, not one in passing.
constexpr int kRestFrames = 8;
constexpr int kRestLooks = 3;
// What each pixel shows is worked out every this many frames.
constexpr int kSeenEvery = 4;
// Colours that come back to earlier ones this often within one run of
// changes (no pause longer than kCycleGap frames) cycle.
constexpr int kCycleReturns = 3;
constexpr int kCycleGap = 32;
// A cycle that ran this many frames with its bank unused is found.
constexpr int kCycleUnused = 64;
// A frame on which this many banks change is a fade, not a cycle.
constexpr int kFadeBanks = 8;
// A fade whose speed gives it at least this many frames, ended within
// kFadeCutFrames, was cut short.
constexpr int kFadeLongFrames = 8;
constexpr int kFadeCutFrames = 2;
constexpr int kMapBufferBytes = 2048;
constexpr int kMapRowBytes = 64;

// Loads whose instance is the code address of the caller.
bool IsCodeKind(const std::string& kind) {
  static const std::set<std::string> kCode = {"decompress",   "copy",        "fill",        "tile rows",
                                              "bitmap tiles", "block copy",  "queued copy", "DMA",
                                              "map",          "window frame"};
  return kCode.count(kind) != 0;
}

const uint8_t* Vram() { return ConsoleAddress<const uint8_t>(kVramBase); }

// Read a word at a time: the checker asks this of every shown cell.
bool GranuleHasPixels(int granule) {
  const uint8_t* at = Vram() + granule * kGranuleBytes;
  uint64_t any = 0;
  for (int i = 0; i < kGranuleBytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, at + i, sizeof word);
    any |= word;
  }
  return any != 0;
}

// A palette-bank fade steps the bank: its black is the fade's. A bank the
// fade leaves out shows what it holds.
bool BankFadeStepsBank(bool sprite, int bank) {
  return IsPaletteBankFading(bank + (sprite ? kFirstSpritePalette : 0));
}

bool BankIsBlack(bool sprite, int bank) {
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kPaletteBase + (sprite ? 0x200u : 0u) + 32u * bank);
  for (int c = 1; c < 16; ++c) {
    if (colors[c] & 0x7FFF) return false;
  }
  return true;
}

// Whether the layer (0-3, 4 sprites) reaches the picture: not when the
// screen is blanked or darkened to black.
bool LayerDarkened(int layer) {
  const uint16_t blend = Reg16(kRegBlendControl);
  const int evy = Reg16(kRegBlendBrightness) & 0x1F;
  return (blend >> 6 & 3) == 3 && (blend >> layer & 1) && evy >= 16;
}

// The brightness change or darkening the blend registers set, with its
// targets and level; 0: none.
uint32_t BrightnessEffect() {
  const uint16_t blend = Reg16(kRegBlendControl);
  if ((blend >> 6 & 3) < 2) return 0;
  return 1u << 16 | static_cast<uint32_t>(Reg16(kRegBlendBrightness) & 0x1F) << 8 | (blend & 0xFFu);
}

// A fade, brightness change or darkening runs: black is the fade's. A
// palette-bank fade is asked bank by bank (BankFadeStepsBank).
bool FadeRuns(int layer) {
  const uint16_t blend = Reg16(kRegBlendControl);
  const int effect = blend >> 6 & 3;
  const int evy = Reg16(kRegBlendBrightness) & 0x1F;
  if (effect >= 2 && (blend >> layer & 1) && evy > 0) return true;
  return IsBrightnessFadeInRunning() || IsBrightnessFadeOutRunning();
}

std::string Hex(uint32_t value, int width = 8) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

// A background cell by its map entry's address.
std::string CellName(const uint16_t* at) {
  const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at) - kVramBase);
  for (int layer = 0; layer < 4; ++layer) {
    const uint16_t control = Reg16(kRegBgControl + 2u * static_cast<uint32_t>(layer));
    const uint32_t screenBase = (control >> 8 & 0x1F) * 0x800u;
    const uint32_t size = (control >> 14 & 3) == 0 ? 0x800u : (control >> 14 & 3) == 3 ? 0x2000u : 0x1000u;
    if (!(Reg16(kRegDisplayControl) >> (8 + layer) & 1) || offset < screenBase || offset >= screenBase + size)
      continue;
    const uint32_t index = (offset - screenBase) / 2;
    const uint32_t block = index / 1024;
    const bool wide = (control >> 14 & 3) & 1;
    const uint32_t x = index % 32 + (wide && block % 2 ? 32 : 0);
    const uint32_t y = index % 1024 / 32 + (block >= (wide ? 2u : 1u) ? 32 : 0);
    return "BG" + std::to_string(layer) + " cell (" + std::to_string(x) + "," + std::to_string(y) +
           ") entry " + Hex(*at, 4);
  }
  return "a background cell at " + Hex(offset);
}

// A sprite by its attributes' address.
std::string SpriteName(const uint16_t* at) {
  const int n = static_cast<int>((reinterpret_cast<uintptr_t>(at) - kOamBase) / 8);
  int x = at[1] & 0x1FF;
  int y = at[0] & 0xFF;
  if (x >= 240) x -= 512;
  if (y >= 160) y -= 256;
  return "sprite " + std::to_string(n) + " at (" + std::to_string(x) + "," + std::to_string(y) + ") tile " +
         Hex(at[2] & 0x3FFu, 3);
}

// Blanked, every layer shown darkened to black, or every colour black.
bool ScreenIsBlack(uint16_t display) {
  if (display & 0x80) return true;
  bool darkened = true;
  for (int layer = 0; layer < 5; ++layer) {
    if ((display >> (8 + layer) & 1) && !LayerDarkened(layer)) darkened = false;
  }
  if (darkened) return true;
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kPaletteBase);
  for (int c = 0; c < 512; ++c) {
    if (colors[c] & 0x7FFF) return false;
  }
  return true;
}

// "colour 14 cycles", "colours 1-3, 9-15 cycle": which colours of a bank
// moved, so that a known fault can name the cycle it means.
std::string MovedColoursText(uint16_t moved) {
  std::string list;
  int count = 0;
  for (int c = 0; c < 16; ++c) {
    if (!(moved >> c & 1)) continue;
    int last = c;
    while (last + 1 < 16 && (moved >> (last + 1) & 1)) ++last;
    if (!list.empty()) list += ", ";
    list += std::to_string(c);
    if (last > c) list += "-" + std::to_string(last);
    count += last - c + 1;
    c = last;
  }
  return count == 1 ? "colour " + list + " cycles" : "colours " + list + " cycle";
}

}  // namespace

std::string OverlapSpriteName(const uint16_t* at) { return SpriteName(at); }

ScreenChecker* ActiveScreenChecker() { return sActive; }

const uint32_t* PresentedPicture() { return sPresented; }

namespace {

struct FadeKind {
  const char* name;
  int (*speed)();
  int full;  // the level that ends it
};
constexpr FadeKind kFades[3] = {
    {"brightness fade", RunningBrightnessFadeSpeed, 128},
    {"blend fade", RunningScreenFadeSpeed, 256},
    {"bank fade", RunningBankFadeSpeed, 512},
};
// A fade already running when the checker is made began before it: its
// length is not known.
constexpr int kFadeBeganUnseen = -1000000;

}  // namespace

ScreenChecker::ScreenChecker() {
  for (int k = 0; k < 3; ++k) {
    fadeSpeed_[k] = kFades[k].speed();
    fadeStart_[k] = kFadeBeganUnseen;
  }
  for (std::vector<CellSeen>& cells : cells_)
    cells.assign(kBgVramSize / 2, CellSeen{0, 0, false, {-1, -1}, -1});
  writers_.push_back({"earlier contents", 0});
  writerWrote_.push_back(-1);
  writerClass_.push_back(kOtherWriter);
  writerCovers_.push_back(0);
  std::memcpy(shadow_.data(), Vram(), shadow_.size());
  for (int n = 0; n < 4; ++n) std::memcpy(mapShadow_.data() + 1024 * n, BgMapBuffer(n), 2048);
  std::memcpy(paletteShadow_.data(), ConsoleAddress<const uint16_t>(kPaletteBase), 1024);
  for (auto& moved : bankMoved_) moved[0] = moved[1] = -2 * kBankStillFrames;
  for (int& rising : risingFrom_) rising = -1;
  for (int& used : colourUsed_) used = -1000;
  for (int& fade : bankFadeAt_) fade = -1000;
  brightnessEffect_ = BrightnessEffect();
  picture_ = std::make_shared<PictureSources>();
  sActive = this;
  gVideoWriteObserver = Observe;
  gTextDrawObserver = ObserveText;
  gSpriteDrawObserver = ObserveSpriteDraw;
}

ScreenChecker::~ScreenChecker() {
  if (kept_) return;  // a copy, never the active checker
  if (followsPresented_) SetPortHostHooks(sHostBefore);
  gVideoWriteObserver = nullptr;
  gTextDrawObserver = nullptr;
  gSpriteDrawObserver = nullptr;
  gSpriteDrawer = nullptr;
  gVideoWriter = {nullptr, 0};
  sActive = nullptr;
}

std::unique_ptr<ScreenChecker> ScreenChecker::Keep() const {
  std::unique_ptr<ScreenChecker> kept(new ScreenChecker(*this));
  kept->kept_ = true;
  return kept;
}

void ScreenChecker::GoOnFrom(const ScreenChecker& kept) {
  const bool follows = followsPresented_;  // the hooks this one installed stay
  *this = kept;
  followsPresented_ = follows;
  kept_ = false;
}

void ScreenChecker::Suspend() {
  if (sActive == this) sActive = nullptr;
}

void ScreenChecker::Resume() { sActive = this; }

void ScreenChecker::Observe(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  if (!sActive) return;
  ScreenChecker& self = *sActive;
  if (writer.kind && std::strcmp(writer.kind, "icon refused") == 0) {
    self.IconRefused(destination, static_cast<int>(writer.instance));
    return;
  }
  if (bytes == 0) return;
  const bool textLine = writer.kind && std::strcmp(writer.kind, "text line") == 0;
  self.NoteFontColumns(textLine ? writer.instance : 0);
  for (int n = 0; n < 4; ++n) {
    const auto begin = reinterpret_cast<uintptr_t>(BgMapBuffer(n));
    if (destination + bytes <= begin || destination >= begin + 2048) continue;
    const int id = self.Intern(writer);
    const uintptr_t first = (std::max(destination, begin) - begin) / 2;
    const uintptr_t end = (std::min<uintptr_t>(destination + bytes, begin + 2048) - begin + 1) / 2;
    // A write smaller than a buffer that runs over one's edge: rows or
    // entries of a layer put where its buffer ends.
    if (self.checking_ && bytes < kMapBufferBytes &&
        (destination < begin || destination + bytes > begin + 2048)) {
      const intptr_t entry = (static_cast<intptr_t>(destination) - static_cast<intptr_t>(begin)) / 2;
      self.Outside(
          "M|" + std::to_string(id),
          [&] { return "BG" + std::to_string(n) + "'s map by " + self.WriterName(id); },
          [&] {
            return std::to_string(bytes) + " bytes written from entry " + std::to_string(entry) +
                   " run over the buffer's edge";
          });
    }
    self.NoteMapWrite(id, n, static_cast<int>(2 * first), static_cast<int>(2 * end));
    if (textLine) {
      // A line's put: its columns in two rows, the first row's from the
      // write's start.
      const intptr_t start = (static_cast<intptr_t>(destination) - static_cast<intptr_t>(begin)) / 2;
      const int count = static_cast<int>(bytes / 2) - 32;
      ++self.linePuts_;
      self.NotePlaced(n, start, count, id);
      self.NotePlaced(n, start + 32, count, id);
    } else if (first == 0 && end >= 1024) {
      // The whole buffer written: a new picture, no line placed any more.
      std::fill_n(self.linePlaced_.begin() + 1024 * n, 1024, -1);
    }
    for (uintptr_t i = first; i < end; ++i) {
      const int at = 1024 * n + static_cast<int>(i);
      if (self.mapPending_[at] < 0) self.mapDirty_.push_back(at);
      self.mapPending_[at] = id;
    }
  }
  if (destination + bytes <= kVramBase || destination >= kVramBase + kVramSize) {
    // A line's columns put on a map: a layer's buffer or a window's stage.
    if (textLine) self.NoteLinePut(destination, bytes, writer);
    return;
  }
  if (textLine) self.NoteGlyph(destination, bytes, writer);
  const uintptr_t start = std::max<uintptr_t>(destination, kVramBase);
  const uintptr_t end = std::min<uintptr_t>(destination + bytes, kVramBase + kVramSize);
  const int id = self.Intern(writer);
  for (uintptr_t g = (start - kVramBase) / kGranuleBytes;
       g < (end - kVramBase + kGranuleBytes - 1) / kGranuleBytes; ++g) {
    if (self.pending_[g] < 0) self.dirty_.push_back(static_cast<int>(g));
    self.pending_[g] = id;
  }
}

int ScreenChecker::Intern(VideoWriter writer) {
  const std::pair<std::string, uintptr_t> key{writer.kind ? writer.kind : "unnamed", writer.instance};
  const auto found = writerIds_.find(key);
  if (found != writerIds_.end()) {
    writerWrote_[static_cast<size_t>(found->second)] = frame_;
    return found->second;
  }
  const int id = static_cast<int>(writers_.size());
  writers_.push_back(key);
  writerWrote_.push_back(frame_);
  writerClass_.push_back(key.first == "text line"       ? kLineWriter
                         : key.first == "special glyph" ? kGlyphWriter
                         : key.first == "icon"          ? kIconWriter
                                                        : kOtherWriter);
  writerCovers_.push_back(-1);
  writerIds_.emplace(key, id);
  return id;
}

void ScreenChecker::FollowPresentedFrames() {
  if (followsPresented_) return;
  followsPresented_ = true;
  sHostBefore = PortHost();
  PortHostHooks hooks = sHostBefore;
  hooks.pumpEventsAndPresent = CheckAndPresent;
  SetPortHostHooks(hooks);
}

void ScreenChecker::BeginScreen(const std::string& name) {
  screen_ = name;
  state_.clear();
  shown_.clear();
  for (int layer = 0; layer < 4; ++layer) ForgetLayer(layer);
  for (bool& faded : bankFadedOut_) faded = false;
  unseen_.clear();
  mapSpans_.clear();
  screenBegan_ = frame_;
  checking_ = true;
}

void ScreenChecker::SettleWrites() {
  // A glyph whose pixels landed past its line's columns.
  for (const GlyphPast& past : glyphsPast_) {
    // A line put on a map later in the frame shows how far its columns
    // reach (a double-buffered line's second half): those are its own.
    const auto reach = lineReach_.find(past.line);
    const int own =
        reach == lineReach_.end()
            ? past.first
            : std::max(past.first, past.column0 + reach->second * (kBgColumnBytes / kGranuleBytes));
    for (int g = own; g < past.end && g < kGranules; ++g) {
      // Held against what the granule showed before the glyph: columns
      // another line changed earlier in the frame are that line's.
      const uint8_t* before = past.before.empty() ? shadow_.data() + g * kGranuleBytes
                                                  : past.before.data() + (g - past.first) * kGranuleBytes;
      if (pending_[static_cast<size_t>(g)] != past.writer ||
          std::memcmp(before, Vram() + g * kGranuleBytes, kGranuleBytes) == 0)
        continue;
      Outside(
          "G|" + std::to_string(past.writer), [&] { return WriterName(past.writer); },
          [&] { return past.what; });
      break;
    }
  }
  glyphsPast_.clear();
  // A write that left a tile as it was (the same picture loaded again) does
  // not change its owner, but makes its writer one of the picture's: loads
  // that draw parts of one tile (two gauges meeting in it) each change it
  // in turn. A change by a writer not of the picture starts a new one.
  for (const int g : dirty_) {
    uint8_t* saved = shadow_.data() + g * kGranuleBytes;
    const uint8_t* now = Vram() + g * kGranuleBytes;
    const int writer = pending_[g];
    Sharers& sharers = sharers_[static_cast<size_t>(g)];
    const bool known = std::find(sharers.begin(), sharers.end(), writer) != sharers.end();
    if (std::memcmp(saved, now, kGranuleBytes) != 0) {
      if (!known && writer != owner_[g]) sharers.fill(-1);
      owner_[g] = writer;
      std::memcpy(saved, now, kGranuleBytes);
    }
    lastWriter_[static_cast<size_t>(g)] = writer;
    if (!known) {
      // The oldest writer makes room.
      std::rotate(sharers.rbegin(), sharers.rbegin() + 1, sharers.rend());
      sharers[0] = writer;
    }
    pending_[g] = -1;
  }
  dirty_.clear();
}

void ScreenChecker::SettleMaps() {
  // An entry changed by a reported write belongs to its writer; one changed
  // without a report to no known writer.
  for (int n = 0; n < 4; ++n) {
    const uint16_t* buffer = BgMapBuffer(n);
    uint16_t* saved = mapShadow_.data() + 1024 * n;
    if (std::memcmp(saved, buffer, 2048) == 0) continue;
    for (int i = 0; i < 1024; ++i) {
      if (saved[i] == buffer[i]) continue;
      saved[i] = buffer[i];
      const int pending = mapPending_[1024 * n + i];
      mapOwner_[1024 * n + i] = pending < 0 ? 0 : pending;
    }
  }
  for (const int at : mapDirty_) mapPending_[at] = -1;
  mapDirty_.clear();
}

void ScreenChecker::SettlePalette() {
  // A brightness fade scales the banks one by one (only those not black),
  // and a screen or bank fade steps them: while one runs, and for a frame
  // after, the colours moved are the fade's, not a cycle's.
  if (RunningBrightnessFadeSpeed() != 0 || RunningScreenFadeSpeed() != 0 || IsBrightnessFadeInRunning() ||
      IsBrightnessFadeOutRunning())
    screenFadeAt_ = frame_;
  for (int bank = 0; bank < 32; ++bank) {
    if (IsPaletteBankFading(bank)) bankFadeAt_[bank] = frame_;
  }
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kPaletteBase);
  if (std::memcmp(paletteShadow_.data(), colors, 1024) == 0) return;
  const auto black = [](const uint16_t* bank) {
    for (int c = 1; c < 16; ++c) {
      if (bank[c] & 0x7FFF) return false;
    }
    return true;
  };
  std::vector<int> changed;
  uint16_t movedColours[32] = {};
  for (int bank = 0; bank < 32; ++bank) {
    uint16_t* saved = paletteShadow_.data() + 16 * bank;
    if (std::memcmp(saved, colors + 16 * bank, 32) == 0) continue;
    const bool wasBlack = black(saved);
    uint16_t moved = 0;
    for (int c = 0; c < 16; ++c)
      moved = static_cast<uint16_t>(moved | (saved[c] != colors[16 * bank + c]) << c);
    std::memcpy(saved, colors + 16 * bank, 32);
    changed.push_back(bank);
    movedColours[bank] = moved;
    const bool isBlack = black(saved);
    // A step of a fade: the bank moved a moment ago too; into black, the
    // last of several steps.
    const bool step = frame_ - bankMoved_[bank][0] <= kBankStillFrames;
    const bool lastStep = step && frame_ - bankMoved_[bank][1] <= 2 * kBankStillFrames;
    bankMoved_[bank][1] = bankMoved_[bank][0];
    bankMoved_[bank][0] = frame_;
    if (isBlack && !wasBlack) {
      blackSince_[bank] = frame_;
      bankFadedOut_[bank] = lastStep;
    } else if (!isBlack) {
      bankFadedOut_[bank] = false;
    }
    if (wasBlack && !isBlack) {
      risingFrom_[bank] = blackSince_[bank];
      continue;
    }
    if (risingFrom_[bank] >= 0 && step && !isBlack) Retract(bank, risingFrom_[bank]);
    risingFrom_[bank] = -1;
  }
  // Many banks moving at once is a fade: it ends every run of changes.
  if (changed.size() >= static_cast<size_t>(kFadeBanks)) {
    for (BankCycle& cycle : cycles_) cycle.lastChange = -1000;
    return;
  }
  for (const int bank : changed) {
    if (frame_ - screenFadeAt_ <= 1 || frame_ - bankFadeAt_[bank] <= 1) {
      cycles_[bank].lastChange = -1000;  // a fade ends the bank's run of changes
      continue;
    }
    // Colour 0 of a bank is see-through to 16-colour tiles and sprites; only
    // the backdrop's (background bank 0) and a 256-colour pixel show it. A
    // change of it alone that no shown pixel drew is no cycle of the bank:
    // a write of 16 colours from colour 1 of the bank before reaches it.
    uint16_t moved = movedColours[bank];
    if (bank != 0 && colourUsed_[16 * bank] < screenBegan_) moved = static_cast<uint16_t>(moved & ~1u);
    if (moved == 0) continue;
    NoteBankChange(bank, colors + 16 * bank, moved);
  }
}

void ScreenChecker::NoteBankChange(int bank, const uint16_t* colors, uint16_t moved) {
  uint32_t hash = 2166136261u;
  for (int c = 0; c < 16; ++c) hash = (hash ^ colors[c]) * 16777619u;
  BankCycle& cycle = cycles_[bank];
  if (frame_ - cycle.lastChange > kCycleGap) {
    cycle.count = 0;
    cycle.returns = 0;
    cycle.runStart = frame_;
    cycle.moved = 0;
    cycle.reported = false;
  }
  cycle.moved = static_cast<uint16_t>(cycle.moved | moved);
  cycle.lastChange = frame_;
  // Back to colours shown before the last ones: a cycle or a pulse.
  const int kept = std::min(cycle.count, 16);
  for (int n = 0; n + 1 < kept; ++n) {
    if (cycle.recent[(cycle.count - 2 - n) % 16] == hash) {
      ++cycle.returns;
      break;
    }
  }
  cycle.recent[cycle.count % 16] = hash;
  ++cycle.count;
  if (!checking_ || cycle.reported || cycle.returns < kCycleReturns || frame_ - cycle.runStart < kCycleUnused)
    return;
  // Only when the picture was looked at while the colours cycled, and only
  // when no shown pixel used a colour that moved since the screen began: a
  // colour some state of the screen shows is cycled for that state.
  if (lastSeenCheck_ < cycle.runStart + kRestFrames) return;
  for (int c = 0; c < 16; ++c) {
    if ((cycle.moved >> c & 1) && colourUsed_[16 * bank + c] >= screenBegan_) return;
  }
  cycle.reported = true;
  const bool sprite = bank >= 16;
  Finding& finding =
      Find("C|" + screen_ + "|" + std::to_string(bank), kUnseenColours,
           std::string(sprite ? "sprite" : "background") + " palette bank " + std::to_string(bank % 16));
  finding.firstTile = finding.lastTile = static_cast<uint32_t>(bank);
  finding.text = MovedColoursText(cycle.moved) + " (" + std::to_string(cycle.returns) +
                 " returns since frame " + std::to_string(cycle.runStart) +
                 ") while no shown pixel used its moving colours since the screen began";
}

void ScreenChecker::Retract(int bank, int since) {
  size_t kept = 0;
  for (size_t n = 0; n < findings_.size(); ++n) {
    const Finding& f = findings_[n];
    if (f.kind == kBlack && static_cast<int>(f.firstTile) == bank && f.frame >= since) continue;
    findings_[kept] = findings_[n];
    findingKeys_[kept] = findingKeys_[n];
    ++kept;
  }
  if (kept == findings_.size()) return;
  findings_.resize(kept);
  findingKeys_.resize(kept);
  findingOf_.clear();
  for (size_t n = 0; n < kept; ++n) findingOf_.emplace(findingKeys_[n], n);
}

void ScreenChecker::AfterFrame() {
  NoteFontColumns(0);
  SettleWrites();
  SettleMaps();
  ++frame_;
  SettlePalette();
  const uint32_t effect = BrightnessEffect();
  if (effect != brightnessEffect_) brightnessMovedAt_ = frame_;
  brightnessEffect_ = effect;
  if (!checking_) return;
  CheckFades();
  const uint16_t display = Reg16(kRegDisplayControl);
  // A black screen ends what every element showed: what comes after it is
  // a new picture. Looked for on every frame, sampled or not.
  if (ScreenIsBlack(display)) {
    shown_.clear();
    unseen_.clear();
    for (int layer = 0; layer < 4; ++layer) ForgetLayer(layer);
    for (bool& faded : bankFadedOut_) faded = false;
    return;
  }
  // A layer hidden or darkened ends what its cells showed.
  const int mode = display & 7;
  bool checked[4] = {};
  for (int layer = 0; layer < 4; ++layer) {
    const bool text = mode == 0 || (mode == 1 && layer < 2);
    checked[layer] = text && (display >> (8 + layer) & 1) && !LayerDarkened(layer);
    if (!checked[layer]) ForgetLayer(layer);
  }
  if (frame_ % sampleEvery_ != 0) return;
  for (int layer = 0; layer < 4; ++layer) {
    if (checked[layer]) CheckLayer(layer, !FadeRuns(layer));
  }
  if ((display & 0x1000) && !LayerDarkened(4)) CheckSprites(!FadeRuns(4));
  if (frame_ - lastSeenCheck_ < kSeenEvery) return;
  // While the picture fades it is on its way somewhere: nothing is at rest.
  // A darkening or brightening held at one level (a map dimmed behind a
  // window over it) is a picture at rest like any other; one whose level
  // or targets moved within a rest's frames is a fade under way. A layer
  // darkened to black shows none of what it holds.
  bool fading = RunningBankFadeSpeed() != 0 || RunningScreenFadeSpeed() != 0 || IsBrightnessFadeInRunning() ||
                IsBrightnessFadeOutRunning() || frame_ - brightnessMovedAt_ < kRestFrames;
  for (int layer = 0; layer < 5; ++layer) fading = fading || LayerDarkened(layer);
  if (fading) {
    unseen_.clear();
    return;
  }
  CheckSeen();
}

void ScreenChecker::CheckFades() {
  for (int k = 0; k < 3; ++k) {
    const int speed = kFades[k].speed();
    if (speed == fadeSpeed_[k]) continue;
    if (fadeSpeed_[k] > 0) {
      const int ran = frame_ - fadeStart_[k];
      const int frames = (kFades[k].full + fadeSpeed_[k] - 1) / fadeSpeed_[k];
      if (ran <= kFadeCutFrames && frames >= kFadeLongFrames) {
        Finding& finding =
            Find("F|" + screen_ + "|" + std::to_string(k) + "|" + std::to_string(fadeSpeed_[k]), kFadeCut,
                 std::string("a ") + kFades[k].name + " of speed " + std::to_string(fadeSpeed_[k]));
        ++finding.tiles;
        finding.text =
            "ended after " + std::to_string(ran) + " frame(s); its speed gives " + std::to_string(frames);
      }
    }
    fadeSpeed_[k] = speed;
    fadeStart_[k] = frame_;
  }
}

bool ScreenChecker::StillUnseen(const std::string& key) {
  auto [at, inserted] = unseen_.emplace(key, Unseen{frame_, 0, frame_});
  Unseen& unseen = at->second;
  ++unseen.samples;
  unseen.seenAt = frame_;
  return unseen.samples >= kRestLooks && frame_ - unseen.since >= kRestFrames &&
         findingOf_.count("U|" + screen_ + "|" + key) == 0;
}

// The source most of `pixels` show instead, or the windows that keep
// `source` out of them.
std::string ScreenChecker::CoveredBy(const std::vector<int>& pixels, uint8_t source) const {
  const PictureSources& picture = *picture_;
  std::map<std::string, int> causes;
  for (const int p : pixels) {
    const size_t at = static_cast<size_t>(p);
    const uint8_t bit = source == kSourceSprite ? 0x10 : static_cast<uint8_t>(1u << source);
    std::string cause;
    if (!(picture.allowed[at] & bit)) {
      cause = "outside the windows that let it through";
    } else if (picture.top[at] == kSourceSprite) {
      cause = "behind sprite " + std::to_string(picture.sprite[at]);
    } else if (picture.top[at] < 4) {
      cause = "behind BG" + std::to_string(picture.top[at]);
    } else {
      cause = "not drawn";
    }
    ++causes[cause];
  }
  std::string most = "not drawn";
  int count = 0;
  for (const auto& [cause, n] : causes) {
    if (n > count) {
      most = cause;
      count = n;
    }
  }
  return most + " (" + std::to_string(pixels.size()) + " pixels)";
}

void ScreenChecker::CheckSeen() {
  lastSeenCheck_ = frame_;
  PictureSources& picture = *picture_;
  // The reader takes each line's registers as the line was drawn, or plays
  // each line's events to learn them and puts the console back: their
  // writes are no screen's.
  ScreenChecker* const active = sActive;
  sActive = nullptr;
  ComposePictureSources(&picture, sDrawnLines);
  sActive = active;
  JudgeCuts();
  NoteElements();
  // The palette colours the shown pixels use.
  for (size_t p = 0; p < static_cast<size_t>(kPicturePixels); ++p) {
    for (const uint8_t source : {picture.top[p], picture.through[p]}) {
      if (source == kSourceSprite) colourUsed_[picture.spriteColour[p]] = frame_;
      if (source < 4) colourUsed_[picture.layerColour[source][p]] = frame_;
    }
  }
  for (auto& [key, unseen] : unseen_) unseen.seenAt = -1;
  // A layer opaque over most of the picture is a backdrop or a full
  // screen's picture: what lies behind it cannot show anywhere. A box, a
  // menu or a window over part of the picture covers what is under it on
  // purpose, and so does a sprite; the windows keep a layer out of a
  // viewport or hide it on purpose too: the checker cannot tell those from
  // faults and lets them be.
  bool fullLayer[4] = {};
  for (int layer = 0; layer < 4; ++layer) {
    int opaque = 0;
    for (const int32_t granule : picture.layerGranule[layer]) opaque += granule >= 0;
    fullLayer[layer] = 4 * opaque >= 3 * kPicturePixels;
  }
  const auto shows = [&](size_t p, uint8_t source) {
    return picture.top[p] == source || picture.through[p] == source;
  };
  const auto excused = [&](size_t p, uint8_t source) {
    const uint8_t bit = source == kSourceSprite ? 0x10 : static_cast<uint8_t>(1u << source);
    if (!(picture.allowed[p] & bit)) return true;
    return picture.top[p] >= 4 || !fullLayer[picture.top[p]] || picture.translucent[p];
  };
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  // Sprites: their pixels on the picture, and those that show; one under
  // another sprite is a part of a larger picture.
  int shownPixels[kPictureSprites] = {};
  for (int p = 0; p < kPicturePixels; ++p) {
    const int n = picture.sprite[static_cast<size_t>(p)];
    if (n >= 0 && shows(static_cast<size_t>(p), kSourceSprite)) ++shownPixels[n];
  }
  const bool spritesOn = Reg16(kRegDisplayControl) & kDisplaySprites;
  const auto spriteHidden = [&](int n) {
    for (const int p : SpritePicturePixels(n)) {
      const size_t at = static_cast<size_t>(p);
      if (picture.sprite[at] != n || shows(at, kSourceSprite) || excused(at, kSourceSprite)) return false;
    }
    return true;
  };
  for (int n = 0; spritesOn && n < kPictureSprites; ++n) {
    const PictureSprite& s = picture.sprites[n];
    if (!s.drawn) continue;
    const std::string key =
        "S|" + std::to_string(n) + "|" + Hex(oam[4 * n], 4) + Hex(oam[4 * n + 1], 4) + Hex(oam[4 * n + 2], 4);
    if (s.pixels > 0 && shownPixels[n] == 0) {
      if (!spriteHidden(n)) continue;
      if (StillUnseen(key)) {
        Finding& finding = Find("U|" + screen_ + "|" + key, kUnseen, SpriteName(oam + 4 * n));
        finding.text = CoveredBy(SpritePicturePixels(n), kSourceSprite);
      }
      continue;
    }
    // Wholly off the picture, edge to edge with a shown sprite of its bank
    // and shape: the rest of a bar or a column run off the picture.
    const bool off = s.x >= kScreenWidth || s.y >= kScreenHeight || s.x + s.width <= 0 || s.y + s.height <= 0;
    if (!off || !SpriteHasPixels(n)) continue;
    // An entry the sprite buffer hid (y 160, x 0, its tile kept) is no
    // piece of a picture, though it lies under the bottom-left corner.
    if (oam[4 * n] == kHiddenSpriteY && oam[4 * n + 1] == 0) continue;
    for (int m = 0; m < kPictureSprites; ++m) {
      const PictureSprite& t = picture.sprites[m];
      if (m == n || !t.drawn || shownPixels[m] == 0 || t.bank != s.bank) continue;
      const bool column =
          t.x == s.x && t.width == s.width && (t.y + t.height == s.y || s.y + s.height == t.y);
      const bool row = t.y == s.y && t.height == s.height && (t.x + t.width == s.x || s.x + s.width == t.x);
      if (!column && !row) continue;
      if (StillUnseen(key)) {
        Finding& finding = Find("U|" + screen_ + "|" + key, kUnseen, SpriteName(oam + 4 * n));
        finding.text = "off the picture, edge to edge with " + SpriteName(oam + 4 * m);
      }
      break;
    }
  }
  // Layers: the pixels of each load and of each map writer, and those
  // that show. A tile is the load's that wrote it last: one that loads a
  // picture again as an earlier screen's load left it draws it anew.
  const int writers = static_cast<int>(writers_.size());
  for (int layer = 0; layer < 4; ++layer) {
    if (!picture.layerDrawn[layer]) continue;
    // Per writer: its pixels, those shown and those kept out on purpose.
    std::vector<int> loads(3 * static_cast<size_t>(writers), 0);
    std::vector<int> maps(3 * static_cast<size_t>(writers), 0);
    const uint16_t control = Reg16(kRegBgControl + 2u * static_cast<uint32_t>(layer));
    const int screenBase = (control >> 8 & 0x1F) * 0x800;
    const bool buffered = BgMapBaseOffset(layer) == screenBase;
    const uint16_t* buffer = BgMapBuffer(layer);
    const auto mapWriterAt = [&](size_t p) {
      const int32_t cell = picture.layerCell[layer][p];
      if (!buffered || cell < screenBase || cell >= screenBase + kMapBufferBytes) return 0;
      const int index = (cell - screenBase) / 2;
      if (buffer[index] != *ConsoleAddress<const uint16_t>(kVramBase + static_cast<uint32_t>(cell))) return 0;
      return mapOwner_[static_cast<size_t>(1024 * layer + index)];
    };
    for (size_t p = 0; p < static_cast<size_t>(kPicturePixels); ++p) {
      const int32_t granule = picture.layerGranule[layer][p];
      if (granule < 0) continue;
      const bool shown = shows(p, static_cast<uint8_t>(layer));
      const bool spared = !shown && excused(p, static_cast<uint8_t>(layer));
      const size_t load = 3 * static_cast<size_t>(lastWriter_[static_cast<size_t>(granule)]);
      loads[load] += 1;
      loads[load + 1] += shown;
      loads[load + 2] += spared;
      const size_t map = 3 * static_cast<size_t>(mapWriterAt(p));
      maps[map] += 1;
      maps[map + 1] += shown;
      maps[map + 2] += spared;
    }
    for (int w = 1; w < writers; ++w) {
      // Only what the screen drew: a load or map written since it began.
      if (writerWrote_[static_cast<size_t>(w)] < screenBegan_) continue;
      for (const bool isMap : {false, true}) {
        const int* counts = (isMap ? maps : loads).data() + 3 * w;
        if (counts[0] == 0 || counts[1] != 0 || counts[2] != 0) continue;
        const std::string key =
            std::string(isMap ? "M|" : "L|") + std::to_string(layer) + "|" + std::to_string(w);
        if (!StillUnseen(key)) continue;
        std::vector<int> pixels;
        for (size_t p = 0; p < static_cast<size_t>(kPicturePixels); ++p) {
          const int32_t granule = picture.layerGranule[layer][p];
          if (granule >= 0 && (isMap ? mapWriterAt(p) : lastWriter_[static_cast<size_t>(granule)]) == w)
            pixels.push_back(static_cast<int>(p));
        }
        Finding& finding = Find("U|" + screen_ + "|" + key, kUnseen,
                                "BG" + std::to_string(layer) +
                                    (isMap ? "'s cells mapped by " : "'s pixels loaded by ") + WriterName(w));
        finding.text = CoveredBy(pixels, static_cast<uint8_t>(layer));
      }
    }
  }
  CheckOverlaps();
  // What shows again, or is gone, is no longer waited on.
  for (auto at = unseen_.begin(); at != unseen_.end();) {
    at = at->second.seenAt == frame_ ? std::next(at) : unseen_.erase(at);
  }
}

namespace {

// Loads and map writers that cover what lies under them on purpose, by
// words of their names: what is opened over a screen, or points at it.
struct CoverKind {
  const char* mentions;
  const char* reason;
};
constexpr CoverKind kCoverKinds[] = {
    {"help box", "the help box opens over the element it explains and closes again"},
    {"pointers.cpp", "the menu pointer and the clipped cursors point at an element, over its edge"},
    {"window_hand.cpp", "the hand points at the element it chooses"},
    {"sprite_boxes.cpp", "a menu or box of sprites is opened over the screen"},
    {"window_frame.cpp", "a window is opened over the screen, its frame over what lies under it"},
    {"LoadArenaWindowGraphics",
     "the arena's dialog window of sprites opens over its screen, its question written on it"},
};

}  // namespace

void ScreenChecker::NotePlaced(int buffer, intptr_t first, int count, int line) {
  const uint16_t* map = BgMapBuffer(buffer);
  for (intptr_t i = std::max<intptr_t>(first, 0); i < first + count && i < 1024; ++i) {
    const size_t at = static_cast<size_t>(1024 * buffer + i);
    linePlaced_[at] = map[i] ? line : -1;
    linePlacedEntry_[at] = map[i];
    linePut_[at] = linePuts_;
  }
}

bool ScreenChecker::Covers(int writer) {
  int8_t& covers = writerCovers_[static_cast<size_t>(writer)];
  if (covers < 0) {
    const std::string name = WriterName(writer);
    covers = 0;
    for (const CoverKind& kind : kCoverKinds)
      covers = covers || name.find(kind.mentions) != std::string::npos;
  }
  return covers != 0;
}

void ScreenChecker::CheckOverlaps() {
  const PictureSources& picture = *picture_;
  OverlapLayer layers[4];
  // A line's cells given another element while the same put of the line
  // shows elsewhere: a line put again in another place leaves its earlier
  // place to whatever is put there (a menu's tiles put back under it).
  struct Intruded {
    int layer, line, element, index;
    uint16_t entry;
    int put;
  };
  std::vector<Intruded> intruded;
  std::set<int> putShows;
  const auto& cellBox = OverlapCellBox;
  const auto windowLets = [&](int n, int x, int y) {
    for (int py = std::max(y, 0); py < std::min(y + 8, kScreenHeight); ++py)
      for (int px = std::max(x, 0); px < std::min(x + 8, kScreenWidth); ++px)
        if (picture.allowed[static_cast<size_t>(py * kScreenWidth + px)] >> n & 1) return true;
    return false;
  };
  for (int n = 0; n < 4; ++n) {
    OverlapLayer& layer = layers[n];
    if (!picture.layerDrawn[n]) continue;
    layer.text = picture.layers[n];
    if (layer.text.bpp8 || BgMapBaseOffset(n) != static_cast<int>(layer.text.screenBase)) continue;
    layer.on = true;
    const uint16_t* buffer = BgMapBuffer(n);
    const uint16_t* vram = ConsoleAddress<const uint16_t>(kVramBase + layer.text.screenBase);
    for (int i = 0; i < 1024; ++i) {
      layer.element[i] = -1;
      int x, y;
      const uint16_t entry = buffer[i];
      if (vram[i] != entry || !cellBox(layer.text, i, &x, &y)) continue;
      // A cell the windows keep its layer out of wholly is not shown there:
      // the screen hides it on purpose (list rows scrolled past a window).
      if (!windowLets(n, x, y)) continue;
      const uint32_t tileAt = layer.text.charBase + (entry & 0x3FFu) * 32u;
      if (tileAt + 32 > kBgVramSize) continue;
      const int granule = static_cast<int>(tileAt / kGranuleBytes);
      if (!GranuleHasPixels(granule)) continue;
      const size_t at = static_cast<size_t>(1024 * n + i);
      const int line = linePlaced_[at];
      if (line >= 0 && entry == linePlacedEntry_[at]) {
        layer.element[i] = line;
        putShows.insert(linePut_[at]);
        continue;
      }
      const int8_t loaded = writerClass_[static_cast<size_t>(owner_[static_cast<size_t>(granule)])];
      if (loaded == kGlyphWriter) layer.element[i] = kNumberElement;
      if (loaded == kIconWriter) layer.element[i] = owner_[static_cast<size_t>(granule)];
      // Another element in the cells the line was put in: a number, an
      // icon, or the entries of another map writer. Only where the line
      // has ink in the cell does it hide some of the line: a message
      // written with a gap for a number, or columns given past its words,
      // keeps the line clear of what stands there.
      if (line < 0) continue;
      const uint32_t lineTileAt = layer.text.charBase + (linePlacedEntry_[at] & 0x3FFu) * 32u;
      if (lineTileAt + 32 > kBgVramSize || !GranuleHasPixels(static_cast<int>(lineTileAt / kGranuleBytes)))
        continue;
      const int by =
          layer.element[i] >= 0 || layer.element[i] == kNumberElement ? layer.element[i] : mapOwner_[at];
      if (by != line && (by == kNumberElement || !Covers(by)))
        intruded.push_back({n, line, by, i, entry, linePut_[at]});
    }
  }
  // Rectangles of each overlap seen now, by its key; named only when found.
  struct Seen {
    int sprite;  // -1: an element in a line's cells
    int by;      // the sprite's load, or the line
    int layer;
    int element;
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    uint64_t cells = 0;  // the cells' places and entries, hashed (elements in a line's cells)
  };
  std::map<std::string, Seen> seen;
  const auto note = [&](const std::string& key, const Seen& what, int x0, int y0, int x1, int y1) {
    Seen& s = seen.emplace(key, what).first->second;
    s.x0 = std::min(s.x0, std::max(x0, 0));
    s.y0 = std::min(s.y0, std::max(y0, 0));
    s.x1 = std::max(s.x1, std::min(x1, kScreenWidth - 1));
    s.y1 = std::max(s.y1, std::min(y1, kScreenHeight - 1));
  };
  for (const Intruded& in : intruded) {
    if (!putShows.count(in.put)) continue;
    int x, y;
    cellBox(layers[in.layer].text, in.index, &x, &y);
    const std::string key =
        "V|" + std::to_string(in.layer) + "|" + std::to_string(in.line) + "|" + std::to_string(in.element);
    note(key, {-1, in.line, in.layer, in.element}, x, y, x + 7, y + 7);
    uint64_t& cells = seen.at(key).cells;
    cells = cells * 1000003u + (static_cast<uint64_t>(in.index) << 16 | in.entry);
  }
  // Sprites' boxes over the layers' elements.
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  // A help box opened over the screen covers what it explains; the screen
  // is judged with the box closed. The hand that points at the entry the
  // box explains is drawn only while the box is open: it is judged then.
  const bool shown = Reg16(kRegDisplayControl) & kDisplaySprites;
  const bool helpOpen = FindHelpBox() != nullptr;
  const bool spritesOn = shown && !helpOpen;
  for (int s = 0; spritesOn && s < kPictureSprites; ++s) {
    if (!picture.sprites[s].drawn || picture.sprites[s].window) continue;
    // A sprite scaled down through its affine group shows in part of its box.
    const PictureSprite sprite = ShownSpriteBox(s, picture.sprites[s]);
    const int x0 = std::max(sprite.x, 0), y0 = std::max(sprite.y, 0);
    const int x1 = std::min(sprite.x + sprite.width, kScreenWidth) - 1;
    const int y1 = std::min(sprite.y + sprite.height, kScreenHeight) - 1;
    if (x0 > x1 || y0 > y1) continue;
    const int tile = oam[4 * s + 2] & 0x3FF;
    const int loadedBy = owner_[static_cast<size_t>(kObjGranule + tile)];
    // A pointer is judged by its pixels (CheckSpriteWords).
    if (PointerOrMarker(s, loadedBy) || Covers(loadedBy)) continue;
    for (int n = 0; n < 4; ++n) {
      const OverlapLayer& layer = layers[n];
      // In front of the layer or behind it, the sprite's box on words is
      // two in one place, but for a backdrop a screen puts behind its rows.
      if (!layer.on || (sprite.priority > layer.text.priority && BackdropBehindWords(s, loadedBy))) continue;
      for (int i = 0; i < 1024; ++i) {
        const int element = layer.element[i];
        if (element == -1) continue;
        int x, y;
        cellBox(layer.text, i, &x, &y);
        // A box's edge a few pixels into a cell is no overlap: sprites are
        // drawn in whole boxes whose pictures keep clear of their edges,
        // and glyphs and icons of their cells' edges.
        if (std::min(x + 7, x1) - std::max(x, x0) < kOverlapMargin ||
            std::min(y + 7, y1) - std::max(y, y0) < kOverlapMargin)
          continue;
        // Behind the layer, a sprite the words' ground hides where they
        // stand (a panel in front of it) is no second picture there.
        if (sprite.priority > layer.text.priority &&
            SpriteHiddenIn(s, std::max(x, x0), std::max(y, y0), std::min(x + 7, x1), std::min(y + 7, y1)))
          continue;
        note("V|S" + std::to_string(tile) + "|" + std::to_string(loadedBy) + "|" + std::to_string(n) + "|" +
                 std::to_string(element),
             {s, loadedBy, n, element}, std::max(x, x0), std::max(y, y0), std::min(x + 7, x1),
             std::min(y + 7, y1));
      }
    }
  }
  const auto elementName = [&](int element) { return WordsName(element); };
  for (const auto& [key, s] : seen) {
    // Elements in a line's cells are at rest only while the cells hold the
    // same entries: a page sliding in over a line's cells puts the line's
    // own columns, shifted, into them frame by frame. A sprite is at rest
    // only while it covers the same place: sprites of one picture flying
    // across the words one after another (sparks) are none at rest.
    const std::string findingKey = "U|" + screen_ + "|" + key;
    if (findingOf_.count(findingKey) != 0) continue;
    const std::string place = s.sprite < 0 ? std::to_string(s.cells)
                                           : std::to_string(s.x0) + "," + std::to_string(s.y0) + "," +
                                                 std::to_string(s.x1) + "," + std::to_string(s.y1);
    if (!StillUnseen(key + "|" + place)) continue;
    const std::string layerName = "BG" + std::to_string(s.layer);
    const std::string element =
        s.sprite >= 0 ? SpriteName(oam + 4 * s.sprite) + " (its tiles by " + WriterName(s.by) + ")"
                      : elementName(s.element) + " on " + layerName;
    Finding& finding = Find(findingKey, kOverlap, element);
    finding.text = (s.sprite >= 0 ? "its box over " + elementName(s.element) + " on " + layerName
                                  : "in the cells of " + WriterName(s.by) + " placed there") +
                   " in (" + std::to_string(s.x0) + "," + std::to_string(s.y0) + ")-(" +
                   std::to_string(s.x1) + "," + std::to_string(s.y1) + ")";
  }
  if (shown) CheckSpriteWords(layers, helpOpen);
  if (shown) CheckFiguresPiled();
  // A help box opened over the screen covers what it explains.
  if (shown && !helpOpen) CheckFramesOnElements(layers);
}

void ScreenChecker::Outside(const std::string& key, const std::function<std::string()>& element,
                            const std::function<std::string()>& why) {
  const std::string findingKey = "I|" + screen_ + "|" + key;
  if (findingOf_.count(findingKey)) {
    ++findings_[findingOf_[findingKey]].tiles;
    return;
  }
  Finding& finding = Find(findingKey, kOutside, element());
  finding.tiles = 1;
  finding.text = why();
}

void ScreenChecker::NoteMapWrite(int writer, int buffer, int first, int end) {
  std::vector<MapSpan>& spans = mapSpans_[writer];
  if (spans.empty()) spans.resize(4);
  spans[static_cast<size_t>(buffer)].first = std::min(spans[static_cast<size_t>(buffer)].first, first);
  spans[static_cast<size_t>(buffer)].end = std::max(spans[static_cast<size_t>(buffer)].end, end);
  if (!checking_) return;
  // A writer that draws in one buffer and, besides, only in the edge row of
  // the buffer next to it: a row of its own layer numbered -1 or 32.
  for (int b = 0; b < 4; ++b) {
    const MapSpan& span = spans[static_cast<size_t>(b)];
    if (span.first >= span.end) continue;
    const bool lastRow = span.first >= kMapBufferBytes - kMapRowBytes && b + 1 < 4;
    const bool firstRow = span.end <= kMapRowBytes && b > 0;
    const int next = lastRow ? b + 1 : b - 1;
    if (!lastRow && !firstRow) continue;
    const MapSpan& own = spans[static_cast<size_t>(next)];
    // Its own drawing reaches beyond that buffer's row next to the edge.
    const bool draws = lastRow ? own.end > kMapRowBytes : own.first < kMapBufferBytes - kMapRowBytes;
    if (own.first >= own.end || !draws) continue;
    Outside(
        "E|" + std::to_string(writer) + "|" + std::to_string(b),
        [&] { return "BG" + std::to_string(b) + "'s map by " + WriterName(writer); },
        [&] {
          return std::string("entries ") + std::to_string(span.first / 2) + ".." +
                 std::to_string(span.end / 2 - 1) + " of BG" + std::to_string(b) + "'s " +
                 (lastRow ? "last" : "first") + " row, by a writer that draws in BG" + std::to_string(next) +
                 "'s buffer: its row " + (lastRow ? "-1" : "32");
        });
  }
}

void ScreenChecker::NoteFontColumns(uintptr_t keep) {
  // Looked at on every write, so that a font reset between two screens is
  // seen before the next screen's lines take the columns again.
  const GlyphFont* font = CurrentFont();
  const uintptr_t base = font->vramBase;
  int& handedOut = fontColumns_[base];
  if (font->nextFreeColumn < handedOut) {
    for (auto at = lineColumns_.begin(); at != lineColumns_.end();)
      at = (at->first >> 16) == base && at->first != keep ? lineColumns_.erase(at) : std::next(at);
    for (auto at = lineReach_.begin(); at != lineReach_.end();)
      at = (at->first >> 16) == base && at->first != keep ? lineReach_.erase(at) : std::next(at);
  }
  handedOut = font->nextFreeColumn;
}

void ScreenChecker::NoteLinePut(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  // A line put on a map: two rows of entries, `count` columns from the
  // half it shows. A double-buffered line shows its second half from
  // past its first: the columns it reaches are its own.
  const GlyphFont* font = CurrentFont();
  const uintptr_t base = writer.instance >> 16;
  const int first = static_cast<int>(writer.instance & 0xFFFF);
  const int count = static_cast<int>(bytes / 2) - 32;
  if (base != font->vramBase || count <= 0 || destination % 2) return;
  const uint16_t last = reinterpret_cast<const uint16_t*>(destination)[count - 1];
  const int column = static_cast<uint16_t>(last - font->tileBase) / 2;
  if (column < first || column >= font->nextFreeColumn) return;
  int& reach = lineReach_[writer.instance];
  reach = std::max({reach, first + 1, column + 1});
  for (auto at = lineColumns_.begin(); at != lineColumns_.end();) {
    const int other = static_cast<int>(at->first & 0xFFFF);
    at = (at->first >> 16) == base && other > first && other < reach ? lineColumns_.erase(at) : std::next(at);
  }
}

void ScreenChecker::NoteGlyph(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  const GlyphFont* font = CurrentFont();
  const uintptr_t base = writer.instance >> 16;
  const int first = static_cast<int>(writer.instance & 0xFFFF);
  if (font->tileAddress != TextLineTileAddress || base != font->vramBase) return;
  NoteFontColumns(writer.instance);
  lineColumns_[writer.instance] = frame_;
  // A write from the line's first column over its columns (its set-up's
  // clear, or a glyph at its start) owns them: a line seen there before is
  // gone. (A line only one or two columns wide may be dropped with them; a
  // glyph over it is then missed, never found wrongly.)
  if (destination == base + static_cast<uintptr_t>(first) * kBgColumnBytes && bytes >= 2 * kBgColumnBytes) {
    const int last = first + static_cast<int>(bytes / kBgColumnBytes);
    for (auto at = lineColumns_.begin(); at != lineColumns_.end();) {
      const int other = static_cast<int>(at->first & 0xFFFF);
      at =
          (at->first >> 16) == base && other > first && other < last ? lineColumns_.erase(at) : std::next(at);
    }
  }
  // A glyph: three background columns from the column under the cursor.
  if (!checking_ || bytes != 3 * kBgColumnBytes) return;
  if (destination < base + static_cast<uintptr_t>(first) * kBgColumnBytes) return;
  const int column = static_cast<int>((destination - base) / kBgColumnBytes);
  // The line's columns end where the font's next line begins, or where the
  // font's columns handed out end.
  int end = font->nextFreeColumn;
  const auto reach = lineReach_.find(writer.instance);
  const int own = reach == lineReach_.end() ? first + 1 : reach->second;
  for (const auto& [instance, seen] : lineColumns_) {
    const int other = static_cast<int>(instance & 0xFFFF);
    if ((instance >> 16) == base && other >= own && other < end) end = other;
  }
  if (column + 3 <= end) return;
  const int granule = static_cast<int>((base - kVramBase) / kGranuleBytes);
  const int per = kBgColumnBytes / kGranuleBytes;
  GlyphPast past{Intern(writer),
                 granule + per * std::max(column, end),
                 granule + per * (column + 3),
                 "a glyph drawn at column " + std::to_string(column) +
                     " puts pixels past the line's columns " + std::to_string(first) + ".." +
                     std::to_string(end - 1),
                 {},
                 writer.instance,
                 granule};
  // The glyph is told before its pixels land: where another writer changed
  // these granules earlier in the frame, keep them as they stand now.
  bool another = false;
  for (int g = past.first; g < past.end && g < kGranules; ++g) {
    const int pending = pending_[static_cast<size_t>(g)];
    another = another || (pending >= 0 && pending != past.writer);
  }
  if (another) {
    const int last = std::min(past.end, kGranules);
    past.before.assign(Vram() + past.first * kGranuleBytes, Vram() + last * kGranuleBytes);
  }
  glyphsPast_.push_back(std::move(past));
}

void ScreenChecker::CheckLayer(int layer, bool blackCheck) {
  const TextLayer text = ReadTextLayer(layer);
  const uint32_t charBase = text.charBase;
  const bool bpp8 = text.bpp8;
  const uint32_t screenBase = text.screenBase;
  const int widthCells = text.size & 1 ? 64 : 32;
  const int heightCells = text.size & 2 ? 64 : 32;
  const int scrollX = text.scrollX, scrollY = text.scrollY;
  // The map buffer uploaded to the layer's first screen block, if any.
  const bool buffered = BgMapBaseOffset(layer) == static_cast<int>(screenBase);
  const uint16_t* buffer = BgMapBuffer(layer);
  const int* bufferOwners = mapOwner_.data() + 1024 * layer;
  std::vector<int>& owners = layerOwners_;  // each shown cell's map writer, -1 unknown; blank cells -2
  owners.clear();
  mapReplaced_.clear();
  for (int cy = scrollY / 8; cy <= (scrollY + 159) / 8; ++cy) {
    for (int cx = scrollX / 8; cx <= (scrollX + 239) / 8; ++cx) {
      const int mx = cx % widthCells;
      const int my = cy % heightCells;
      const uint32_t offset = TextLayerCell(text, mx, my);
      if (offset + 2 > kBgVramSize) continue;
      const uint16_t entry = *ConsoleAddress<const uint16_t>(kVramBase + offset);
      const uint32_t tileAt = charBase + (entry & 0x3FFu) * (bpp8 ? 64u : 32u);
      if (tileAt + (bpp8 ? 64u : 32u) > kBgVramSize) continue;
      const int granule = static_cast<int>(tileAt / kGranuleBytes);
      const uint16_t* at = ConsoleAddress<const uint16_t>(kVramBase + offset);
      // Not blank: a tile with pixels. A layer cleared to a blank tile is
      // no picture, whatever tile number the clear uses.
      const bool pixels = GranuleHasPixels(granule) || (bpp8 && GranuleHasPixels(granule + 1));
      const int index = (my % 32) * 32 + mx % 32;
      const int mapOwner =
          buffered && offset < screenBase + 0x800u && buffer[index] == entry ? bufferOwners[index] : -1;
      owners.push_back(pixels ? mapOwner : -2);
      // A shown cell with pixels given another entry with pixels by another
      // known map writer: a candidate for a map over a picture's map.
      CellSeen& seen = cells_[layer][offset / 2];
      const bool same = seen.generation == layerGeneration_[layer] && seen.entry == entry;
      if (seen.generation == layerGeneration_[layer] && !same && seen.pixels && pixels && seen.mapOwner > 0 &&
          mapOwner > 0 && seen.mapOwner != mapOwner) {
        mapReplaced_.push_back({offset, seen.mapOwner, mapOwner});
      }
      const int keptOwner = same ? seen.mapOwner : -1;
      const bool blackBank = !bpp8 && BankIsBlack(false, entry >> 12);
      for (int part = 0; part < (bpp8 ? 2 : 1); ++part)
        ShownCell(layer, offset, entry, part, granule + part, blackBank);
      seen.pixels = pixels;
      // A buffer not uploaded yet tells nothing of the entry shown.
      seen.mapOwner = mapOwner == -1 ? keptOwner : mapOwner;
      if (blackCheck && blackBank && GranuleHasPixels(granule) && !BankFades(false, entry >> 12)) {
        Black(entry >> 12, false, granule, CellName, at);
      }
    }
  }
  if (!mapReplaced_.empty()) CheckMaps(layer, owners);
}

void ScreenChecker::CheckMaps(int layer, const std::vector<int>& owners) {
  // Only while the replaced map still fills at least half the layer's
  // shown cells with pixels: a backdrop's map, not a window's.
  for (const MapReplaced& replaced : mapReplaced_) {
    const auto filled = std::count(owners.begin(), owners.end(), replaced.previous);
    if (2 * filled < static_cast<long>(owners.size())) continue;
    const std::string element = CellName(ConsoleAddress<const uint16_t>(kVramBase + replaced.offset));
    const std::string findingKey = "M|" + screen_ + "|" + std::to_string(layer) + "|" +
                                   std::to_string(replaced.previous) + "|" + std::to_string(replaced.next);
    Finding& finding = Find(findingKey, kMapOverwritten, element);
    finding.previous = replaced.previous;
    finding.next = replaced.next;
    finding.firstTile = finding.lastTile = kVramBase + replaced.offset;
    ++finding.tiles;
  }
}

void ScreenChecker::CheckSprites(bool blackCheck) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n];
    const uint16_t a1 = oam[4 * n + 1];
    const uint16_t a2 = oam[4 * n + 2];
    const bool affine = a0 & 0x100;
    if (!affine && (a0 & 0x200)) continue;  // hidden
    if ((a0 >> 10 & 3) == 2) continue;      // a window shape; the fourth mode draws as a regular one
    const int shape = a0 >> 14 & 3;
    if (shape == 3) continue;
    const int sizeCode = a1 >> 14 & 3;
    const int w = kSizes[shape][sizeCode][0];
    const int h = kSizes[shape][sizeCode][1];
    const bool bpp8 = a0 & 0x2000;
    int x = a1 & 0x1FF;
    int y = a0 & 0xFF;
    if (x >= 240) x -= 512;
    if (y >= 160) y -= 256;
    const int box = affine && (a0 & 0x200) ? 2 : 1;
    if (x + w * box <= 0 || x >= 240 || y + h * box <= 0 || y >= 160) continue;
    const bool hflip = !affine && (a1 & 0x1000);
    const bool vflip = !affine && (a1 & 0x2000);
    const int base = a2 & 0x3FF;
    const int bank = a2 >> 12;
    const uint64_t key = uint64_t{1} << 62 | static_cast<uint64_t>(a0 & 0xE000) << 40 |
                         static_cast<uint64_t>(sizeCode) << 52 |
                         static_cast<uint64_t>(bpp8 ? 0 : bank) << 48 | static_cast<uint64_t>(base) << 24;
    const int step = bpp8 ? 2 : 1;
    for (int ty = 0; ty < h / 8; ++ty) {
      for (int tx = 0; tx < w / 8; ++tx) {
        const int sx = x + box * 8 * (hflip ? w / 8 - 1 - tx : tx);
        const int sy = y + box * 8 * (vflip ? h / 8 - 1 - ty : ty);
        if (!affine && (sx + 8 <= 0 || sx >= 240 || sy + 8 <= 0 || sy >= 160)) continue;
        const int tile = oneDimensional ? base + (ty * (w / 8) + tx) * step : base + ty * 32 + tx * step;
        const int granule = kObjGranule + (tile & 0x3FF);
        for (int part = 0; part < step && granule + part < kGranules; ++part) {
          Shown(key | static_cast<uint64_t>(ty * 8 + tx) << 12, granule + part, SpriteName, oam + 4 * n);
        }
        if (blackCheck && !bpp8 && GranuleHasPixels(granule) && BankIsBlack(true, bank) &&
            !BankFades(true, bank)) {
          Black(bank, true, granule, SpriteName, oam + 4 * n);
        }
      }
    }
  }
}

bool ScreenChecker::OfOnePicture(int granule, int previous, int writer) const {
  const Sharers& sharers = sharers_[static_cast<size_t>(granule)];
  return std::find(sharers.begin(), sharers.end(), previous) != sharers.end() &&
         std::find(sharers.begin(), sharers.end(), writer) != sharers.end();
}

bool ScreenChecker::BankFades(bool sprite, int bank) const {
  const int index = bank + (sprite ? 16 : 0);
  if (BankFadeStepsBank(sprite, bank)) return true;
  return frame_ - bankMoved_[index][1] <= kBankStillFrames || bankFadedOut_[index];
}

bool ScreenChecker::IsShared(int granule) const {
  const uint32_t address = kVramBase + static_cast<uint32_t>(granule) * kGranuleBytes;
  for (const SharedTiles& shared : shared_) {
    if (screen_ == shared.screen && address >= shared.first && address < shared.end) return true;
  }
  return false;
}

ScreenChecker::Finding& ScreenChecker::Find(const std::string& key, Kind kind, const std::string& element) {
  const auto found = findingOf_.find(key);
  if (found != findingOf_.end()) return findings_[found->second];
  findingOf_.emplace(key, findings_.size());
  findingKeys_.push_back(key);
  findings_.push_back({kind, screen_, state_, frame_, element, 0, 0, 0, 0, 0, {}});
  WriteFindingPicture(findings_.size() - 1);
  return findings_.back();
}

void ScreenChecker::Shown(uint64_t elementKey, int granule, ElementName name, const uint16_t* at) {
  if (!GranuleHasPixels(granule)) return;
  const int writer = owner_[granule];
  const uint64_t key = elementKey | static_cast<uint64_t>(granule & 0xFFF);
  const auto [seen, inserted] = shown_.emplace(key, writer);
  if (inserted || seen->second == writer) return;
  const int previous = seen->second;
  seen->second = writer;
  if (OfOnePicture(granule, previous, writer)) return;
  Overwritten(previous, writer, granule, name, at);
}

void ScreenChecker::ShownCell(int layer, uint32_t offset, uint16_t entry, int part, int granule,
                              bool blackBank) {
  // A cell given another entry shows another element: what it showed is
  // forgotten, and so is all a hidden or darkened layer showed.
  CellSeen& seen = cells_[layer][offset / 2];
  if (seen.generation != layerGeneration_[layer] || seen.entry != entry) {
    seen = CellSeen{layerGeneration_[layer], entry, false, {-1, -1}, -1};
  }
  // Pixels drawn from a bank whose colours are all black show nothing of
  // their picture: forgotten, as on a hidden layer.
  if (blackBank) seen.writer[part] = -1;
  if (blackBank || !GranuleHasPixels(granule)) return;
  const int writer = owner_[granule];
  const int previous = seen.writer[part];
  seen.writer[part] = writer;
  if (previous < 0 || previous == writer || OfOnePicture(granule, previous, writer)) return;
  Overwritten(previous, writer, granule, CellName, ConsoleAddress<const uint16_t>(kVramBase + offset));
}

void ScreenChecker::Overwritten(int previous, int writer, int granule, ElementName name, const uint16_t* at) {
  if (previous == 0 || writer == 0 || IsShared(granule)) return;
  const std::string element = name(at);
  const std::string layer = element.substr(0, element.find(' '));
  const std::string findingKey =
      "O|" + screen_ + "|" + layer + "|" + std::to_string(previous) + "|" + std::to_string(writer);
  Finding& finding = Find(findingKey, kOverwritten, element);
  finding.previous = previous;
  finding.next = writer;
  std::vector<int>& tiles = tilesOf_[findingKey];
  if (std::find(tiles.begin(), tiles.end(), granule) == tiles.end()) tiles.push_back(granule);
  const auto [low, high] = std::minmax_element(tiles.begin(), tiles.end());
  finding.firstTile = kVramBase + static_cast<uint32_t>(*low) * kGranuleBytes;
  finding.lastTile = kVramBase + static_cast<uint32_t>(*high) * kGranuleBytes;
  finding.tiles = static_cast<int>(tiles.size());
}

void ScreenChecker::Black(int bank, bool sprite, int granule, ElementName name, const uint16_t* at) {
  if (IsShared(granule)) return;
  const std::string element = name(at);
  const std::string findingKey =
      "B|" + screen_ + "|" + element.substr(0, element.find(' ')) + "|" + std::to_string(bank);
  Finding& finding = Find(findingKey, kBlack, element);
  finding.firstTile = finding.lastTile = static_cast<uint32_t>(bank) + (sprite ? 16 : 0);
  ++finding.tiles;
}

ScreenSpace ScreenChecker::TakeSpace() {
  ScreenSpace space{};
  space.font = CurrentFont();
  space.fontColumns = CurrentFont()->nextFreeColumn;
  space.defaultFontColumns = gDefaultFont.nextFreeColumn;
  space.freeProcs = ProcFreeCount();
  for (const SpriteAnimHandle& handle : gSpriteAnimPool) space.spriteAnims += handle.file != nullptr;
  return space;
}

void ScreenChecker::CheckSpace(const ScreenSpace& before, const std::string& trip) {
  const ScreenSpace now = TakeSpace();
  std::string changed;
  // Taking more than before is the fault; giving back more is not.
  const auto compare = [&](const char* what, int was, int is) {
    if (is > was)
      changed += std::string(changed.empty() ? "" : ", ") + what + " " + std::to_string(was) + " -> " +
                 std::to_string(is);
  };
  if (before.font == now.font) compare("font columns", before.fontColumns, now.fontColumns);
  compare("default font columns", before.defaultFontColumns, now.defaultFontColumns);
  compare("processes in use", kMaxProcs - before.freeProcs, kMaxProcs - now.freeProcs);
  compare("sprite animations", before.spriteAnims, now.spriteAnims);
  if (changed.empty()) return;
  Finding& finding = Find("S|" + screen_ + "|" + trip + "|" + std::to_string(findings_.size()), kSpace, trip);
  finding.text = changed;
}

int ScreenChecker::Count(Kind kind) const {
  return static_cast<int>(
      std::count_if(findings_.begin(), findings_.end(), [kind](const Finding& f) { return f.kind == kind; }));
}

namespace {

// One addr2line for the whole run, asked an address at a time (it answers
// each before it reads the next): loading a test binary's line tables costs
// far more than a lookup, and a run names a dozen routines or more.
class RoutineNamer {
 public:
  static RoutineNamer& Of(const std::string& binary) {
    static std::map<std::string, RoutineNamer> sNamers;
    return sNamers.try_emplace(binary, binary).first->second;
  }

  explicit RoutineNamer(const std::string& binary) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    std::string args[] = {"addr2line", "-f", "-C", "-s", "-e", binary};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    if (posix_spawnp(&child_, "addr2line", &actions, nullptr, argv, environ) == 0) {
      socket_ = ends[0];
    } else {
      child_ = -1;
      close(ends[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
  }
  RoutineNamer(const RoutineNamer&) = delete;
  RoutineNamer& operator=(const RoutineNamer&) = delete;
  ~RoutineNamer() {
    if (socket_ >= 0) close(socket_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }

  // The routine's name and its file and line; false where none answers.
  bool Ask(uintptr_t offset, std::string (&lines)[2]) {
    if (socket_ < 0) return false;
    char question[32];
    const int size =
        std::snprintf(question, sizeof question, "0x%llx\n", static_cast<unsigned long long>(offset));
    // A namer that has gone answers nothing, and raises no signal.
    if (send(socket_, question, static_cast<size_t>(size), MSG_NOSIGNAL) != size) return Stop();
    for (std::string& line : lines) {
      line.clear();
      for (;;) {
        if (kept_.empty()) {
          char chunk[512];
          const ssize_t got = read(socket_, chunk, sizeof chunk);
          if (got <= 0) return Stop();
          kept_.assign(chunk, static_cast<size_t>(got));
        }
        const size_t end = kept_.find('\n');
        line += kept_.substr(0, end);
        kept_.erase(0, end == std::string::npos ? kept_.size() : end + 1);
        if (end != std::string::npos) break;
      }
    }
    return true;
  }

 private:
  bool Stop() {
    close(socket_);
    socket_ = -1;
    return false;
  }

  pid_t child_ = -1;
  int socket_ = -1;
  std::string kept_;
};

}  // namespace

std::string ScreenChecker::WriterName(int id) const {
  const auto& [kind, instance] = writers_[static_cast<size_t>(id)];
  if (kind == "text line") {
    return "text line (font " + Hex(static_cast<uint32_t>(instance >> 16)) + " column " +
           std::to_string(instance & 0xFFFF) + ")";
  }
  if (!IsCodeKind(kind)) return instance ? kind + " " + Hex(static_cast<uint32_t>(instance), 1) : kind;
  // A code address names one routine for the whole run: asked once.
  static std::map<uintptr_t, std::string> sRoutines;
  const auto known = sRoutines.find(instance);
  if (known != sRoutines.end()) return kind + " from " + known->second;
  // The routine the load was called from, by the binary's line tables.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(instance), &info) || !info.dli_fname) return kind + " from code";
  // A position-independent binary's line tables count from its load address.
  const bool fixed = static_cast<const Elf64_Ehdr*>(info.dli_fbase)->e_type == ET_EXEC;
  const uintptr_t offset = instance - 1 - (fixed ? 0 : reinterpret_cast<uintptr_t>(info.dli_fbase));
  std::string routine;
  std::string answer[2];
  if (RoutineNamer::Of(info.dli_fname).Ask(offset, answer)) {
    for (int n = 0; n < 2; ++n) {
      std::string text = answer[n];
      const std::string anonymous = "(anonymous namespace)::";
      if (text.rfind(anonymous, 0) == 0) text.erase(0, anonymous.size());
      const size_t paren = text.find('(');
      if (n == 0) routine = paren == std::string::npos ? text : text.substr(0, paren);
      if (n == 1) routine += " at " + text;
    }
  }
  // A routine that ends in the load's call returns straight to the process
  // runner, which is all the code address tells.
  if (routine.find("proc.cpp") != std::string::npos) routine += " (a process routine's last call)";
  if (routine.empty()) routine = "code";
  sRoutines.emplace(instance, routine);
  return kind + " from " + routine;
}

std::string ScreenChecker::Report() const {
  std::string out;
  std::map<int, std::string> names;
  const auto name = [&](int id) -> const std::string& {
    auto found = names.find(id);
    if (found == names.end()) found = names.emplace(id, WriterName(id)).first;
    return found->second;
  };
  for (const Finding& f : findings_) {
    std::string line = f.screen + " [" + f.state + "] frame " + std::to_string(f.frame) + ": ";
    switch (f.kind) {
      case kOverwritten:
        line += "overwritten while shown: " + f.element + "; " + std::to_string(f.tiles) + " tile(s) " +
                Hex(f.firstTile) + ".." + Hex(f.lastTile) + " showed " + name(f.previous) + ", now " +
                name(f.next);
        break;
      case kBlack:
        line += "drawn in black: " + f.element + "; " + (f.firstTile >= 16 ? "sprite" : "background") +
                " palette bank " + std::to_string(f.firstTile % 16) + " all black (" +
                std::to_string(f.tiles) + " tile draws)";
        break;
      case kSpace: line += "space not given back after " + f.element + ": " + f.text; break;
      case kMapOverwritten:
        line += "map of " + name(f.next) + " over map of " + name(f.previous) + ": " + f.element + "; " +
                std::to_string(f.tiles) + " cell(s) while the first map fills the layer";
        break;
      case kUnseen: line += "not seen: " + f.element + "; " + f.text; break;
      case kUnseenColours: line += "colours no one sees: " + f.element + "; " + f.text; break;
      case kFadeCut: line += "fade cut short: " + f.element + " " + f.text; break;
      case kOverlap: line += "two in one place: " + f.element + "; " + f.text; break;
      case kPointerOnWords: line += "pointer on its words: " + f.element + "; " + f.text; break;
      case kOutside:
        line +=
            "written outside: " + f.element + "; " + f.text + " (" + std::to_string(f.tiles) + " time(s))";
        break;
      case kMisread: line += "text misread: " + f.element + "; " + f.text; break;
      case kNeverShown: line += "never shown: " + f.element + "; " + f.text; break;
      case kIconBlank: line += "icon shown blank: " + f.element + "; " + f.text; break;
    }
    out += line + "\n";
  }
  return out;
}
