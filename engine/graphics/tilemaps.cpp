// Tile numbers and tilemap blocks written into 32-wide map buffers.
#include "engine/graphics/tilemaps.h"

#include <cstdint>
#include <cstring>

#include "port/core/firmware.h"
#include "port/core/video_writes.h"

namespace {

// Map coordinates are tested as unsigned values: negatives are outside too.
bool InMap(int x, int y) {
  // The map is square, so its width limits y as well. An x of -1 turns into 4294967295 and fails
  // the same single comparison.
  return static_cast<unsigned>(x) < kMapBufferWidth && static_cast<unsigned>(y) < kMapBufferWidth;
}

// The sum is over the whole entry, so a large `added` can change the palette and flip bits above
// the tile number too.
uint16_t Added(uint16_t entry, int added) { return static_cast<uint16_t>(entry + added); }

// Entry i of a block or sheet, which may sit at any byte address in the ROM.
uint16_t EntryAt(const uint8_t* entries, int index) {
  // Reading through a uint16_t pointer would need an even address; copying the bytes does not.
  uint16_t value;
  std::memcpy(&value, entries + 2 * index, sizeof value);
  return value;
}

// Reports the part of a clipped rectangle that falls in the map.
void NoteClippedRect(uint16_t* map, int x, int y, int width, int height, uintptr_t caller) {
  if (!gVideoWriteObserver) return;  // no observer (the program): nothing to work out
  const int left = x < 0 ? 0 : x;
  const int top = y < 0 ? 0 : y;
  const int right = x + width < kMapBufferWidth ? x + width : kMapBufferWidth;
  const int bottom = y + height < kMapBufferWidth ? y + height : kMapBufferWidth;
  // A rectangle wholly outside the map, or an empty one, reports nothing.
  if (left >= right || top >= bottom) return;
  const uint16_t* first = map + top * kMapBufferWidth + left;
  const uint16_t* last = map + (bottom - 1) * kMapBufferWidth + right - 1;
  // One span from the first to the last visible entry, including the untouched entries between
  // rows. For x -2, y 3, width 5 and height 2 it runs from entry 96 to 130: 35 entries, 70 bytes.
  NoteVideoWrite(
      first,
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(last + 1) - reinterpret_cast<uintptr_t>(first)),
      {"map", caller});
}

}  // namespace

// Nothing is clipped, so the rectangle must fit in the map from `map` on. Numbers run on from row
// to row: with firstTile 100 and width 3, the second row starts at 103.
void PutTileIndexRect(uint16_t* map, int firstTile, int width, int height) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      map[row * kMapBufferWidth + column] = static_cast<uint16_t>(firstTile + row * width + column);
    }
  }
  // An empty rectangle has no last entry to point at, so it is not reported.
  if (width > 0 && height > 0) KVD_NOTE_MAP_WRITE(map, map + (height - 1) * kMapBufferWidth + width - 1);
}

void PutTileIndexRectClipped(uint16_t* map, int x, int y, int firstTile, int width, int height) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Clipped entries still consume their tile numbers.
      if (InMap(x + column, y + row)) {
        // With x at -1, map column 0 shows firstTile + 1, so the visible part of the picture stays
        // in place.
        map[(y + row) * kMapBufferWidth + x + column] =
            static_cast<uint16_t>(firstTile + row * width + column);
      }
    }
  }
  NoteClippedRect(map, x, y, width, height, KVD_CALLER_ADDRESS);
}

void PutTilemapClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                       const uint16_t* sheet, int frame) {
  // Frames sit side by side in a sheet 32 entries wide. frameWidth must be 1 to 32, as anything
  // wider makes perRow 0, the divisor of the next two lines.
  const int perRow = BiosDivide(kMapBufferWidth, frameWidth);
  const int column = BiosModulo(frame, perRow);
  const int row = BiosDivide(frame, perRow);
  // For 6 x 4 frames there are 5 to a row, so frame 7 is in column 2 of row 1 and starts at entry
  // 1 x 4 x 32 + 2 x 6 = 140.
  const uint16_t* source = sheet + row * frameHeight * kMapBufferWidth + column * frameWidth;
  for (int r = 0; r < frameHeight; ++r) {
    for (int c = 0; c < frameWidth; ++c) {
      if (InMap(x + c, y + r)) {
        map[(y + r) * kMapBufferWidth + x + c] = Added(source[r * kMapBufferWidth + c], added);
      }
    }
  }
  NoteClippedRect(map, x, y, frameWidth, frameHeight, KVD_CALLER_ADDRESS);
}

void PutTilemapWithHeaderClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                                 const uint8_t* sheet, int frame) {
  // The header byte holds the width less one. The height byte after it is not consulted, so the
  // frame number must be one the sheet has.
  const int sheetWidth = sheet[0] + 1;
  const int perRow = BiosDivide(sheetWidth, frameWidth);
  const int column = BiosModulo(frame, perRow);
  const int row = BiosDivide(frame, perRow);
  // The entries follow the two header bytes and may start at an odd address, which is why they are
  // read through EntryAt.
  const uint8_t* entries = sheet + 2;
  const int start = frameWidth * column + kMapBufferWidth * frameHeight * row;
  for (int i = 0; i < frameHeight; ++i) {
    // Rows are stored from the bottom up.
    const int stored = start + (frameHeight - 1 - i) * sheetWidth;
    for (int c = 0; c < frameWidth; ++c) {
      if (InMap(x + c, y + i))
        map[(y + i) * kMapBufferWidth + x + c] = Added(EntryAt(entries, stored + c), added);
    }
  }
  NoteClippedRect(map, x, y, frameWidth, frameHeight, KVD_CALLER_ADDRESS);
}

// Both bounds are inclusive: 29 and 19 fill 30 x 20 entries, 0 and 0 fill one, and a negative
// bound fills none.
void FillTileBlock(uint16_t* map, int width, int height, uint16_t value) {
  for (int row = 0; row <= height; ++row) {
    for (int column = 0; column <= width; ++column) map[row * kMapBufferWidth + column] = value;
  }
  if (width >= 0 && height >= 0) KVD_NOTE_MAP_WRITE(map, map + height * kMapBufferWidth + width);
}

// Source and destination both step 32 entries per row, so a block can be lifted from one map
// buffer to another without touching the columns beside it.
void CopyTilemapBlock(const uint16_t* source, uint16_t* destination, int width, int height) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      destination[row * kMapBufferWidth + column] = source[row * kMapBufferWidth + column];
    }
  }
  if (width > 0 && height > 0)
    KVD_NOTE_MAP_WRITE(destination, destination + (height - 1) * kMapBufferWidth + width - 1);
}

void CopyTileBlockWithBase(uint16_t* destination, const uint8_t* block, int added) {
  const int width = block[0] + 1;
  const int height = block[1] + 1;
  const uint8_t* entries = block + 2;
  for (int stored = 0; stored < height; ++stored) {
    // The first stored row goes to the bottom. A block of height 2 puts stored row 0 at
    // destination + 32 and stored row 1 at destination.
    uint16_t* row = destination + (height - 1 - stored) * kMapBufferWidth;
    for (int column = 0; column < width; ++column)
      row[column] = Added(EntryAt(entries, stored * width + column), added);
  }
  // Both sizes are at least 1 here, as the header stores them less one, so no test for an empty
  // block is needed.
  KVD_NOTE_MAP_WRITE(destination, destination + (height - 1) * kMapBufferWidth + width - 1);
}

// `size` is in bytes and the entries are copied as one unbroken run, not as a rectangle. An odd
// size is rounded up: 5 copies three entries, and the reported last index is (5 + 1) / 2 - 1 = 2.
void CopyTilemapAddingBase(const uint16_t* source, uint16_t* destination, int size, int added) {
  if (size > 0) KVD_NOTE_MAP_WRITE(destination, destination + (size + 1) / 2 - 1);
  for (int remaining = size; remaining > 0; remaining -= 2) *destination++ = Added(*source++, added);
}
