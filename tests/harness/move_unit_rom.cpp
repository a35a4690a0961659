#include "tests/harness/move_unit_rom.h"

#include "tests/harness/encoders.h"

namespace move_unit_rom {

namespace {

void Put16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The one sprite of an animation's frame: its three attributes and the
// graphics' tile it shows.
struct FrameSprite {
  int attribute0, attribute1, attribute2, sourceTile;
};

template <typename SpriteOf>  // FrameSprite (int animation)
std::vector<uint8_t> AnimationFileOf(SpriteOf spriteOf) {
  // Header, frame table, frames of 5 halfwords, animation list, scripts of
  // two pairs {duration, frame} and the loop.
  constexpr size_t kFrameTable = 4;
  constexpr size_t kFrames = kFrameTable + 2 * kAnimationCount;
  constexpr size_t kFrameBytes = 10;
  constexpr size_t kList = kFrames + kFrameBytes * kAnimationCount;
  constexpr size_t kScripts = kList + 2 * kAnimationCount;
  constexpr size_t kScriptBytes = 8;
  std::vector<uint8_t> bytes(kScripts + kScriptBytes * kAnimationCount, 0);
  Put16(bytes, 0, kFrameTable);
  Put16(bytes, 2, kList);
  for (int n = 0; n < kAnimationCount; ++n) {
    const size_t frame = kFrames + kFrameBytes * static_cast<size_t>(n);
    Put16(bytes, kFrameTable + 2 * static_cast<size_t>(n), static_cast<int>(frame - kFrameTable));
    const FrameSprite sprite = spriteOf(n);
    Put16(bytes, frame, 1);  // one sprite
    Put16(bytes, frame + 2, sprite.attribute0);
    Put16(bytes, frame + 4, sprite.attribute1);
    Put16(bytes, frame + 6, sprite.attribute2);
    Put16(bytes, frame + 8, sprite.sourceTile);
    const size_t script = kScripts + kScriptBytes * static_cast<size_t>(n);
    Put16(bytes, kList + 2 * static_cast<size_t>(n), static_cast<int>(script - kList));
    Put16(bytes, script, 8);
    Put16(bytes, script + 2, n);
    Put16(bytes, script + 4, 0);
    Put16(bytes, script + 6, 0xFFFF);
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> AnimationFile() {
  return AnimationFileOf([](int n) { return FrameSprite{0, 0, n, 0}; });
}

std::vector<uint8_t> CellAnimationFile() {
  // A moving unit is drawn 8 pixels right of and 16 below its cell's
  // corner: the sprite goes back by that (y in 8 bits, x in 9).
  constexpr int kUp16 = 0x100 - 16;
  constexpr int kLeft8 = 0x200 - 8;
  constexpr int kSize16 = 0x4000;
  return AnimationFileOf([](int) { return FrameSprite{kUp16, kSize16 | kLeft8, 0, 0}; });
}

std::vector<uint8_t> SizedCellAnimationFile(int sizeKind) {
  // The cell's corner is 8 pixels left of and 16 above where the unit is
  // drawn; a tall sprite starts 16 higher, a wide one 8 further left too.
  const int up = sizeKind == 0 ? 16 : 32;
  const int left = sizeKind == 2 ? 16 : 8;
  const int shape = sizeKind == 1 ? 0x8000 : 0;      // tall
  const int size = sizeKind == 0 ? 0x4000 : 0x8000;  // 16 x 16; 16 x 32 or 32 x 32
  const FrameSprite sprite = {shape | (0x100 - up), size | (0x200 - left), 0, 0};
  return AnimationFileOf([sprite](int) { return sprite; });
}

uint32_t AddAnimationFile(RomBuilder& rom) { return rom.Add(AnimationFile()); }

uint32_t AddGraphics(RomBuilder& rom, int seed, int bytes) {
  std::vector<uint8_t> graphics(static_cast<size_t>(bytes));
  for (size_t i = 0; i < graphics.size(); ++i) graphics[i] = static_cast<uint8_t>(seed + static_cast<int>(i));
  return rom.Add(EncodeLz77(graphics));
}

void PutTable(RomBuilder& rom, uint32_t address, const Records& records) {
  for (int n = 0; n < kRecordCount; ++n) {
    const uint32_t at = address + 8u * static_cast<uint32_t>(n);
    rom.Put32(at, records[static_cast<size_t>(n)].graphics);
    rom.Put32(at + 4, records[static_cast<size_t>(n)].animation);
  }
}

Records PutFullTable(RomBuilder& rom, uint32_t address) {
  Records records{};
  const uint32_t animation = AddAnimationFile(rom);
  for (int n = 1; n < kRecordCount; ++n) records[static_cast<size_t>(n)] = {AddGraphics(rom, n), animation};
  PutTable(rom, address, records);
  return records;
}

Records PutSolidCellTable(RomBuilder& rom, uint32_t address, int colour) {
  constexpr size_t kFourTiles = 4 * 32;
  const auto pixels = static_cast<uint8_t>(colour * 0x11);
  const Record record = {rom.Add(EncodeLz77(std::vector<uint8_t>(kFourTiles, pixels))),
                         rom.Add(CellAnimationFile())};
  Records records{};
  for (int n = 1; n < kRecordCount; ++n) records[static_cast<size_t>(n)] = record;
  PutTable(rom, address, records);
  return records;
}

Records PutFigureCellTable(RomBuilder& rom, uint32_t address, int colour) {
  // A whole disc about the picture's middle, 13 pixels across: the map
  // sprites' standing figure without its eye-hole, so a moving unit keeps
  // its size and round shape and its middle tells it apart.
  std::vector<uint8_t> tiles(4 * 32, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      if (dx * dx + dy * dy > kFigureRadius * kFigureRadius) continue;
      const size_t at = static_cast<size_t>(32 * (y / 8 * 2 + x / 8) + 4 * (y % 8) + x % 8 / 2);
      tiles[at] = static_cast<uint8_t>(tiles[at] | colour << 4 * (x % 2));
    }
  }
  const Record record = {rom.Add(EncodeLz77(tiles)), rom.Add(CellAnimationFile())};
  Records records{};
  for (int n = 1; n < kRecordCount; ++n) records[static_cast<size_t>(n)] = record;
  PutTable(rom, address, records);
  return records;
}

}  // namespace move_unit_rom
