/*
 * Keeps the pictures of the map's standing figures and draws them. Frames decompressed from a ROM
 * table go into three RAM buffers, one per idle picture, when a sprite id is first asked for, and
 * the current buffer is copied whole to video memory. RefreshUnitSprites turns units and traps
 * into a sorted list of handles, which the draw task walks after drawing the status marks. The put
 * routines show the same cached pictures through sprite layers. The table must be built and the
 * cache reset before the first load, and a reset leaves older handles with stale tiles.
 */
#include "rules/mapview/map_sprites.h"

#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "port/video/widescreen.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

// Looked up by the low seven bits of a sprite id, so ids with bit 7 set share the records of the
// ids 128 below them.
MapSpriteRecord gMapSpriteTable[kMapSpriteTableCount];
uint8_t gMapSpriteTableFound;
// All three buffers are laid out like the sprite tiles in video memory. A sprite has the same tile
// in each, so changing the idle picture takes one copy and no change to the sprites' attributes.
EWRAM_DATA uint8_t gMapSpriteFrames[3][kMapSpriteFrameBytes];
// tileHalf keeps an id's tile divided by two, or 0xFF when it is not loaded. Slot tiles are even
// and reach 222 at slot 63, so the halves fit a byte and never equal 0xFF.
EWRAM_DATA MapSpriteCache gMapSpriteCache;
EWRAM_DATA MapSpriteHandles gMapSpriteHandles;

