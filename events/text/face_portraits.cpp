/*
 * Looks up face records and puts portraits onto background maps and small portraits onto sprite
 * tiles. At start-up FaceTableFingerprint tests a candidate address, and BuildFaceTable turns the
 * accepted records into gFaceTable; until then lookups in the table give null. The loading and
 * drawing routines get their data through GetFaceData or, for small portraits, SmallPortraitOf,
 * and do nothing when that refuses the id. BuildFaceTileLayout stands apart: it only works out the
 * map for a sheet of tiles placed elsewhere.
 */
#include "events/text/face_portraits.h"

#include <cstring>

#include "engine/display/palette.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "events/text/face_slots.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

FaceData gFaceTable[kFaceIdCount];
int gFaceTableFound;
// A compressed small portrait unpacked for its queued copies to sprite tiles.
uint8_t gMiniFaceTiles[512];

namespace {

constexpr uint32_t kSmallPortraitGraphics[kSmallPortraitCount] = {
    0x087AB000, 0x087AAE00, 0x087AAA00, 0x087AAA00, 0x087AB000, 0x087AAC00, 0x087AAC00, 0x087AB000};
constexpr uint32_t kSmallPortraitPalettes[kSmallPortraitCount] = {
    0x087AB200, 0x087AB220, 0x087AB240, 0x087AB220, 0x087AB220, 0x087AB240, 0x087AB220, 0x087AB200};
constexpr int kSmallPortraitBytes = 512;

constexpr uint32_t kPortraitMapBlock = 0x087B6A2C;
constexpr uint32_t kPortraitMapBlockHigh = 0x087B6AE4;  // faces whose mouth sits one row higher
constexpr int kHighMouthFaces[] = {16, 25, 33, 35, 38};

constexpr uint16_t kTileFlipH = 0x400;

// Compressed data starts with a header of a known kind and a non-zero size.
bool AtCompressionHeader(uint32_t address) {
  if (!IsInstalledRomRange(address, 4)) return false;
  const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(address));
  // Bits 4 to 7 hold the kind and the upper 24 bits the unpacked size: 0x00020010 is kind 1 with
  // 0x200 bytes.
  return (header >> 4 & 0xF) <= kCompressionRunLength && (header >> 8) != 0;
}

bool IsSmallPortraitId(int faceId) {
  return faceId >= kSmallPortraitFirst && faceId < kSmallPortraitFirst + kSmallPortraitCount;
}

bool HasHighMouth(int faceId) {
  for (int id : kHighMouthFaces) {
    if (id == faceId) return true;
  }
  return false;
}

// The small portrait's tiles and palette, or false (with a log line) for an
// id that has none.
bool SmallPortraitOf(int faceId, const void** tiles, const void** palette, bool* raw) {
  // These ids, 0x7F00 to 0x7F07, lie far past the face table, so they are answered before
  // GetFaceData could refuse them.
  if (IsSmallPortraitId(faceId)) {
    const int n = faceId - kSmallPortraitFirst;
    *tiles = ConsoleAddress<const void>(kSmallPortraitGraphics[n]);
    *palette = ConsoleAddress<const void>(kSmallPortraitPalettes[n]);
    *raw = true;
    return true;
  }
  const FaceData* data = GetFaceData(faceId);
  if (!data || !data->smallPortrait || !data->palette) return false;
  *tiles = data->smallPortrait;
  *palette = data->palette;
  *raw = false;
  return true;
}

}  // namespace

const FaceData* GetFaceData(int faceId) {
  if (faceId <= 0 || faceId >= kFaceIdCount) {
    // The windows ask again each time they redraw: said once.
    static bool logged;
    // One flag serves all callers and ids, so only the first bad id of a run appears in the log;
    // id 0 counts as one.
    if (!logged) {
      LogWarning("GetFaceData: face id %d is outside 1..%d; nothing is shown (further ids are not logged)",
                 faceId, kFaceIdCount - 1);
    }
    logged = true;
    return nullptr;
  }
  if (!gFaceTableFound) return nullptr;
  return &gFaceTable[faceId];
}

// Accepts a candidate only if all 172 records pass. Each needs zero bytes at 25 to 27, a 32-byte
// palette and 48 mouth tiles (1536 bytes) inside the ROM, and a compressed portrait or, when the
// portrait address is zero, a compressed card.
bool FaceTableFingerprint(const uint8_t* records, uint32_t) {
  // Record 0 stands for "no face" and is never read.
  for (int id = 1; id < kFaceIdCount; ++id) {
    const uint8_t* record = records + id * kFaceRomRecordSize;
    if (record[25] != 0 || record[26] != 0 || record[27] != 0) return false;
    const uint32_t portrait = ReadUnaligned32(record);
    const uint32_t palette = ReadUnaligned32(record + 8);
    const uint32_t mouth = ReadUnaligned32(record + 12);
    const uint32_t card = ReadUnaligned32(record + 16);
    if (!IsInstalledRomRange(palette, 32) || !IsInstalledRomRange(mouth, 48 * 32)) return false;
    if (!AtCompressionHeader(portrait ? portrait : card)) return false;
  }
  return true;
}

