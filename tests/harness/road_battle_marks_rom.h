// The road's marks over the battle scene: the level-up box's rising
// arrows, gain figures and sparkles, and the sparks of a plain hit and a
// critical blow. Made up for the tests; no data of any real cartridge.
#pragma once

#include <cstdint>

#include "tests/harness/rom_builder.h"

namespace road_battle_marks {

// The arrows' fixed colours (sprite palette 1 of the level-up box).
constexpr uint16_t kGainFigureColour = 0x7FFF;  // the readable font's white: "+1" reads
constexpr uint16_t kArrowOutline = 0x0842;

// The critical blow's spark: its brightest colour (the first of its
// fading steps), which a plain hit never shows.
constexpr uint16_t kCriticalSparkFirst = 0x7FFF;

// The marks' sheet (sprite rows of 32 tiles) holds the gain slots first
// (tiles 0-17 and the row below them), then the arrows and the sparkles:
// the sparkles' tiles, relative to the sheet, from the small one's.
constexpr int kMarkSparkleFirstTile = 22;
constexpr int kMarkSparkleEndTile = kMarkSparkleFirstTile + 5;

void PutLevelupMarks(RomBuilder& rom);
void PutCriticalSpark(RomBuilder& rom);
// A plain hit's small warm spark.
void PutHitSpark(RomBuilder& rom);

}  // namespace road_battle_marks