namespace {

// The cursor unit's idle count and the cell the cursor was on last frame.
struct CursorIdle {
  // Counts calls with the cursor resting on one selectable unit, not time as such, so the tick is
  // meant to run once a frame.
  int16_t count;
  int16_t x;
  int16_t y;
};
CursorIdle gCursorIdle;

// Limits the console never checked; each is logged once per start.
enum GuardBit : uint8_t {
  kGuardHandles = 0x01,
  kGuardCountersMeet = 0x02,
  kGuardIdBeyondCache = 0x04,
  kGuardIdBeyondTable = 0x08,
  // Shared by PlaceFrames and LoadAtSlot: whichever reports first silences the other.
  kGuardSlot = 0x10,
};
uint8_t gGuardsLogged;

void LogGuardOnce(GuardBit bit, const char* what, int value) {
  if (gGuardsLogged & bit) return;
  gGuardsLogged |= bit;
  LogWarning("map sprites: %s (%d); further cases are not logged", what, value);
}

// The examples every copy of the table agrees on: {id, size kind}.
constexpr uint8_t kFingerprintKinds[][2] = {
    {0, kMapSpriteZeroKind}, {1, 0}, {11, 2}, {91, 1}, {92, 1}, {93, 1}, {102, 0}};

// Copies the bytes because a record pointer need not be aligned for a 16-bit read.
uint16_t Read16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A 16-colour tile takes 32 bytes, so the 4, 8 and 16 tiles of the three kinds make 128, 256 and
// 512 bytes.
int FramePictureBytes(int sizeKind) { return 128 << sizeKind; }

// The moving-unit slots' 16 x 16 cells.
constexpr int kMoveSlotCells[4] = {0, 8, 4, 16};

// Sprite lists of one sprite (attribute 0, attribute 1, attribute 2), by
// object mode (normal, semi-transparent, window) and size kind.
constexpr uint16_t kSpriteModeSemi = 0x400;
constexpr uint16_t kSpriteModeWindow = 0x800;
// The top bits of attribute 0 give the shape and those of attribute 1 the size: 0x0000 with 0x4000
// is 16 x 16, 0x8000 with 0x8000 is 16 x 32, 0x0000 with 0x8000 is 32 x 32. Tile, palette and
// priority are 0 here and come from the attributes passed when drawing.
constexpr uint16_t kSizeLists[3][3][4] = {
    {{1, 0x0000, 0x4000, 0}, {1, 0x8000, 0x8000, 0}, {1, 0x0000, 0x8000, 0}},
    {{1, kSpriteModeSemi | 0x0000, 0x4000, 0},
     {1, kSpriteModeSemi | 0x8000, 0x8000, 0},
     {1, kSpriteModeSemi | 0x0000, 0x8000, 0}},
    {{1, kSpriteModeWindow | 0x0000, 0x4000, 0},
     {1, kSpriteModeWindow | 0x8000, 0x8000, 0},
     {1, kSpriteModeWindow | 0x0000, 0x8000, 0}},
};

// Where a sprite of each size kind sits relative to its 16 x 16 foot cell.
constexpr int kFootOffsetX[3] = {0, 0, -8};
// Tall figures rise 16 pixels above the cell so that their feet stay inside it.
constexpr int kFootOffsetY[3] = {0, -16, -16};

// The widescreen view's extra columns beside the 240-pixel picture.
int LeftExtra() { return WidescreenLeftExtra(); }
int RightExtra() { return WidescreenRightExtra(); }

// Writes the three decompressed frames (at the shared work buffer) into A, B
// and C at `tile`: `clearRows` cleared rows, then `rows` rows of `rowBytes`.
bool PlaceFrames(int tile, int id, int sizeKind, int clearRows, int rows, int rowBytes) {
  // Rows lie a whole buffer row apart, but only rowBytes of the last one are written, so the end
  // is that row's start plus rowBytes. A sprite ending exactly at the buffer's end still fits.
  const int lastByte = tile * 32 + (clearRows + rows - 1) * kMapSpriteRowBytes + rowBytes;
  if (tile < 0 || lastByte > kMapSpriteFrameBytes) {
    LogGuardOnce(kGuardSlot, "a sprite placed past the frame buffers at tile", tile);
    return false;
  }
  // DecompressPictures must have filled this buffer just before; anything else using it in between
  // would be copied as the sprite.
  const uint8_t* pictures = SharedWorkBuffer();
  const int frameBytes = FramePictureBytes(sizeKind);
  for (int frame = 0; frame < 3; ++frame) {
    // Bit 7 of the id asks for a still figure: id 0x85 uses record 5 but puts its first picture
    // into all three buffers, so the idle cycle shows no change.
    const int source = id & 0x80 ? 0 : frame;
    uint8_t* to = gMapSpriteFrames[frame] + tile * 32;
    for (int row = 0; row < clearRows; ++row) std::memset(to + row * kMapSpriteRowBytes, 0, rowBytes);
    for (int row = 0; row < rows; ++row) {
      // The source is packed row after row while the buffer is 32 tiles wide, so a 16 x 16 picture
      // is copied as two pieces of 64 bytes and a 32 x 32 one as four of 128.
      std::memcpy(to + (clearRows + row) * kMapSpriteRowBytes,
                  pictures + source * frameBytes + row * rowBytes, rowBytes);
    }
  }
  return true;
}

// Returns null until a table has been found, which gives every id the size kind -1 and stops its
// load.
const MapSpriteRecord* RecordOf(int id) {
  if (!gMapSpriteTableFound) return nullptr;
  const int index = id & 0x7F;
  return index < kMapSpriteTableCount ? &gMapSpriteTable[index] : nullptr;
}

// Whether a sprite id can be loaded at all; the console read past its cache
// and its table for ids these checks refuse.
bool LoadableId(int id) {
  // The cache has an entry per full id, bit 7 included, while the table goes by the low seven
  // bits, so each limit needs its own test.
  if (id < 0 || id >= kMapSpriteCacheSize) {
    LogGuardOnce(kGuardIdBeyondCache, "sprite id beyond the cache", id);
    return false;
  }
  if ((id & 0x7F) >= kMapSpriteTableCount) {
    LogGuardOnce(kGuardIdBeyondTable, "sprite id beyond the sprite table", id);
    return false;
  }
  return true;
}

// On false the work buffer still holds whatever was there before, so callers must not go on to
// place frames.
bool DecompressPictures(int id) {
  const MapSpriteRecord* record = RecordOf(id);
  if (!record || !record->pictures) return false;
  Decompress(record->pictures, SharedWorkBuffer());
  return true;
}

// Loads a sprite in the layout of the load family at `slot`; returns the tile.
int LoadAtSlot(int id, int slot) {
  if (slot < 0 || slot >= 64) {
    LogGuardOnce(kGuardSlot, "a sprite load at a slot outside 0..63", slot);
    return -1;
  }
  const int kind = MapSpriteSizeKind(id);
  if (kind < 0 || kind > kMapSprite32x32 || !DecompressPictures(id)) return -1;
  switch (kind) {
    case kMapSprite16x16: CopyMapSpriteFrames16x16(slot, id); break;
    case kMapSprite16x32: CopyMapSpriteFrames16x32(slot, id); break;
    default: CopyMapSpriteFrames32x32(slot, id); break;
  }
  return MapSpriteSlotTile(slot);
}

int IdleFrameNow() { return MapSpriteIdleFrame(MapSpriteIdlePhase()); }

// These are the phases where MapSpriteIdleFrame changes its answer. Between them video memory
// already holds the right picture.
bool IsUploadPhase(int phase) { return phase == 0 || phase == 32 || phase == 36 || phase == 68; }

uint8_t* SpriteVram() { return ConsoleAddress<uint8_t>(kMapSpriteVram); }

// Palette words by side: player, other army, enemy, fourth side.
constexpr uint16_t kSidePaletteWords[4] = {0xC000, 0xE000, 0xD000, 0xB000};
// The top four bits of attribute 2 choose the palette bank, here bank 15, used for units that have
// acted.
constexpr uint16_t kGreyPaletteWord = 0xF000;
constexpr uint32_t kStatePriority3 = 0x100;
constexpr uint32_t kStateNoSprite = 0x200;
constexpr uint32_t kStateShaking = 0x1000000;
constexpr uint32_t kStatePalette11 = 0x8000000;

// Takes the next handle of the pool and links it in by y, largest first, so drawing runs from the
// bottom of the map upwards; among equal y the earlier one stays first. Handles are not returned
// singly: RefreshUnitSprites empties the pool at once.
MapSprite* InsertHandle(int x, int y, uint16_t attributes, int sizeKind, bool priority3, bool shake) {
  MapSpriteHandles& handles = gMapSpriteHandles;
  if (handles.used >= kMapSpriteHandleCount) {
    LogGuardOnce(kGuardHandles, "more map sprites than handles; the rest are not drawn", handles.used + 1);
    // RefreshUnitSprites stores this null in the unit, and the mark, hide and show routines then
    // pass over it.
    return nullptr;
  }
  MapSprite* handle = &handles.pool[handles.used++];
  uint8_t kind = kMapSpriteKindMask;  // a size kind that is never loaded is never drawn
  // Kinds 0 to 2 are the sizes at priority 2, and 3 to 5 the same sizes at priority 3.
  // MapSpriteDrawTask takes them apart with kind % 3 and kind < 3.
  if (sizeKind >= 0 && sizeKind <= kMapSprite32x32)
    kind = static_cast<uint8_t>(sizeKind + (priority3 ? 3 : 0));
  if (shake) kind |= kMapSpriteShake;
  handle->x = static_cast<int16_t>(x);
  handle->y = static_cast<int16_t>(y);
  handle->attributes = attributes;
  handle->kind = kind;
  // The head is a node of its own that is never drawn, so inserting at the front needs no special
  // case.
  MapSprite* after = &handles.head;
  while (after->next && after->next->y >= y) after = after->next;
  handle->next = after->next;
  after->next = handle;
  return handle;
}

bool CellOnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// Outside the map, or without a grid, the answer is 0, which means no unit in the unit map and
// fogged in the fog map.
uint8_t GridAt(uint8_t** grid, int x, int y) { return grid && CellOnMap(x, y) ? grid[y][x] : 0; }

MapUnit* UnitAtCell(int x, int y) {
  const int id = GridAt(gBattleMapGrids.UnitMap, x, y);
  if (!id) return nullptr;
  return UnitInUse(id);
}

// Status icon frames in the sprite-list format: {count, then count entries}.
#define ICON1(a0, a1, a2) \
  { 1, 0x##a0, 0x##a1, 0x##a2, 0, 0, 0 }
// Arguments are bare hex digits, which the macro pastes behind 0x. Shorter frames are padded with
// zeros so that all have seven words and fit one array type.
#define ICON2(a0, a1, a2, b0, b1, b2) \
  { 2, 0x##a0, 0x##a1, 0x##a2, 0x##b0, 0x##b1, 0x##b2 }
// A count of 0 is a blank step of the animation: DrawUnitStatusMarks tests the first word and
// draws nothing.
#define ICON0 \
  { 0, 0, 0, 0, 0, 0, 0 }
using IconFrame = uint16_t[7];
// At shift 3 a step lasts 8 frames and the round 96, with the icon away for the last 24. The low
// byte of attribute 0 is the y offset, so 80FF is one pixel up and 80F9 seven.
constexpr IconFrame kStatusFrames1[12] = {
    ICON2(8000, 0002, 1840, 8003, 000A, 1841),
    ICON2(80FF, 1002, 1840, 8002, 1008, 1841),
    ICON2(80FE, 0002, 1840, 8001, 000A, 1841),
    ICON2(80FD, 1002, 1840, 8000, 1008, 1841),
    ICON1(80FC, 0004, 1840),
    ICON1(80FB, 0004, 1841),
    ICON1(80FA, 0004, 1840),
    ICON1(80F9, 1004, 1841),
    ICON1(80F9, 1004, 1841),
    ICON0,
    ICON0,
    ICON0,
};
// Seven steps of 16 frames make a round of 112. The x offset has nine bits, so 01FF and 41FF both
// mean one pixel to the left.
constexpr IconFrame kStatusFrames2[7] = {
    ICON1(0000, 0000, 1864), ICON1(00FF, 0000, 1864), ICON1(00FE, 01FF, 1864), ICON1(00FD, 41FF, 184A),
    ICON1(00FC, 41FE, 184A), ICON1(00FB, 41FE, 184A), ICON1(00FA, 41FD, 184A),
};
// Repeating an entry holds a shape longer: at 4 frames a step, the nine equal ones last 36 frames
// and the five blank ones leave a gap of 20.
constexpr IconFrame kStatusFrames3[18] = {
    ICON1(4000, 0000, 1866),
    ICON1(40FF, 0000, 1846),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(00FE, 4000, 1848),
    ICON1(40FF, 0000, 1846),
    ICON1(4000, 0000, 1866),
    ICON0,
    ICON0,
    ICON0,
    ICON0,
    ICON0,
};
// The same three pictures pass three times with different offsets, so the round is 72 frames and
// not 24.
constexpr IconFrame kStatusFrames4[9] = {
    ICON1(4000, 0000, 1842), ICON1(4001, 0001, 1862), ICON1(4001, 0000, 1844),
    ICON1(4000, 0001, 1842), ICON1(4000, 0002, 1862), ICON1(4001, 0000, 1844),
    ICON1(4000, 01FF, 1842), ICON1(4001, 0001, 1862), ICON1(4001, 0002, 1844),
};
// Two pieces, a 16 x 8 sprite with an 8 x 8 one 8 pixels below its top.
constexpr IconFrame kStatusFrameStill = ICON2(4000, 0000, 1830, 0008, 0000, 1850);
#undef ICON0
#undef ICON1
#undef ICON2

struct StatusIconKind {
  const IconFrame* frames;
  int8_t count;
  int8_t shift;  // frame = (t >> shift) mod count
  int8_t dx;
  int8_t dy;
};
// Indexed by status kind. Entry 0 has a count of 0, which the frame choice would divide by, so
// look up kinds 1 to 8 only.
constexpr StatusIconKind kStatusIcons[9] = {
    {nullptr, 0, 0, 0, 0},
    {kStatusFrames1, 12, 3, -2, -4},
    {kStatusFrames2, 7, 4, 2, 0},
    {kStatusFrames3, 18, 2, -2, -4},
    {kStatusFrames4, 9, 3, 1, -5},
    {&kStatusFrameStill, 1, 0, -1, -5},
    {&kStatusFrameStill, 1, 0, -1, -5},
    {&kStatusFrameStill, 1, 0, -1, -5},
    {&kStatusFrameStill, 1, 0, -1, -5},
};

// Sprite x has 9 bits and y has 8, so positions left of or above the picture wrap: x -8 becomes
// 504 and y -16 becomes 240, and the hardware shows the part that reaches into view.
void DrawAt(int x, int y, const uint16_t* list, int attributes) {
  DrawSpriteList(x & 0x1FF, y & 0xFF, list, attributes);
}

// Half size: the affine matrix steps two texels a pixel. A sprite box that
// is not double-sized shows the halved picture about its middle.
constexpr int kCellFigureHalfScale = 2 * 256;
constexpr uint16_t kAffineBit = 0x100;
// An affine sprite names its matrix group in bits 9 to 13 of attribute 1, where a plain one has
// its flip bits, so these figures cannot also be flipped.
constexpr uint16_t kCellFigureGroupBits = kCellFigureAffineGroup << 9;
constexpr uint16_t kCellFigureLists[3][4] = {
    {1, 0x0000, 0x4000, 0},
    {1, 0x8000 | kAffineBit, 0x8000 | kCellFigureGroupBits, 0},
    {1, 0x0000 | kAffineBit, 0x8000 | kCellFigureGroupBits, 0},
};

// The corner of the sprite box that shows a larger figure at half size in
// its foot cell at (x, y): the box is twice the shown picture, about the
// same middle. Sets the group's matrix.
void CellFigureCorner(int sizeKind, int x, int y, int* boxX, int* boxY) {
  // The matrix steps through the picture per screen pixel, so doubling it halves the figure. All
  // half-size figures want the same values and can share the one group.
  SetSpriteAffine(kCellFigureAffineGroup, kCellFigureHalfScale, 0, 0, kCellFigureHalfScale);
  // For a 32 x 32 figure at (40, 48) the shown picture is the 16 x 16 cell itself, and the box
  // starts at (32, 40), 8 pixels out on each side.
  const MapFigureBox shown = CellFigureBox(sizeKind, x, y);
  *boxX = shown.x - shown.width / 2;
  *boxY = shown.y - shown.height / 2;
}

// The link arena sets its teams' figures in neighbouring cells along its
// map's edges. A design choice: there a figure larger than its cell is
// drawn whole at half its size in its foot cell, since at its own size it
// would stand over its neighbours', a team reading as one mass.
void DrawCellFigure(int x, int y, int sizeKind, int attributes) {
  int boxX = 0;
  int boxY = 0;
  CellFigureCorner(sizeKind, x, y, &boxX, &boxY);
  DrawAt(boxX, boxY, kCellFigureLists[sizeKind], attributes);
}

// Rescue mark palettes by the carried unit's side (the fourth side has none).
constexpr int kRescueMarkPalettes[4] = {12, 14, 13, 0};
constexpr int kRescueMarkTile = 3;
// Marks are whole attribute words. The 0x800 here is priority 2, while the 0xC00 in the chapter
// marker is priority 3, which puts it behind figures of priority 2.
constexpr int kBossMark = 0x810;
constexpr int kProtectedMark = 0x811;
constexpr int kChapterMarker = 0xC51;
constexpr int kTerrainNoMarker = 34;
constexpr int kMarksOffFlag = 132;

}  // namespace

// --- The ROM's table -------------------------------------------------------

bool MapSpriteTableFingerprint(const uint8_t* records, uint32_t) {
  // A wrong guess at the table's place usually fails on these few kinds, before any pointer in it
  // is followed.
  for (const auto& example : kFingerprintKinds) {
    if (Read16(records + example[0] * kMapSpriteRecordSize + 2) != example[1]) return false;
  }
  // The sums are made in 64 bits so that an address near the top of the 32-bit range cannot wrap
  // round and pass the end test.
  const uint64_t romEnd = uint64_t{kRomBase} + InstalledRomSize();
  for (int id = 0; id < kMapSpriteTableCount; ++id) {
    const uint8_t* record = records + id * kMapSpriteRecordSize;
    const int kind = Read16(record + 2);
    const uint32_t address = ReadUnaligned32(record + 4);
    // Records of other kinds, or without pictures, are never loaded, so they are no evidence
    // against the table.
    if (kind > kMapSprite32x32 || address == 0) continue;
    if (address < kRomBase || uint64_t{address} + 4 > romEnd) return false;
    // Read only after the range test above. Bits 4 to 7 of the header name the compression, the
    // upper 24 bits the unpacked size.
    const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(address));
    const uint32_t compression = header >> 4 & 0xF;
    if (compression > kCompressionRunLength) return false;
    uint32_t size = header >> 8;
    if (compression == kCompressionRaw) size -= 4;  // the raw size counts its header
    // The data must hold exactly three idle frames, 3 * 256 = 768 bytes for kind 1. PlaceFrames
    // relies on this when it reads the second and third picture.
    if (size != 3u * static_cast<uint32_t>(FramePictureBytes(kind))) return false;
  }
  return true;
}

// Null empties the table and marks it as not found; figures then have no size kind, and nothing is
// loaded or drawn for them.
void BuildMapSpriteTable(const uint8_t* records) {
  std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
  gMapSpriteTableFound = records != nullptr;
  if (!records) return;
  for (int id = 0; id < kMapSpriteTableCount; ++id) {
    const uint8_t* record = records + id * kMapSpriteRecordSize;
    const uint32_t address = ReadUnaligned32(record + 4);
    gMapSpriteTable[id] = {Read16(record), Read16(record + 2),
                           address ? ConsoleAddress<const void>(address) : nullptr};
  }
}

// --- Cache ------------------------------------------------------------------

int MapSpriteSlotTile(int slot) { return slot / 32 * 128 + slot % 2 * 64 + slot % 32 - slot % 2; }

// The load and put routines take -1 as nothing to load or draw.
int MapSpriteSizeKind(int id) {
  const MapSpriteRecord* record = id >= 0 ? RecordOf(id) : nullptr;
  return record ? record->sizeKind : -1;
}

MapFigureBox MapSpriteFigureBox(int sizeKind, int x, int y) {
  constexpr int kWidth[3] = {16, 16, 32};
  constexpr int kHeight[3] = {16, 32, 32};
  // An unknown kind is laid out as 16 x 16. For a 32 x 32 figure at (40, 48) the box starts at
  // (32, 32).
  const int kind = sizeKind >= kMapSprite16x16 && sizeKind <= kMapSprite32x32 ? sizeKind : kMapSprite16x16;
  return {x + kFootOffsetX[kind], y + kFootOffsetY[kind], kWidth[kind], kHeight[kind]};
}

// All figures read the one play counter, which keeps them in step and lets a single copy change
// them all.
int MapSpriteIdlePhase() { return static_cast<int>(ReadPlayFrameCounter() % 72); }

// A round is 32 frames of picture 0, 4 of picture 1, 32 of picture 2 and 4 of picture 1.
// IsUploadPhase lists the same borders and must change with them.
int MapSpriteIdleFrame(int phase) {
  if (phase < 32) return 0;
  if (phase < 36) return 1;
  if (phase < 68) return 2;
  return 1;
}

void ApplyMapSpritePalettes() {
  constexpr uint32_t kPalette11 = 0x087B1464;
  constexpr uint32_t kPalette11Link = 0x087B1484;
  // The offset is in bytes, 32 to a bank, with the 16 background banks first. So this starts at
  // sprite bank 12, and 128 bytes fill banks 12 to 15.
  LoadPaletteData(ConsoleAddress<const void>(kMapSpritePalettesRom), (16 + 12) * 32, 128);
  const uint32_t palette11 = gMapScreenState.flags & kMapFlagLinkArena ? kPalette11Link : kPalette11;
  LoadPaletteData(ConsoleAddress<const void>(palette11), (16 + 11) * 32, 32);
}

// Forgets the loaded sprites without clearing the buffers. Handles keep the tile they were made
// with, so RefreshUnitSprites has to follow before the next drawing.
void ResetMapSpriteCache() {
  std::memset(gMapSpriteCache.tileHalf, 0xFF, sizeof gMapSpriteCache.tileHalf);
  gMapSpriteCache.largeCounter = 0;
  // Slots are 16 x 16 cells in pairs, the even one above the odd: slots 0 and 1 are tiles 0 and
  // 64, slot 2 is tile 2, slot 63 is tile 222. Small sprites take slots from the end down and
  // larger ones from the start up, so the free room stays between the two counters.
  gMapSpriteCache.smallCounter = 63;
}

// Returns the sprite's tile relative to the map sprite area, loading it on first use. The load
// fills only the RAM buffers; the picture shows after the next copy to video memory.
int GetMapSpriteTile(int id) {
  if (!LoadableId(id)) return kMapSpriteTileNone;
  MapSpriteCache& cache = gMapSpriteCache;
  if (cache.tileHalf[id] != 0xFF) return cache.tileHalf[id] * 2;
  const int kind = MapSpriteSizeKind(id);
  // Other size kinds are never loaded; their addresses were never checked.
  if (kind < 0 || kind > kMapSprite32x32) return kMapSpriteTileNone;
  int slot = -1;
  int cells = 0;
  if (kind == kMapSprite16x16) {
    slot = cache.smallCounter;
  } else if (kind == kMapSprite16x32) {
    slot = cache.largeCounter;
    cells = 2;
  } else {
    slot = cache.largeCounter;
    // A 32 x 32 cell never crosses the right end of a 32-tile row.
    if ((slot & 0x1E) == 0x1E) slot += 2;
    // At slot 30 the figure's right half would fall into the next band of rows, so it starts at
    // slot 32 and slots 30 and 31 stay empty.
    cells = 4;
  }
  // The two counters meet: the frame buffers are full.
  if (cells == 0 ? slot < cache.largeCounter : slot + cells - 1 > cache.smallCounter) {
    // Each counter names the next free slot. A 32 x 32 sprite at largeCounter 60 takes slots 60 to
    // 63 and fits while smallCounter is 63, but not at 62. Nothing has been written yet, so a
    // smaller sprite may still find room later.
    LogGuardOnce(kGuardCountersMeet, "no room left in the sprite frame buffers for sprite", id);
    return kMapSpriteTileNone;
  }
  if (!DecompressPictures(id)) return kMapSpriteTileNone;
  switch (kind) {
    case kMapSprite16x16:
      // Places the picture in the slot's own two rows. CopyMapSpriteFrames16x16 would clear these
      // and put it two rows lower, outside the single cell taken here.
      if (PlaceFrames(MapSpriteSlotTile(slot), id, kind, 0, 2, 64)) {
        cache.tileHalf[id] = static_cast<uint8_t>(MapSpriteSlotTile(slot) / 2);
      }
      --cache.smallCounter;
      break;
    case kMapSprite16x32:
      CopyMapSpriteFrames16x32(slot, id);
      cache.tileHalf[id] = static_cast<uint8_t>(MapSpriteSlotTile(slot) / 2);
      cache.largeCounter = static_cast<int8_t>(slot + 2);
      break;
    case kMapSprite32x32:
      CopyMapSpriteFrames32x32(slot, id);
      cache.tileHalf[id] = static_cast<uint8_t>(MapSpriteSlotTile(slot) / 2);
      // Counted from slot, not from the old counter, because the start may have been moved to the
      // next band.
      cache.largeCounter = static_cast<int8_t>(slot + 4);
      break;
  }
  // Tells RefreshUnitSprites that the buffers hold pictures video memory lacks;
  // SyncMapSpriteAnimFrame sets it back to 0.
  ++cache.loadCount;
  return cache.tileHalf[id] * 2;
}

// The caller picks the slot, and neither the counters nor loadCount move. The cache therefore does
// not know the slot is taken, and copying the picture to video memory is left to the caller. A
// cacheIndex out of range loads without recording the tile.
int LoadClassMapSpriteAt(int id, int cacheIndex, int slot) {
  if (!LoadableId(id)) return kMapSpriteTileNone;
  const int tile = LoadAtSlot(id, slot);
  if (tile < 0) return kMapSpriteTileNone;
  if (cacheIndex >= 0 && cacheIndex < kMapSpriteCacheSize) {
    gMapSpriteCache.tileHalf[cacheIndex] = static_cast<uint8_t>(tile / 2);
  }
  return tile;
}

// The slot number is also the cache index, so entries 0 to 3 then hold the tiles of the moving
// slots, and GetMapSpriteTile returns these for ids 0 to 3.
int LoadMoveSlotSprite(int id, int moveSlot) {
  if (moveSlot < 0 || moveSlot > 3) return kMapSpriteTileNone;
  return LoadClassMapSpriteAt(id, moveSlot, kMoveSlotCells[moveSlot]);
}

// Uses a whole 16 x 32 cell with the picture in its lower half. The upper half is cleared because
// the slot may still hold a taller figure, and PutMoveSlotSprite draws all of it.
void CopyMapSpriteFrames16x16(int slot, int id) {
  PlaceFrames(MapSpriteSlotTile(slot), id, kMapSprite16x16, 2, 2, 64);
}

void CopyMapSpriteFrames16x32(int slot, int id) {
  PlaceFrames(MapSpriteSlotTile(slot), id, kMapSprite16x32, 0, 4, 64);
}

void CopyMapSpriteFrames32x32(int slot, int id) {
  PlaceFrames(MapSpriteSlotTile(slot), id, kMapSprite32x32, 0, 4, 128);
}

// --- Idle frame upload ----------------------------------------------------

void SyncMapSpriteAnimFrame() {
  // Queues the whole current picture whatever the phase, for use after loads; waiting for the next
  // upload phase could take 32 frames.
  VideoWriterScope writer("map sprite idle frames", 0);
  gMapSpriteCache.loadCount = 0;
  QueueVramCopy(gMapSpriteFrames[IdleFrameNow()], SpriteVram(), kMapSpriteFrameBytes);
}

// Meant to run every frame: a call missed at phase 32 leaves picture 0 on screen until phase 36.
// Unlike SyncMapSpriteAnimFrame it copies at once.
void UpdateMapSpriteAnimFrame() {
  const int phase = MapSpriteIdlePhase();
  if (!IsUploadPhase(phase)) return;
  VideoWriterScope writer("map sprite idle frames", 0);
  CopyData(gMapSpriteFrames[MapSpriteIdleFrame(phase)], SpriteVram(), kMapSpriteFrameBytes);
}

// Copies four tiles by four rows whatever the sprite's size, to the same tile offset in the
// destination. Pass the base of the tile area, not the sprite's own address.
void CopyMapSpriteAnimFrame(int tile, void* destination) {
  if (tile < 0 || tile * 32 + 3 * kMapSpriteRowBytes + 128 > kMapSpriteFrameBytes) return;
  const uint8_t* frame = gMapSpriteFrames[IdleFrameNow()];
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int row = 0; row < 4; ++row) {
    const int offset = tile * 32 + row * kMapSpriteRowBytes;
    QueueVramCopy(frame + offset, to + offset, 128);
  }
}

