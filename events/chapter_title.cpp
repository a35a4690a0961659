/*
 * Puts chapter titles on screen in two halves: a load call unpacks the image into video RAM and
 * keeps its base tile in a global, and a build call fills a tilemap with consecutive entries from
 * that tile. The load must therefore come first, and loading at another tile changes what later
 * builds name. Colours are loaded separately, into a bank the caller must also pass to the build.
 * The id functions choose the title from a play state.
 */
#include "events/chapter_title.h"

#include <cstdint>

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "flow/world_map.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/save/game_slots.h"

uint16_t gChapterTitleBaseTile;
uint16_t gChapterTitlePlateBaseTile;

namespace {

constexpr uint32_t kTitleImageTables = 0x08A90AD0;  // one table address per language
constexpr int kTitleEntryWords = 3;                 // the image is the first word of an id's entry
constexpr uint32_t kPlateGraphics = 0x08A9BBD4;

constexpr uint32_t kPaletteFirstSet = 0x08A999E0;
constexpr uint32_t kPaletteSecondSet = 0x08A99A60;
constexpr uint32_t kPaletteAltSource = 0x08A99B20;
constexpr uint32_t kPaletteSetStride = 64;
constexpr uint32_t kPaletteEarlierBytes = 384;
constexpr uint32_t kPaletteNextBytes = 32;
constexpr int kPaletteBanks = 32;

constexpr int kBaseTileMask = 0x3FF;
constexpr int kVramTiles = static_cast<int>(kVramSize / 32);

// Nodes of the world map's places; a place's title is 70 + its position.
constexpr uint8_t kPlaceNodes[] = {4, 6, 10, 12, 15, 17, 21, 22, 28};

uint32_t RomWordAt(uint32_t address) { return *ConsoleAddress<const uint32_t>(address); }

// Compressed data the ROM holds whole enough to read its header.
bool IsCompressedInRom(uint32_t address) { return IsRomRange(address, 4); }

// Decompresses ROM data to video RAM at `tile`; false when either end is
// outside its memory.
bool DecompressToTile(uint32_t source, int tile, const char* what) {
  if (tile < 0 || tile >= kVramTiles) {
    LogWarning("%s: tile %d is outside video RAM", what, tile);
    return false;
  }
  if (!IsCompressedInRom(source)) {
    LogWarning("%s: data at 0x%08X is outside the ROM", what, source);
    return false;
  }
  Decompress(ConsoleAddress<const void>(source),
             ConsoleAddress<void>(kVramBase + 32u * static_cast<uint32_t>(tile)));
  return true;
}

uint32_t TitlePaletteSource(int flags) {
  uint32_t source;
  if (flags & kTitlePaletteFixed) {
    source = kPaletteFirstSet;
  } else if (flags & kTitlePaletteAlt) {
    source = kPaletteAltSource;
  } else if (flags & kTitlePaletteFixedToo) {
    source = kPaletteFirstSet;
  } else {
    const uint32_t set = (flags & kTitlePaletteSecondSet) ? kPaletteSecondSet : kPaletteFirstSet;
    // Bits 5 and 6 pick one of four 64-byte steps within the set: flags with 0x40 alone of the two
    // give 2, so 128 bytes in. The fixed and alternative sources above ignore these bits.
    source = static_cast<uint32_t>((flags >> 5) & 3) * kPaletteSetStride + set;
  }
  // These two shifts apply to whichever source was chosen, and both can apply together.
  if (flags & kTitlePaletteEarlier) source -= kPaletteEarlierBytes;
  if (flags & kTitlePaletteNext) source += kPaletteNextBytes;
  return source;
}

void BuildConsecutiveEntries(uint16_t* map, int bank, int baseTile, int count) {
  // The palette bank sits above the tile number: bank 5 with base 640 makes the second entry
  // 0x5281.
  for (int i = 0; i < count; ++i) map[i] = static_cast<uint16_t>(bank << 12 | (baseTile + i));
}

int PlaceTitleOfNode(int node) {
  for (int i = 0; i < static_cast<int>(sizeof kPlaceNodes); ++i) {
    if (kPlaceNodes[i] == node) return kTitleIdFirstPlace + i;
  }
  // Place titles follow the table's order, so node 10, third in the list, gives 72; a node not
  // listed gives -1.
  return -1;
}

int ChapterTitleId(const PlayState* state) { return GetChapterInfo(state->chapter)->titleId; }

}  // namespace