// Clearing first means that null records leave an empty table and a zero found flag. Fields are
// copied one by one because the ROM record is 28 bytes with 32-bit addresses, while FaceData holds
// pointers and takes 48.
void BuildFaceTable(const uint8_t* records) {
  std::memset(gFaceTable, 0, sizeof gFaceTable);
  gFaceTableFound = records != nullptr;
  if (!records) return;
  for (int id = 1; id < kFaceIdCount; ++id) {
    const uint8_t* record = records + id * kFaceRomRecordSize;
    FaceData& data = gFaceTable[id];
    data.portrait = RomData(ReadUnaligned32(record));
    data.smallPortrait = RomData(ReadUnaligned32(record + 4));
    data.palette = RomData(ReadUnaligned32(record + 8));
    data.mouthFrames = RomData(ReadUnaligned32(record + 12));
    data.card = RomData(ReadUnaligned32(record + 16));
    data.mouthX = record[20];
    data.mouthY = record[21];
    data.eyesX = record[22];
    data.eyesY = record[23];
    data.blinkKind = record[24];
  }
}

void LoadFaceToBg(int faceId, uint16_t* map, int tileBase, int palette, int mirrored) {
  const void* tiles;
  const void* colours;
  bool raw;
  if (!SmallPortraitOf(faceId, &tiles, &colours, &raw)) return;
  void* destination = ConsoleAddress<void>(kVramBase + 32u * static_cast<uint32_t>(tileBase));
  if (raw) {
    QueueVramCopy(tiles, destination, kSmallPortraitBytes);
  } else {
    Decompress(tiles, destination);
  }
  LoadPaletteData(colours, palette * 32, 32);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Mirroring reverses the tile order within a row and flips each tile: row 1, column 0 shows
      // tile 7 instead of 4.
      const int tile = row * 4 + (mirrored ? 3 - column : column);
      uint16_t entry = static_cast<uint16_t>((palette << 12) | ((tileBase & 0x3FF) + tile));
      if (mirrored) entry |= kTileFlipH;
      map[row * 32 + column] = entry;
    }
  }
}

bool LoadMiniFaceToObj(int faceId, int tile, int objPalette) {
  const void* tiles;
  const void* colours;
  bool raw;
  if (!SmallPortraitOf(faceId, &tiles, &colours, &raw)) return false;
  // The 32 x 32 portrait as four 128-byte tile rows of two 16 x 16 halves.
  const uint8_t* source = static_cast<const uint8_t*>(tiles);
  if (!raw) {
    Decompress(tiles, gMiniFaceTiles);
    source = gMiniFaceTiles;
  }
  const uint32_t base = kObjVramBase + 32u * static_cast<uint32_t>(tile);
  // A row of the sprite sheet is 32 tiles, or 0x400 bytes. Portrait rows 0 and 1 lie under each
  // other at tiles 0 and 32, rows 2 and 3 beside them at tiles 4 and 36, so the lower half stands
  // to the right of the upper one.
  constexpr uint32_t kRowOffsets[4] = {0, 0x400, 0x80, 0x480};
  for (int row = 0; row < 4; ++row) {
    QueueVramCopy(source + row * 128, ConsoleAddress<void>(base + kRowOffsets[row]), 128);
  }
  // Sprite palettes follow the 16 background ones.
  LoadPaletteData(colours, (16 + objPalette) * 32, 32);
  return true;
}