namespace {

void CopyMoveSlotRows(int moveSlot, void* destination, bool queued) {
  if (moveSlot < 0 || moveSlot > 3) return;
  const int tile = MapSpriteSlotTile(kMoveSlotCells[moveSlot]);
  const uint8_t* frame = gMapSpriteFrames[IdleFrameNow()];
  // The extra 32 bytes put the picture one tile further right than in the buffer;
  // PutMoveSlotSprite adds 1 to the tile to match.
  uint8_t* to = static_cast<uint8_t*>(destination) + tile * 32 + 32;
  for (int row = 0; row < 4; ++row) {
    const uint8_t* from = frame + tile * 32 + row * kMapSpriteRowBytes;
    if (queued) {
      QueueVramCopy(from, to + row * kMapSpriteRowBytes, 64);
    } else {
      CopyData(from, to + row * kMapSpriteRowBytes, 64);
    }
  }
}

}  // namespace

// Copies at once, and only when the idle picture changes. A freshly loaded slot needs
// QueueMoveSlotFrame first, or it shows old tiles until the next change.
void CopyMoveSlotFrame(int moveSlot, void* destination) {
  if (IsUploadPhase(MapSpriteIdlePhase())) CopyMoveSlotRows(moveSlot, destination, false);
}

void QueueMoveSlotFrame(int moveSlot, void* destination) { CopyMoveSlotRows(moveSlot, destination, true); }

