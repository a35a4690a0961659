#include "tests/harness/screen_checker.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

ScreenChecker* sActive = nullptr;
PortHostHooks sHostBefore;  // while a checker follows the presented frames

bool CheckAndPresent(const uint32_t* pixels, int width, int height) {
  if (sActive) sActive->AfterFrame();
  return sHostBefore.pumpEventsAndPresent ? sHostBefore.pumpEventsAndPresent(pixels, width, height) : true;
}

constexpr int kGranuleBytes = 32;
constexpr int kObjGranule = static_cast<int>(kBgVramSize / kGranuleBytes);
// A bank whose colours moved twice within this many frames is being faded
// by hand, one step at a time.
constexpr int kBankStillFrames = 8;

// Loads whose instance is the code address of the caller.
bool IsCodeKind(const std::string& kind) {
  static const std::set<std::string> kCode = {
      "decompress", "copy", "fill", "tile rows", "bitmap tiles", "block copy", "queued copy", "DMA", "map"};
  return kCode.count(kind) != 0;
}

const uint8_t* Vram() { return ConsoleAddress<const uint8_t>(kVramBase); }

bool GranuleHasPixels(int granule) {
  const uint8_t* at = Vram() + granule * kGranuleBytes;
  for (int i = 0; i < kGranuleBytes; ++i) {
    if (at[i]) return true;
  }
  return false;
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

}  // namespace

ScreenChecker* ActiveScreenChecker() { return sActive; }

ScreenChecker::ScreenChecker() {
  for (std::vector<CellSeen>& cells : cells_)
    cells.assign(kBgVramSize / 2, CellSeen{0, 0, false, {-1, -1}, -1});
  writers_.push_back({"earlier contents", 0});
  std::memcpy(shadow_.data(), Vram(), shadow_.size());
  for (int n = 0; n < 4; ++n) std::memcpy(mapShadow_.data() + 1024 * n, BgMapBuffer(n), 2048);
  std::memcpy(paletteShadow_.data(), ConsoleAddress<const uint16_t>(kPaletteBase), 1024);
  for (auto& moved : bankMoved_) moved[0] = moved[1] = -2 * kBankStillFrames;
  for (int& rising : risingFrom_) rising = -1;
  sActive = this;
  gVideoWriteObserver = Observe;
}

ScreenChecker::~ScreenChecker() {
  if (followsPresented_) SetPortHostHooks(sHostBefore);
  gVideoWriteObserver = nullptr;
  gVideoWriter = {nullptr, 0};
  sActive = nullptr;
}

void ScreenChecker::Observe(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  if (!sActive) return;
  ScreenChecker& self = *sActive;
  if (bytes == 0) return;
  for (int n = 0; n < 4; ++n) {
    const auto begin = reinterpret_cast<uintptr_t>(BgMapBuffer(n));
    if (destination + bytes <= begin || destination >= begin + 2048) continue;
    const int id = self.Intern(writer);
    const uintptr_t first = (std::max(destination, begin) - begin) / 2;
    const uintptr_t end = (std::min<uintptr_t>(destination + bytes, begin + 2048) - begin + 1) / 2;
    for (uintptr_t i = first; i < end; ++i) {
      const int at = 1024 * n + static_cast<int>(i);
      if (self.mapPending_[at] < 0) self.mapDirty_.push_back(at);
      self.mapPending_[at] = id;
    }
  }
  if (destination + bytes <= kVramBase || destination >= kVramBase + kVramSize) return;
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
  if (found != writerIds_.end()) return found->second;
  const int id = static_cast<int>(writers_.size());
  writers_.push_back(key);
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
  checking_ = true;
}