void DrawFaceOnBg(uint16_t* map, int faceId, int tileBase, int palette) {
  // Face 0 means nobody and returns here, before GetFaceData would log it.
  if (faceId == 0) return;
  const FaceData* data = GetFaceData(faceId);
  if (!data) return;
  LoadPaletteData(data->palette, palette * 32, 32);
  void* tiles = ConsoleAddress<void>(kVramBase + 32u * static_cast<uint32_t>(tileBase));
  // A tile base past the first block is reached by a layer whose tiles
  // start there: the entries take its ten bits of tile number.
  const int base = (palette << 12) | (tileBase & 0x3FF);
  if (!data->portrait) {
    if (data->card) Decompress(data->card, tiles);
    PutTileIndexRect(map, base, 10, 9);
    return;
  }
  Decompress(data->portrait, tiles);
  const bool high = HasHighMouth(faceId);
  CopyTileBlockWithBase(map, ConsoleAddress<const uint8_t>(high ? kPortraitMapBlockHigh : kPortraitMapBlock),
                        base);
  // The closed mouth over the portrait's open one.
  const int mouthRow = data->mouthY - (high ? 1 : 0);
  // With mouthX 4 and mouthY 5 the mouth covers columns 3 to 6 of rows 5 and 6, or of rows 4 and 5
  // for a high-mouth face.
  for (int n = 0; n < 4; ++n) {
    const int column = data->mouthX - 1 + n;
    // Cells left of, right of or above the map are skipped; otherwise they would land in a
    // neighbouring row or before the map.
    if (mouthRow < 0 || column < 0 || column >= 32) continue;
    // Sheet rows are 32 tiles apart, so tile 60 lies directly under tile 28.
    map[mouthRow * 32 + column] = static_cast<uint16_t>(base + 28 + n);
    map[(mouthRow + 1) * 32 + column] = static_cast<uint16_t>(base + 60 + n);
  }
  for (int row = 0; row < 5; ++row) {
    map[row * 32] = 0;
    map[row * 32 + 9] = 0;
  }
}

void RedrawFaceOnBg(uint16_t* map, int faceId, int tileBase, int palette) {
  // No background-face blink process is built, so there is none to end.
  DrawFaceOnBg(map, faceId, tileBase, palette);
}

// Clears nothing: it redraws the face and ignores its first argument.
void ClearFaceLayers(int, uint16_t* map, int faceId, int tileBase, int palette) {
  RedrawFaceOnBg(map, faceId, tileBase, palette);
}

// Loads only the portrait's tiles, not its map or palette; a face with just a card loads nothing.
void LoadFaceGfx(int tile, int faceId) {
  const FaceData* data = GetFaceData(faceId);
  if (!data || !data->portrait) return;
  Decompress(data->portrait, ConsoleAddress<void>(kVramBase + 32u * static_cast<uint32_t>(tile)));
}

void LoadFacePalette(int index, int faceId) {
  const FaceData* data = GetFaceData(faceId);
  if (!data) return;
  LoadPaletteData(data->palette, index * 32, 32);
}

void BuildFaceTileLayout(uint16_t* out, int base, int mirrored) {
  // Sheet tiles of each row's columns 0-11; -1 leaves the entry unwritten.
  int rows[10][12];
  for (auto& row : rows) {
    for (int& tile : row) tile = -2;  // 0 entries
  }
  for (int column = 2; column <= 8; ++column) rows[0][column] = column - 2;
  rows[0][9] = -1;
  for (int row = 1; row <= 3; ++row) {
    for (int column = 2; column <= 9; ++column) rows[row][column] = 32 * row + column - 2;
  }
  // These rows continue in the sheet's next eight columns: row 5, column 2 is tile 40.
  for (int row = 4; row <= 5; ++row) {
    for (int column = 2; column <= 9; ++column) rows[row][column] = 8 + 32 * (row - 4) + column - 2;
  }
  // The lower rows use the full width: columns 0, 1, 10 and 11 take side tiles where the rows
  // above are blank.
  const int lower[4][12] = {
      {20, 21, 72, 73, 74, 75, 76, 77, 78, 79, 22, 23},
      {52, 53, 104, 105, 106, 107, 108, 109, 110, 111, 54, 55},
      {84, 85, 16, 17, 18, 19, 80, 81, 82, 83, 86, 87},
      {116, 117, 48, 49, 50, 51, 112, 113, 114, 115, 118, 119},
  };
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 12; ++column) rows[6 + row][column] = lower[row][column];
  }
  if (mirrored) {
    // Kept: the mirrored top row starts one tile later (7 down to 1) and
    // still leaves column 9 alone.
    for (int column = 0; column < 12; ++column) rows[0][11 - column] = -2;
    // The output loop reads column 11 - c for output column c, so these entries are stored
    // reversed: output column 2 gets tile 7, column 8 gets tile 1, and column 9 finds the -1.
    for (int column = 2; column <= 8; ++column) rows[0][11 - column] = 9 - column;
    rows[0][2] = -1;
  }
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 12; ++column) {
      const int tile = rows[row][mirrored ? 11 - column : column];
      if (tile == -1) continue;
      uint16_t entry = tile == -2 ? 0 : static_cast<uint16_t>(base + tile);
      if (mirrored && tile != -2) entry |= kTileFlipH;
      out[row * 32 + column] = entry;
    }
  }
}
