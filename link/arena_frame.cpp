/*
 * Puts the arena's shared look on screen: background layout, blend weights, title picture, palette
 * cycles, window sprite and dialog words. Graphics go from ROM to video memory once, and a small
 * proc then queues the title sprite every frame until it is ended. The palette steps write into
 * gPaletteBuffer from the play clock and hold back while IsArenaFadeBusy, so they don't put
 * colours back in mid-fade. ROM data is looked up before use, and a step whose data is absent is
 * skipped.
 */
#include "link/arena_frame.h"

#include <algorithm>
#include <cstring>

#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_table.h"
#include "screens/kit/rom_address_table.h"

namespace {

constexpr uint32_t kArenaObjectColors = kArenaRankingColors;  // 32 colours into object banks 8-9
constexpr int kArenaObjectColorBank = 8;
constexpr uint32_t kTitleStripTable = 0x087C0C78;  // by language
constexpr uint32_t kTitleFrameTiles = 0x087D365C;
constexpr uint32_t kTitleFrameMap = 0x087D37A0;
constexpr int kTitleSecondRowDistance = 1024;
constexpr int kTitleFrameBg = 2;
constexpr uint16_t kTitleFramePalette = 0x1000;  // bank 1
constexpr int kArenaWindowPaletteBank = 2;

constexpr BgLayoutEntry kArenaBgLayout[kBgCount] = {
    {0x0000, 0x6000, 0},
    {0x0000, 0x6800, 0},
    {0x0000, 0x7000, 0},
    {0x8000, 0x7800, 0},
};

constexpr int kCycleTableColors = 16;

struct ArenaTitleState {
  int16_t picture;
  uint16_t tileOffset;
};

// Every picture uses this same shape and attribute, because LoadArenaTitle overwrites the same
// object tiles. The routine doesn't stop itself, so the sprite stays until EndArenaTitlePicture
// ends the proc.
void DrawArenaTitle(Proc*) {
  QueueSpriteUnclipped(kArenaTitleLayer, kArenaTitleX, kArenaTitleY, ArenaShapeList(kArenaShapeTitle),
                       kArenaTitleAttribute);
}

constexpr ProcCommand kArenaTitleScript[] = {
    ProcCmdSetRoutine(DrawArenaTitle),
    ProcCmdEnd(),
};

// The frame's tiles, its tile map on background 2 and the picture's two rows.
void LoadArenaTitle(int picture, int tileOffset) {
  if (const uint8_t* tiles = RomData(kTitleFrameTiles, 4);
      tiles && tileOffset >= 0 && static_cast<uint32_t>(tileOffset) < kBgVramSize) {
    DecompressBounded(tiles, ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(tileOffset)),
                      kBgVramSize - static_cast<uint32_t>(tileOffset));
  }
  const int offset = ArenaTitlePictureOffset(picture);
  const auto* strip = static_cast<const uint8_t*>(
      RomAddressTableData(kTitleStripTable, TextLanguage(), 4, "the arena's screen titles"));
  // Picture 4 starts at 320 + 2048 = 2368, so the unpacked strip must hold 2368 + 1024 + 320 =
  // 3712 bytes. A negative offset is turned away by the test below.
  const uint32_t need = static_cast<uint32_t>(offset + kTitleSecondRowDistance + kArenaTitlePictureBytes);
  if (strip && offset >= 0 && CompressedDataSize(strip) >= need &&
      CompressedDataSize(strip) <= static_cast<uint32_t>(kSharedWorkBufferSize)) {
    Decompress(strip, SharedWorkBuffer());
    std::memcpy(ConsoleAddress<void>(kArenaTitleObjVram), SharedWorkBuffer() + offset,
                kArenaTitlePictureBytes);
    // The two tile rows lie 1024 bytes apart, 32 tiles of 32 bytes, both in the strip and in
    // object memory, so each is copied on its own.
    std::memcpy(ConsoleAddress<void>(kArenaTitleSecondRowObjVram),
                SharedWorkBuffer() + offset + kTitleSecondRowDistance, kArenaTitlePictureBytes);
  }
  if (const uint8_t* header = RomData(kTitleFrameMap, 2)) {
    // The header holds width and height less one: 9 and 1 mean 10 x 2 entries, 2 + 2 * 20 = 42
    // bytes. The two header bytes are checked first, since the full size comes from them.
    const uint32_t size = 2u + 2u * (header[0] + 1u) * (header[1] + 1u);
    if (header[0] < kMapBufferWidth && header[1] < kMapBufferWidth && RomData(kTitleFrameMap, size)) {
      // The base adds the palette bank to the first tile's number: offset 0x5C00 is tile 0x2E0,
      // giving 0x12E0.
      CopyTileBlockWithBase(BgMapBuffer(kTitleFrameBg), header, kTitleFramePalette + tileOffset / kTileBytes);
    }
  }
  RequestBgMapUpload(1 << kTitleFrameBg);
}

}  // namespace

