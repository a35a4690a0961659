// The side sequences' tables as the user's ROM stores them: the dragon's
// motion table and the self-thunder's background frames.
#pragma once

#include <cstdint>
#include <vector>

class RomBuilder;

namespace side_sequence_rom {

// How a motion table is spoiled.
enum class MotionSpoil {
  kNone,
  kRowNotAPermutation,  // row 6 names pixel 0 twice and pixel 63 never
  kRowsThreeAndFourDiffer,
  kRowOneChanged,
};

// Rows 0 and 1 as the program has them, then six pixel orders: rows 2 and
// 7 forwards, 3-5 backwards, 6 by columns.
std::vector<uint8_t> MotionTable(MotionSpoil spoil = MotionSpoil::kNone);
// The pixel (x, y) that row 2..7 names at position i in MotionTable.
void MotionPixel(int row, int i, int* x, int* y);

// Sixteen 20-byte frames and the end record at `address`, each frame's
// graphics and maps small compressed blocks placed from `dataAddress`
// (frame 0's at their fixed addresses): frame i's near map holds entries
// kSelfThunderNearEntry + i, its far map kSelfThunderFarEntry + i.
// Returns the frames' addresses as stored.
constexpr uint16_t kSelfThunderNearEntry = 0x10;
constexpr uint16_t kSelfThunderFarEntry = 0x30;
struct SelfThunderFrameAddresses {
  uint32_t gfx[16], nearMap[16], farMap[16];
};
SelfThunderFrameAddresses PutSelfThunderTable(RomBuilder& rom, uint32_t address, uint32_t dataAddress);

}  // namespace side_sequence_rom