// --- Handles ----------------------------------------------------------------

void RefreshUnitSprites() {
  MapSpriteHandles& handles = gMapSpriteHandles;
  // All earlier handles become invalid here, and hidden flags are lost with them, since they live
  // in the handle and not in the unit.
  handles.head = {nullptr, 0, kMapSpriteHeadY, 0, 0};
  handles.used = 0;

  for (int id = 1; id <= 197; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    unit->mapSprite = nullptr;
    if (unit->state & (kUnitHidden | kStateNoSprite)) continue;
    // A unit whose cell is 0 in the unit map gets no figure, even though the unit itself is in
    // use.
    if (!GridAt(gBattleMapGrids.UnitMap, unit->x, unit->y)) continue;
    const int status = UnitStatusKind(unit);
    // This changes the unit's real state, not just its look. It comes before the palette choice so
    // that the unit turns grey in this same pass.
    if (status == 11 || status == 13) unit->state |= kUnitActed;
    const int spriteId = UnitMapSpriteId(unit);
    uint16_t palette = kSidePaletteWords[(unit->id & kSideMask) >> 6];
    // Palette 11 wins over the grey of a unit that has acted; UnitMapPaletteIndex keeps the same
    // order.
    if (unit->state & kStatePalette11) {
      palette = 0xB000;
    } else if (unit->state & kUnitActed) {
      palette = kGreyPaletteWord;
    }
    // The priority bits are left out, as the draw task adds them from the handle's kind.
    const uint16_t attributes =
        static_cast<uint16_t>(GetMapSpriteTile(spriteId) + kMapSpriteVramTile + palette);
    unit->mapSprite = InsertHandle(unit->x * 16, unit->y * 16, attributes, MapSpriteSizeKind(spriteId),
                                   unit->state & kStatePriority3, unit->state & kStateShaking);
  }

  constexpr int kBallistaSprite = 91;
  constexpr int kBlockerSprite = 102;
  uint16_t ballistaAttributes = 0;  // an unknown ballista reuses the last one
  for (int n = 0; n < kTrapListSize; ++n) {
    const TrapEntry& entry = gTrapList[n];
    if (entry.kind == kTrapEnd) break;
    if (entry.kind == kTrapBallista && entry.data[2] == 0) {
      const int item = entry.data[0];
      if (item >= 53 && item <= 55) {
        // Items 53 to 55 map to sprites 91 to 93, so item 54 gives 92. The size is read from
        // sprite 91 for all three, which the fingerprint checks to be of one kind.
        ballistaAttributes = static_cast<uint16_t>(GetMapSpriteTile(kBallistaSprite + item - 53) +
                                                   kMapSpriteVramTile + 0xC000);
      }
      InsertHandle(entry.x * 16, entry.y * 16, ballistaAttributes, MapSpriteSizeKind(kBallistaSprite), false,
                   false);
    } else if (entry.kind == kTrapBlocker) {
      const uint16_t attributes =
          static_cast<uint16_t>(GetMapSpriteTile(kBlockerSprite) + kMapSpriteVramTile + 0xB000);
      InsertHandle(entry.x * 16, entry.y * 16, attributes, MapSpriteSizeKind(kBlockerSprite), false, false);
    }
  }

  // Only loads need this copy; when every figure was cached, video memory is already up to date.
  if (gMapSpriteCache.loadCount) SyncMapSpriteAnimFrame();
}