// Three pictures stand side by side, and each band of three takes two 1024-byte tile rows. Picture
// 5 is at 2 * 320 + 2048 = 2688; a negative picture gives -1.
int ArenaTitlePictureOffset(int picture) {
  if (picture < 0) return -1;
  return kArenaTitlePictureBytes * (picture % 3) + 2048 * (picture / 3);
}

void ResetLinkArenaDisplay() {
  ConfigureBackgrounds(kArenaBgLayout);
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
  ResetMapUiGraphicsAlt();
  if (const void* colors = RomData(kArenaObjectColors, 2 * kPaletteBytes)) {
    LoadPaletteData(colors, (kFirstSpritePalette + kArenaObjectColorBank) * kPaletteBytes, 2 * kPaletteBytes);
  }
}

// Background 2 keeps its full weight, 16 of 16, and 4/16 of background 3 is added where it lies
// beneath, which brightens it.
void SetArenaBlend() {
  SetBlendEffect(kBlendAlpha, 16, 4, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

void SetArenaBlendNoWindows() {
  SetArenaBlend();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
}

// With no layer as first target, the blend shows on sprites drawn in semi-transparent mode.
void SetArenaBlendSoft() {
  SetBlendEffect(kBlendAlpha, 8, 12, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 0);
}

void ClearArenaBlend() { SetBlendEffect(kBlendNone, 0, 0, 0); }

Proc* StartArenaTitlePicture(Proc* parent, int picture, int tileOffset) {
  // Ending by script takes down every title proc, so it has to come before the spawn; at most one
  // title is then up.
  EndArenaTitlePicture();
  if (tileOffset == 0) tileOffset = kArenaTitleDefaultTileOffset;
  LoadArenaTitle(picture, tileOffset);
  Proc* proc = ProcSpawn(kArenaTitleScript, parent);
  ArenaTitleState* title = ProcUserArea<ArenaTitleState>(proc);
  title->picture = static_cast<int16_t>(picture);
  title->tileOffset = static_cast<uint16_t>(tileOffset);
  return proc;
}

void EndArenaTitlePicture() { EndProcsOfScript(kArenaTitleScript); }

bool IsArenaTitlePictureShown() { return ProcFindByScript(kArenaTitleScript) != nullptr; }

void StepArenaColorCycle(ArenaColorCycle cycle, int step) {
  if (IsArenaFadeBusy() || cycle >= kArenaColorCycleCount) return;
  const ArenaColorCycleRow& row = kArenaColorCycles[cycle];
  const uint16_t* colors = RomData<uint16_t>(row.romTable, kCycleTableColors * 2);
  if (!colors) return;
  const uint32_t clock = ReadPlayFrameCounter();
  const uint32_t t = clock / 2;
  for (int i = 0; i < row.count; ++i) {
    uint32_t index = 0;
    switch (row.kind) {
      // Rolling gives each colour the entry after its neighbour's: at clock 40, t is 20 and colour
      // 3 reads entry 23 % 16 = 7. The other kinds give the whole range one shared colour.
      case kArenaCycleRolling: index = t + static_cast<uint32_t>(i); break;
      case kArenaCycleTriangle: index = kArenaTriangle[t % kArenaTriangleSteps]; break;
      case kArenaCycleReverseTriangle: index = kArenaReverseTriangle[t % kArenaTriangleSteps]; break;
      case kArenaCycleQuarterClock: index = clock / 4; break;
      case kArenaCycleByStep: index = static_cast<uint32_t>(step); break;
    }
    gPaletteBuffer[row.firstColor + i] = colors[index % kCycleTableColors];
  }
  RequestPaletteUpload();
}

// A range starting at colour 305 lies in palette 19, sprite bank 3, so the result is 0x3000. A
// background colour gives a negative bank and so 0.
uint16_t ArenaColorCycleAttribute(ArenaColorCycle cycle) {
  if (cycle >= kArenaColorCycleCount) return 0;
  const int bank = kArenaColorCycles[cycle].firstColor / kColorsPerPalette - kFirstSpritePalette;
  return static_cast<uint16_t>(bank < 0 ? 0 : bank << 12);
}

void PulseArenaButtonGrey(int counter) {
  if (IsArenaFadeBusy()) return;
  const int level = 16 + kArenaTriangle[static_cast<unsigned>(counter) % kArenaTriangleSteps];
  // 0x421 is one unit in each of the three 5-bit channels, so the product stays grey: level 20
  // gives 0x5294. Levels above 31 would spill into the next channel.
  gPaletteBuffer[kArenaButtonGreyColor] = static_cast<uint16_t>(0x421 * level);
  RequestPaletteUpload();
}

void LoadArenaWindowGraphics() {
  if (const void* tiles =
          RomAddressTableData(kArenaWindowGraphicsTable, TextLanguage(), 4, "the arena's window graphics")) {
    DecompressBounded(tiles, ConsoleAddress<void>(kArenaWindowObjVram),
                      kVramBase + kVramSize - kArenaWindowObjVram);
  }
  if (const void* colors = RomData(kArenaWindowPalette, kPaletteBytes)) {
    LoadPaletteData(colors, (kFirstSpritePalette + kArenaWindowPaletteBank) * kPaletteBytes, kPaletteBytes);
  }
}

void DrawArenaWindow(int x, int y) {
  QueueSprite(kArenaWindowLayer, x, y, ArenaShapeList(kArenaShapeWindow), kArenaWindowAttribute);
}

ArenaDialogHands DrawArenaDialogWords(TextLine* line, int lineX, int firstHandX, int first, int second) {
  const int wordPastHand = lineX - firstHandX;
  const int lineEnd = lineX + 8 * line->width;
  const int secondWidth = TextWidth(GetMessageText(second));
  const char* firstText = GetMessageText(first);
  const int wanted = lineX + TextWidth(firstText) + kPointingHandReach;
  const int least = firstHandX + kArenaDialogHandStep;
  // std::clamp needs its bounds in order, so `most` is raised to `least` when the line is too
  // short for both words.
  const int most = std::max(least, lineEnd - secondWidth - wordPastHand);
  // With firstHandX 100, lineX 116, lineEnd 212 and a second word 24 wide, the hand may stand from
  // 140 to 172; a wanted 150 is kept, 180 becomes 172.
  const int secondHandX = std::clamp(wanted, least, most);
  SetTextCursorAndColor(line, 0, 0);
  DrawTextWithin(line, firstText, secondHandX - kPointingHandReach - lineX);
  SetTextCursorAndColor(line, secondHandX + wordPastHand - lineX, 0);
  DrawTextWithin(line, GetMessageText(second), lineEnd - secondHandX - wordPastHand);
  return {{static_cast<int16_t>(firstHandX), static_cast<int16_t>(secondHandX)}};
}

// The uses sit in the high byte, so item 0x0012 becomes 0xFF12. An empty slot is skipped because
// the OR would make it non-zero, and so an item.
void SetUnitItemFullUses(MapUnit* unit, int slot) {
  if (!unit || slot < 0 || slot >= kUnitItemSlots || unit->items[slot] == 0) return;
  unit->items[slot] = static_cast<uint16_t>(unit->items[slot] | 0xFF00);
}

void SetUnitItemsFullUses(MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) SetUnitItemFullUses(unit, slot);
}
