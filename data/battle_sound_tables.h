// The battle's terrain sounds: which sound family a terrain takes, and the
// eight tables of footstep, landing and movement sounds, one row of eight
// ids per family.
#pragma once

#include <cstdint>

constexpr int kFirstSoundTerrain = 6;
constexpr int kTerrainSoundKindCount = 57;  // terrains 6..62
extern const uint8_t kTerrainSoundKindTable[kTerrainSoundKindCount];

// Tables A to H; a row is a terrain sound family 0..6, an entry is side +
// the unit's size offset (0, 2, 4 or 6).
enum TerrainSoundTableId {
  kSoundTableA,
  kSoundTableB,
  kSoundTableC,
  kSoundTableD,
  kSoundTableE,
  kSoundTableF,
  kSoundTableG,
  kSoundTableH,
  kTerrainSoundTableCount
};
constexpr int kTerrainSoundFamilies = 7;
constexpr int kTerrainSoundEntries = 8;
using TerrainSoundRow = uint16_t[kTerrainSoundEntries];
struct TerrainSoundTableSet {
  TerrainSoundRow rows[kTerrainSoundTableCount][kTerrainSoundFamilies];
};
extern const TerrainSoundTableSet kTerrainSoundTables;

// The sound of each animation command code from 25 to 123; the codes with
// actions of their own (and those that do nothing) have none.
enum AnimSoundKind : uint8_t {
  kAnimSoundNone,
  kAnimSoundFixed,        // `sound`
  kAnimSoundBySide,       // `sound` on the left, `rightSound` on the right
  kAnimSoundBySideHalf,   // the same at half volume
  kAnimSoundTerrain,      // table `sound`, entry side + size offset
  kAnimSoundHeavyStep,    // table A; entry side + 4 against animations 188-191
  kAnimSoundTableAEntry,  // table A, entry side + `sound`
  kAnimSoundHit,          // `sound` for a blow that leaves HP, or the kill and no-damage sounds
};

struct AnimSoundCommand {
  AnimSoundKind kind;
  uint16_t sound;
  uint16_t rightSound;
};

constexpr int kFirstAnimSoundCode = 25;
constexpr int kLastAnimSoundCode = 123;
constexpr int kAnimSoundCodeCount = kLastAnimSoundCode - kFirstAnimSoundCode + 1;
extern const AnimSoundCommand kAnimSoundCommands[kAnimSoundCodeCount];