void LoadChapterTitlePalette(int flags, int bank) {
  if (bank < 0 || bank >= kPaletteBanks) {
    LogWarning("LoadChapterTitlePalette: bank %d does not exist", bank);
    return;
  }
  const uint32_t source = TitlePaletteSource(flags);
  if (!IsRomRange(source, kPaletteBytes)) {
    LogWarning("LoadChapterTitlePalette: colours at 0x%08X are outside the ROM", source);
    return;
  }
  LoadPaletteData(ConsoleAddress<const void>(source), bank * kPaletteBytes, kPaletteBytes);
}

void LoadChapterTitleImage(int tile, int titleId) {
  // A tilemap entry has ten tile bits, so 1664 is kept as 640 while the image still goes to tile
  // 1664. The base is set before the checks below and changes even if the load fails.
  gChapterTitleBaseTile = static_cast<uint16_t>(tile & kBaseTileMask);
  // Unsigned, as the console compared it: a negative id is out of range too.
  if (static_cast<unsigned>(titleId) >= static_cast<unsigned>(kTitleIdCount)) titleId = kTitleIdNone;
  const uint32_t tables = kTitleImageTables + 4u * static_cast<uint32_t>(TextLanguage());
  if (!IsRomRange(tables, 4)) {
    LogWarning("LoadChapterTitleImage: no title table for language %d", TextLanguage());
    return;
  }
  // Each id takes three words, so id 2 lies 24 bytes into the language's table.
  const uint32_t entry = RomWordAt(tables) + 4u * kTitleEntryWords * static_cast<uint32_t>(titleId);
  if (!IsRomRange(entry, 4)) {
    LogWarning("LoadChapterTitleImage: title %d's entry at 0x%08X is outside the ROM", titleId, entry);
    return;
  }
  DecompressToTile(RomWordAt(entry), tile, "LoadChapterTitleImage");
}

void LoadChapterTitlePlate(int tile) {
  gChapterTitlePlateBaseTile = static_cast<uint16_t>(tile & kBaseTileMask);
  DecompressToTile(kPlateGraphics, tile, "LoadChapterTitlePlate");
}

void BuildChapterTitleTilemap(uint16_t* map, int bank) {
  BuildConsecutiveEntries(map, bank, gChapterTitleBaseTile, kTitleImageTiles);
}

void BuildTitlePlateTilemap(uint16_t* map, int bank) {
  BuildConsecutiveEntries(map, bank, gChapterTitlePlateBaseTile, kTitlePlateTiles);
}

int ChapterTitleIdForSave(const PlayState* state) {
  if (!state) return kTitleIdNone;
  // Post-game is tested first and wins when both flags are set.
  if (state->flags & kPlayStatePostGame) return kTitleIdPostGame;
  if (state->flags & kPlayStateCompleted) return kTitleIdEnding;
  return ChapterTitleId(state);
}

int GetSaveChapterTitleId(const PlayState* state) {
  if (!state) return kTitleIdNone;
  const int node = FindNodeOfChapter(state->chapter);
  const bool postGame = (state->flags & kPlayStatePostGame) != 0;
  // After the game, or when the chapter's node is not the current one, a place title is preferred.
  // A node without one falls through to the chapter's own title.
  if (postGame || node != FindCurrentWorldMapNode(&GetWorldMapState())) {
    if (const int place = PlaceTitleOfNode(node); place >= 0) return place;
  }
  return ChapterTitleId(state);
}