void ScreenChecker::SettleWrites() {
  // A write that left a tile as it was (the same picture loaded again) does
  // not change its owner.
  for (const int g : dirty_) {
    uint8_t* saved = shadow_.data() + g * kGranuleBytes;
    const uint8_t* now = Vram() + g * kGranuleBytes;
    if (std::memcmp(saved, now, kGranuleBytes) != 0) {
      owner_[g] = pending_[g];
      std::memcpy(saved, now, kGranuleBytes);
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
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kPaletteBase);
  if (std::memcmp(paletteShadow_.data(), colors, 1024) == 0) return;
  const auto black = [](const uint16_t* bank) {
    for (int c = 1; c < 16; ++c) {
      if (bank[c] & 0x7FFF) return false;
    }
    return true;
  };
  for (int bank = 0; bank < 32; ++bank) {
    uint16_t* saved = paletteShadow_.data() + 16 * bank;
    if (std::memcmp(saved, colors + 16 * bank, 32) == 0) continue;
    const bool wasBlack = black(saved);
    std::memcpy(saved, colors + 16 * bank, 32);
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
  SettleWrites();
  SettleMaps();
  ++frame_;
  SettlePalette();
  if (!checking_) return;
  const uint16_t display = Reg16(kRegDisplayControl);
  // A black screen ends what every element showed: what comes after it is
  // a new picture. Looked for on every frame, sampled or not.
  if (ScreenIsBlack(display)) {
    shown_.clear();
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
}

void ScreenChecker::CheckLayer(int layer, bool blackCheck) {
  const uint16_t control = Reg16(kRegBgControl + 2u * static_cast<uint32_t>(layer));
  const uint32_t charBase = (control >> 2 & 3) * 0x4000u;
  const bool bpp8 = control & 0x80;
  const uint32_t screenBase = (control >> 8 & 0x1F) * 0x800u;
  const int size = control >> 14 & 3;
  const int widthCells = size & 1 ? 64 : 32;
  const int heightCells = size & 2 ? 64 : 32;
  const int scrollX = Reg16(kRegBgOffset + 4u * static_cast<uint32_t>(layer)) & 0x1FF;
  const int scrollY = Reg16(kRegBgOffset + 4u * static_cast<uint32_t>(layer) + 2) & 0x1FF;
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
      uint32_t block = 0;
      if (mx >= 32) block += 1;
      if (my >= 32) block += size == 3 ? 2 : 1;
      const uint32_t offset =
          screenBase + block * 0x800u + 2u * static_cast<uint32_t>((my % 32) * 32 + mx % 32);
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
      const int mapOwner = buffered && block == 0 && buffer[index] == entry ? bufferOwners[index] : -1;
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
    if ((a0 >> 10 & 3) >= 2) continue;      // window shape or not shown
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
  if (previous < 0 || previous == writer) return;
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

std::string ScreenChecker::WriterName(int id) const {
  const auto& [kind, instance] = writers_[static_cast<size_t>(id)];
  if (kind == "text line") {
    return "text line (font " + Hex(static_cast<uint32_t>(instance >> 16)) + " column " +
           std::to_string(instance & 0xFFFF) + ")";
  }
  if (!IsCodeKind(kind)) return instance ? kind + " " + Hex(static_cast<uint32_t>(instance), 1) : kind;
  // The routine the load was called from, by the binary's line tables.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(instance), &info) || !info.dli_fname) return kind + " from code";
  // A position-independent binary's line tables count from its load address.
  const bool fixed = static_cast<const Elf64_Ehdr*>(info.dli_fbase)->e_type == ET_EXEC;
  const uintptr_t offset = instance - 1 - (fixed ? 0 : reinterpret_cast<uintptr_t>(info.dli_fbase));
  const std::string command = "addr2line -f -C -s -e '" + std::string(info.dli_fname) + "' 0x" +
                              Hex(static_cast<uint32_t>(offset), 1);
  std::string routine;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    for (int n = 0; n < 2 && std::fgets(line, sizeof line, pipe); ++n) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      const std::string anonymous = "(anonymous namespace)::";
      if (text.rfind(anonymous, 0) == 0) text.erase(0, anonymous.size());
      const size_t paren = text.find('(');
      if (n == 0) routine = paren == std::string::npos ? text : text.substr(0, paren);
      if (n == 1) routine += " at " + text;
    }
    pclose(pipe);
  }
  // A routine that ends in the load's call returns straight to the process
  // runner, which is all the code address tells.
  if (routine.find("proc.cpp") != std::string::npos) routine += " (a process routine's last call)";
  return kind + " from " + (routine.empty() ? "code" : routine);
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
    }
    out += line + "\n";
  }
  return out;
}