void HideUnitSprite(MapUnit* unit) {
  if (!unit) {
    // Without a unit the whole list is rebuilt, which also brings back figures hidden earlier.
    RefreshUnitSprites();
    return;
  }
  if (unit->mapSprite) unit->mapSprite->kind |= kMapSpriteHidden;
}

void ShowUnitSprite(MapUnit* unit) {
  if (unit && unit->mapSprite) unit->mapSprite->kind &= static_cast<uint8_t>(~kMapSpriteHidden);
}

void MapSpriteDrawTask() {
  SetCurrentSpriteTag(1);
  DrawUnitStatusMarks();
  const int left = LeftExtra();
  const int right = RightExtra();
  const uint32_t t = ReadPlayFrameCounter();
  for (const MapSprite* handle = gMapSpriteHandles.head.next; handle; handle = handle->next) {
    int sx = handle->x - gMapScreenState.cameraX;
    const int sy = handle->y - gMapScreenState.cameraY;
    // Tested on the foot cell. The margins let figures partly outside stay, and the widescreen
    // columns widen the range only in x.
    if (sx < -16 - left || sx > 240 + right || sy < -32 || sy > 160) continue;
    if (handle->kind & kMapSpriteHidden) continue;
    // Adds 0 or 2 pixels, changing every two frames.
    if (handle->kind & kMapSpriteShake) sx += static_cast<int>(t & 2);
    const int kind = handle->kind & kMapSpriteKindMask;
    if (kind > 5) continue;
    const int size = kind % 3;
    // 0x800 is priority 2 and 0xC00 priority 3. Kind 4, for example, is a 16 x 32 figure at
    // priority 3.
    const int attributes = handle->attributes + (kind < 3 ? 0x800 : 0xC00);
    if (size != kMapSprite16x16 && (gMapScreenState.flags & kMapFlagLinkArena)) {
      DrawCellFigure(sx, sy, size, attributes);
      continue;
    }
    DrawAt(sx + kFootOffsetX[size], sy + kFootOffsetY[size], kSizeLists[0][size], attributes);
  }
  SetCurrentSpriteTag(0);
}

