// The side sequences' own tables: the special sequence's flight, the
// dragon's body maps and frame tables, the dragon's motion rows and the
// self-thunder's background frames.
#pragma once

#include <cstdint>

#include "battleanim/efx_framework.h"

// One step of the special sequence's flight: the position moves from this
// entry's (x, y) to the next entry's over `duration` frames; a map of 0
// ends the flight.
struct SpecialSequenceFrame {
  uint64_t map;  // ROM address of the background map
  uint8_t duration;
  int8_t x;
  uint8_t y;
  uint8_t soundKind;  // 0 none, 1 and 2 below
  uint8_t zero[4];
};
static_assert(sizeof(SpecialSequenceFrame) == 16);
constexpr int kSpecialSequenceFrameCount = 15;
extern const SpecialSequenceFrame kSpecialSequenceFrames[kSpecialSequenceFrameCount];
constexpr int kSpecialSequenceSounds[3] = {0, 230, 736};  // by sound kind

constexpr int kDragonBodyMapCount = 3;
extern const uint32_t kDragonBodyMaps[kDragonBodyMapCount];

// The body's frame tables: values index kDragonBodyMaps.
extern const EfxFrame kDragonBodyFramesA[];  // standing
extern const EfxFrame kDragonBodyFramesB[];  // short attack with item 168
extern const EfxFrame kDragonBodyFramesC[];  // long attack with item 168
extern const EfxFrame kDragonBodyFramesD[];  // short attack
extern const EfxFrame kDragonBodyFramesE[];  // long attack
extern const EfxFrame kDragonBodyFramesF[];  // dodging

// Motion rows: count pairs, read as pair i mod count. Rows 0 and 1 are the
// shudder's and the camera's shakes; rows 2-7 are six orders of the 64
// pixels of a tile, found in the user's ROM at start-up.
struct DragonMotionPair {
  int16_t x, y;
};
struct DragonMotionRow {
  int16_t count;
  const DragonMotionPair* pairs;
};
constexpr int kDragonMotionRowCount = 8;
constexpr int kDragonMotionPixelRows = 6;  // rows 2-7
constexpr int kDragonMotionPixels = 64;
extern const DragonMotionPair kDragonMotionRow0[5];
extern const DragonMotionPair kDragonMotionRow1[40];
// Rows 2-7 as found; their count is 0 when the ROM gave none.
extern DragonMotionPair gDragonMotionPixelRows[kDragonMotionPixelRows][kDragonMotionPixels];
extern int16_t gDragonMotionPixelRowCount;
DragonMotionRow DragonMotionRowOf(int row);  // count 0 for rows outside 0-7

// The whole motion table in the ROM: rows 0-7 back to back, each a signed
// 16-bit count and count pairs of signed 16-bit x and y.
constexpr int kDragonMotionRomBytes = 2 * (1 + 2 * 5) + 2 * (1 + 2 * 40) + 6 * 2 * (1 + 2 * 64);
bool DragonMotionTableFingerprint(const uint8_t* records, uint32_t address);
void BuildDragonMotionTable(const uint8_t* records);  // null: rows 2-7 empty

// "efxSelfThunderBG": 16 frames of 4, each with its graphics, near and far
// maps and palette, found in the user's ROM at start-up (20-byte records
// ended by a duration of -1).
struct SelfThunderBgFrame {
  int32_t duration;
  uint32_t gfx, nearMap, farMap, palette;
};
constexpr int kSelfThunderBgFrameCount = 16;
constexpr int kSelfThunderBgFrameLength = 4;
constexpr int kSelfThunderBgRomRecordBytes = 20;
extern SelfThunderBgFrame gSelfThunderBgFrames[kSelfThunderBgFrameCount];  // durations 0 when not found
bool SelfThunderBgTableFingerprint(const uint8_t* records, uint32_t address);
void BuildSelfThunderBgTable(const uint8_t* records);