void DrawUnitStatusMarks() {
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  // 0 means nobody is marked as protected.
  const int protectedCharacter =
      !chapter || GetChapterNodeKind() == kSkirmishNode ? 0 : chapter->goalBytes[0];
  if (EventFlagIsSet(kMarksOffFlag)) return;

  const uint32_t t = ReadPlayFrameCounter();
  // True for 12 of every 32 frames, when t mod 32 is 20 to 31; the marks are away during that
  // time.
  const bool blink = (t & 0x1C) >= 20;
  const int left = LeftExtra();
  const int right = RightExtra();
  const int cameraX = gMapScreenState.cameraX;
  const int cameraY = gMapScreenState.cameraY;
  auto visible = [&](int sx, int sy) {
    return sx >= -16 - left && sx <= 240 + right && sy >= -16 && sy <= 160;
  };

  // A first coordinate of 255 means the chapter has no marker.
  if (chapter && chapter->goalBytes[1] != 255 && !blink) {
    const int cx = chapter->goalBytes[1];
    const int cy = chapter->goalBytes[2];
    const int sx = cx * 16 - cameraX;
    const int sy = cy * 16 - cameraY;
    if (GridAt(gBattleMapGrids.FogMap, cx, cy) && CellOnMap(cx, cy) &&
        GridAt(gBattleMapGrids.TerrainMap, cx, cy) != kTerrainNoMarker && visible(sx, sy)) {
      DrawAt(sx + 4, sy + 7, kSprite8x8, kChapterMarker);
    }
  }

  for (int id = 1; id <= 191; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || !unit->mapSprite) continue;
    if ((unit->mapSprite->kind & kMapSpriteHidden) || (unit->state & kUnitHidden)) continue;
    const int sx = unit->mapSprite->x - cameraX;
    const int sy = unit->mapSprite->y - cameraY;
    if (!visible(sx, sy)) continue;

    const int status = UnitStatusKind(unit);
    // Kinds 1 to 4 stay on through the blink, while the still icons of kinds 5 to 8 go off
    // together with the marks.
    if (status >= 1 && status <= 8 && !(status >= 5 && blink)) {
      const StatusIconKind& icon = kStatusIcons[status];
      const uint16_t* frame = icon.frames[(t >> icon.shift) % static_cast<uint32_t>(icon.count)];
      if (frame[0]) DrawAt(sx + icon.dx, sy + icon.dy, frame, 0);
    }
    if (blink) continue;

    // A unit gets one mark at most: carrying comes before boss, and boss before protected.
    int mark = -1;
    if (unit->state & kUnitCarrying) {
      const MapUnit* carried = UnitBySlot(unit->rescue);
      const int side = carried ? (carried->id & kSideMask) >> 6 : 0;
      // The mark takes the colour of the unit being carried, not of its carrier. For an enemy this
      // is tile 3, priority 2, bank 13: 0xD803.
      mark = kRescueMarkTile + 0x800 + (kRescueMarkPalettes[side] << 12);
    } else if (unit->id >= kSideOther && (UnitAbilities(unit) & kAbilityBoss)) {
      mark = kBossMark;
    } else if (protectedCharacter != 0 && UnitCharacterNumber(unit) == protectedCharacter) {
      mark = kProtectedMark;
    }
    if (mark >= 0) DrawAt(sx + 9, sy + 7, kSprite8x8, mark);
  }
}

// Selectable means a unit below kSideOther that has not acted and is neither asleep nor berserk.
// An empty or off-map cell gives false.
bool IsSelectableUnitAt(int x, int y) {
  const MapUnit* unit = UnitAtCell(x, y);
  if (!unit || (unit->state & kUnitActed) || unit->id >= kSideOther) return false;
  const int status = UnitStatusKind(unit);
  return status != kStatusSleep && status != kStatusBerserk;
}

// Makes a resting cursor wait its full count again; the remembered cell is kept.
void ResetCursorIdleCount() { gCursorIdle.count = 0; }

// Frames the cursor rests on a unit before it stands up.
constexpr int kCursorUnitStandFrames = 5;

void TickCursorUnitIdleAnim() {
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  CursorIdle& idle = gCursorIdle;
  if (IsSelectableUnitAt(x, y)) {
    // Straight from one standing unit onto the next: the first sits down
    // (its moving sprite ended, its map sprite shown) and the count starts
    // again for the second, which stands up in its turn.
    if (idle.x != x || idle.y != y) {
      if (MapUnit* left = UnitAtCell(idle.x, idle.y); left && idle.count >= kCursorUnitStandFrames) {
        MoveUnitEndAll();
        ShowUnitSprite(left);
      }
      idle.count = 0;
    }
    idle.x = static_cast<int16_t>(x);
    idle.y = static_cast<int16_t>(y);
    // Equality, not at least, so the sixth call does not spawn a second moving sprite over the
    // first.
    if (++idle.count == kCursorUnitStandFrames) {
      MapUnit* unit = UnitAtCell(x, y);
      MoveUnitSpawnForUnit(unit);
      HideUnitSprite(unit);
    }
    return;
  }
  // Left for a cell without a selectable unit: whatever stood up is ended and its map sprite shown
  // again. Showing a figure that was never hidden changes nothing.
  if (idle.x != x || idle.y != y) {
    idle.count = 0;
    if (MapUnit* unit = UnitAtCell(idle.x, idle.y)) {
      MoveUnitEndAll();
      ShowUnitSprite(unit);
    }
    idle.x = static_cast<int16_t>(x);
    idle.y = static_cast<int16_t>(y);
  }
}

int FactionMapPaletteIndex(const MapUnit* unit) {
  // This local name hides the ROM address used by ApplyMapSpritePalettes; here it holds bank
  // numbers by side, matching kSidePaletteWords.
  constexpr int kMapSpritePalettesRom[4] = {12, 14, 13, 11};
  return kMapSpritePalettesRom[(unit->id & kSideMask) >> 6];
}

int UnitMapPaletteIndex(const MapUnit* unit) {
  if (unit->state & kStatePalette11) return 11;
  if (unit->state & kUnitActed) return 15;
  return FactionMapPaletteIndex(unit);
}

// --- Put routines -----------------------------------------------------------

namespace {

// Goes by the plain 240 x 160 picture, without the widescreen columns the draw task allows for.
bool OnScreen(int x, int y) { return x >= -16 && x <= 240 && y >= -32 && y <= 160; }

// mode picks the row of kSizeLists: 0 normal, 1 semi-transparent, 2 window. An unknown size queues
// nothing.
void PutSprite(int layer, const MapFigureBox& box, int sizeKind, int mode, int attributes) {
  if (sizeKind < 0 || sizeKind > kMapSprite32x32) return;
  QueueSprite(layer, box.x, box.y, kSizeLists[mode][sizeKind], attributes);
}

void PutSprite(int layer, int x, int y, int sizeKind, int mode, int attributes) {
  PutSprite(layer, MapSpriteFigureBox(sizeKind, x, y), sizeKind, mode, attributes);
}

int ClassSpriteId(int klass) {
  const ClassSheet* sheet = ClassSheetOf(klass);
  return sheet ? sheet->mapSprite : -1;
}

// Building the attributes also loads the sprite if needed, so the put routines call this after
// their screen test and off-screen figures take no room in the cache.
int UnitAttributes(const MapUnit* unit, int id) {
  return GetMapSpriteTile(id) + kMapSpriteVramTile + 0x800 + (UnitMapPaletteIndex(unit) << 12);
}

// Takes the side's own bank even for a unit that has acted, and leaves priority to the caller's
// addend.
int UnitGreyAttributes(const MapUnit* unit, int id, int addend) {
  return GetMapSpriteTile(id) + kMapSpriteVramTile + addend + (FactionMapPaletteIndex(unit) << 12);
}

// Gives layouts a usable size when the sprite is unknown, where the put routines themselves would
// draw nothing.
int KnownKind(int id) {
  const int kind = MapSpriteSizeKind(id);
  return kind >= kMapSprite16x16 && kind <= kMapSprite32x32 ? kind : kMapSprite16x16;
}

}  // namespace

void PutUnitSpriteAt(int layer, int x, int y, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  const int attributes = UnitAttributes(unit, id);
  PutSprite(layer, x, y, MapSpriteSizeKind(id), 0, attributes);
}

void PutUnitSpriteGrey(int layer, int x, int y, int addend, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  const int attributes = UnitGreyAttributes(unit, id, addend);
  PutSprite(layer, x, y, MapSpriteSizeKind(id), 0, attributes);
}

void PutClassSpriteAt(int layer, int x, int y, int addend, int klass) {
  if (!OnScreen(x, y)) return;
  const int id = ClassSpriteId(klass);
  if (id < 0) return;
  PutSprite(layer, x, y, MapSpriteSizeKind(id), 0, GetMapSpriteTile(id) + kMapSpriteVramTile + addend);
}

MapFigureBox ListFigureBox(int sizeKind, int x, int y) {
  MapFigureBox box = MapSpriteFigureBox(sizeKind, x, y);
  // Lines up the right edges, so a wide figure grows only to the left: at x 40 a 32-pixel one
  // spans 24 to 56 and a 16-pixel one 40 to 56.
  box.x = x + 16 - box.width;
  return box;
}

int UnitListFigureKind(const MapUnit* unit) { return KnownKind(UnitMapSpriteId(unit)); }

int ClassListFigureKind(int klass) { return KnownKind(ClassSpriteId(klass)); }

void PutUnitListFigure(int layer, int x, int y, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  const int attributes = UnitAttributes(unit, id);
  const int kind = MapSpriteSizeKind(id);
  PutSprite(layer, ListFigureBox(kind, x, y), kind, 0, attributes);
}

void PutUnitListFigureGrey(int layer, int x, int y, int addend, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  const int attributes = UnitGreyAttributes(unit, id, addend);
  const int kind = MapSpriteSizeKind(id);
  PutSprite(layer, ListFigureBox(kind, x, y), kind, 0, attributes);
}

void PutClassListFigure(int layer, int x, int y, int addend, int klass) {
  if (!OnScreen(x, y)) return;
  const int id = ClassSpriteId(klass);
  if (id < 0) return;
  const int attributes = GetMapSpriteTile(id) + kMapSpriteVramTile + addend;
  const int kind = MapSpriteSizeKind(id);
  PutSprite(layer, ListFigureBox(kind, x, y), kind, 0, attributes);
}

namespace {

// A figure in its foot cell: a 16 x 16 one as the other puts draw it, a
// larger one at half size about the cell's middle.
void PutCellFigure(int layer, int x, int y, int sizeKind, int attributes) {
  if (sizeKind != kMapSprite16x32 && sizeKind != kMapSprite32x32) {
    PutSprite(layer, x, y, sizeKind, 0, attributes);
    return;
  }
  int boxX = 0;
  int boxY = 0;
  CellFigureCorner(sizeKind, x, y, &boxX, &boxY);
  QueueSprite(layer, boxX, boxY, kCellFigureLists[sizeKind], attributes);
}

}  // namespace

MapFigureBox CellFigureBox(int sizeKind, int x, int y) {
  const MapFigureBox full = MapSpriteFigureBox(sizeKind, x, y);
  if (sizeKind != kMapSprite16x32 && sizeKind != kMapSprite32x32) return full;
  // The halved figure is centred in the cell and stands on its bottom edge. At (40, 48) a 16 x 32
  // figure becomes 8 x 16 at (44, 48), and a 32 x 32 one fills the cell.
  return {x + 8 - full.width / 4, y + 16 - full.height / 2, full.width / 2, full.height / 2};
}

void PutUnitCellFigure(int layer, int x, int y, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  PutCellFigure(layer, x, y, MapSpriteSizeKind(id), UnitAttributes(unit, id));
}

void PutUnitCellFigureGrey(int layer, int x, int y, int addend, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  PutCellFigure(layer, x, y, MapSpriteSizeKind(id), UnitGreyAttributes(unit, id, addend));
}

void PutClassCellFigure(int layer, int x, int y, int addend, int klass) {
  if (!OnScreen(x, y)) return;
  const int id = ClassSpriteId(klass);
  if (id < 0) return;
  PutCellFigure(layer, x, y, MapSpriteSizeKind(id), GetMapSpriteTile(id) + kMapSpriteVramTile + addend);
}

// Shows what LoadMoveSlotSprite placed in the slot and a slot copy brought to video memory. klass
// only decides the size, so it must match the loaded sprite.
void PutMoveSlotSprite(int layer, int x, int y, int addend, int klass, int moveSlot) {
  if (!OnScreen(x, y) || moveSlot < 0 || moveSlot > 3) return;
  const int id = ClassSpriteId(klass);
  if (id < 0) return;
  GetMapSpriteTile(id);
  const int kind = MapSpriteSizeKind(id);
  if (kind < 0 || kind > kMapSprite32x32) return;
  // The slot holds 16 x 16 pictures at the bottom of a 16 x 32 cell.
  const int drawn = kind == kMapSprite32x32 ? kMapSprite32x32 : kMapSprite16x32;
  // The 1 matches the one-tile shift in CopyMoveSlotRows; addend supplies the base tile, palette
  // and priority.
  PutSprite(layer, x, y, drawn, 0, addend + MapSpriteSlotTile(kMoveSlotCells[moveSlot]) + 1);
}

void PutUnitSpriteWindowPair(int layer, int x, int y, int addend, const MapUnit* unit) {
  if (!OnScreen(x, y)) return;
  const int id = UnitMapSpriteId(unit);
  const int attributes = GetMapSpriteTile(id) + kMapSpriteVramTile + addend;
  const int kind = MapSpriteSizeKind(id);
  // Both sprites cover the same dots. The window-mode one is not visible itself but opens the
  // object window in the figure's outline, so effects can be limited to that shape.
  PutSprite(layer, x, y, kind, 1, attributes);
  PutSprite(layer, x, y, kind, 2, attributes);
}

void PutClassSpriteClipped(int klass, int layer, int x, int y, int attributes, bool semiTransparent) {
  // Here (x, y) is the middle of the figure's bottom edge, not its cell's corner, which is why the
  // limits differ from OnScreen.
  if (x < -16 || x > 256 || y < -32 || y > 192) return;
  const int id = ClassSpriteId(klass);
  if (id < 0) return;
  GetMapSpriteTile(id);
  const int kind = MapSpriteSizeKind(id);
  if (kind < 0 || kind > kMapSprite32x32) return;
  constexpr int kCentreX[3] = {-8, -8, -16};
  constexpr int kCentreY[3] = {-16, -32, -32};
  // The caller's attributes name the top of a 16 x 32 cell. A small picture lies in its lower
  // half, two rows of 32 tiles further on.
  const int tileAttributes = attributes + (kind == kMapSprite16x16 ? 64 : 0);
  QueueSprite(layer, x + kCentreX[kind], y + kCentreY[kind], kSizeLists[semiTransparent ? 1 : 0][kind],
              tileAttributes);
}

// --- Dissolve ---------------------------------------------------------------

const uint8_t kMapSpriteDissolveOrder[64] = {
    21, 41, 57, 44, 25, 29, 0,  7,  8,  9,  23, 26, 49, 12, 33, 28, 24, 43, 27, 19, 4,  11,
    53, 42, 38, 54, 45, 47, 6,  2,  17, 48, 31, 61, 37, 51, 13, 16, 58, 39, 3,  50, 35, 40,
    63, 55, 10, 20, 1,  18, 62, 46, 30, 32, 5,  34, 52, 56, 59, 14, 36, 15, 22, 60,
};

// Clears one pixel of each 8 x 8 tile per step, so steps 0 to 63 together empty the figure. It
// edits the cached pictures, so every unit drawn from the same sprite id dissolves along with this
// one.
void BuildMapSpriteFrame(const MapUnit* unit, int step) {
  const int id = UnitMapSpriteId(unit);
  if (id < 0 || id >= kMapSpriteCacheSize || gMapSpriteCache.tileHalf[id] == 0xFF) return;
  const int tile = gMapSpriteCache.tileHalf[id] * 2;
  const int kind = MapSpriteSizeKind(id);
  const int width = kind == kMapSprite32x32 ? 4 : 2;
  // A 16 x 16 sprite owns only the two rows it was loaded into.
  const int rows = kind == kMapSprite16x16 ? 2 : 4;
  if (tile * 32 + (rows - 1) * kMapSpriteRowBytes + width * 32 > kMapSpriteFrameBytes) return;
  const int p = kMapSpriteDissolveOrder[step & 63];
  // Two pixels share a byte, the left one in the low half. Step 0 gives p 21, row 2 and column 5
  // of the tile: byte 10, whose high half is cleared.
  const uint8_t keep = p % 2 ? 0x0F : 0xF0;
  for (int frame = 0; frame < 3; ++frame) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < width; ++column) {
        gMapSpriteFrames[frame][(tile + row * 32 + column) * 32 + p / 2] &= keep;
      }
    }
  }
  for (int row = 0; row < rows; ++row) {
    const int offset = tile * 32 + row * kMapSpriteRowBytes;
    // Writes picture 0 at once, whatever the idle phase. The other buffers lost the same pixel, so
    // later idle copies do not bring it back.
    std::memcpy(SpriteVram() + offset, gMapSpriteFrames[0] + offset, static_cast<size_t>(width) * 32);
  }
  // Forgets the emptied pictures, so the next request loads the sprite afresh into a new slot. The
  // old slot is not reused until the cache is reset.
  if (step == 63) gMapSpriteCache.tileHalf[id] = 0xFF;
}
