#include "tests/harness/road_faces_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "events/text/face_portraits.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/road_battle_scene_rom.h"
#include "tests/harness/rom_builder.h"

namespace road_faces {
namespace {

using choice_screens_rom::TileSheet;

constexpr uint32_t kPortraitBlock = 0x087B6A2C;
constexpr uint32_t kPortraitBlockHighMouth = 0x087B6AE4;

struct Look {
  uint16_t hair;
  uint16_t coat;
};
// Ardan, Brisa, Corvo, Dorn, Delia (the recruit); then every other face id
// (the convoy's image, the shopkeepers), in a look no unit has, so that none
// of them reads as a unit's face in another's coat.
constexpr Look kLooks[] = {
    {Rgb(14, 8, 2), road_battle_scene::kPlayerCoat},
    {Rgb(28, 24, 8), road_battle_scene::kPlayerCoat},
    {Rgb(4, 4, 4), road_battle_scene::kEnemyCoat},
    {Rgb(18, 18, 20), road_battle_scene::kEnemyCoat},
    {Rgb(24, 10, 4), Rgb(6, 20, 8)},
};
constexpr Look kPlainLook = {kOtherFacesHair, Rgb(16, 6, 20)};

// A face on a canvas `scale` x 8 pixels wide: a coat, a neck, a round head
// with hair over its top, two eyes and a mouth. `put` takes (x, y, ink).
template <typename Put>
void DrawFace(int width, int height, Put put) {
  const int cx = width / 2;
  const int cy = height * 17 / 40;
  const int rx = width / 4, ry = height / 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int dx = x - cx, dy = y - cy;
      const int head = dx * dx * ry * ry + dy * dy * rx * rx;
      const int edge = rx * rx * ry * ry;
      int ink = 0;
      if (y > height * 3 / 4 && std::abs(dx) < width * 3 / 8) ink = kCoat;
      if (y > height * 5 / 8 && y <= height * 3 / 4 + 1 && std::abs(dx) < width / 10) ink = kSkin;
      if (head <= edge) ink = dy < -ry / 3 ? kHair : kSkin;
      if (head <= edge && head > edge * 3 / 4) ink = kOutline;
      if (ink) put(x, y, ink);
    }
  }
  const int eyeY = cy + ry / 8;
  for (const int ex : {cx - rx / 2, cx + rx / 2 - 1}) {
    for (int y = 0; y < (height > 40 ? 3 : 2); ++y) {
      put(ex, eyeY + y, kEyes);
      if (height > 40) put(ex + 1, eyeY + y, kEyes);
    }
  }
  for (int x = cx - rx / 3; x <= cx + rx / 3; ++x) put(x, cy + ry / 2, kMouth);
}

std::vector<uint8_t> FaceColours(const Look& look) {
  std::vector<uint8_t> bytes(32, 0);
  const uint16_t colours[] = {0, Rgb(3, 3, 3), kFaceSkin, look.hair, Rgb(2, 2, 6), look.coat, Rgb(20, 8, 8)};
  for (size_t i = 0; i < std::size(colours); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(colours[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
  }
  return bytes;
}

// A portrait tile (column, row of the 8 x 10 tile face) on its sheet.
uint16_t PortraitSheetTile(int column, int row) {
  if (row < 4) return static_cast<uint16_t>(32 * row + column);
  if (row < 8) return static_cast<uint16_t>(8 + 32 * (row - 4) + column);
  // The last two rows in two 32 x 16 halves, the left from tile 16, the
  // right from tile 80.
  const int half = column < 4 ? 16 : 80;
  return static_cast<uint16_t>(half + 32 * (row - 8) + column % 4);
}

// The face's mouth: the rows and first column of the 4 x 2 tiles that the
// talking mouth takes (its closed frame is the face's own picture there).
constexpr int kMouthRow = 5;
constexpr int kMouthColumn = 2;
// Where a sheet keeps its closed mouth's two rows of four tiles: a portrait
// drawn on a background lays them over the face's open mouth.
constexpr int kClosedMouthTiles[2] = {28, 60};

// The portrait sheet: 64 x 80 pixels in the pieces the face sprites show
// (the top 32 rows in tiles 0-7, the next 32 in tiles 8-15, the last 16 in
// two 32 x 16 halves from tiles 16 and 80) on a sheet 32 tiles wide, and
// the closed mouth in its own tiles.
std::vector<uint8_t> PortraitSheet() {
  TileSheet sheet(32, 4);
  DrawFace(64, 80, [&](int x, int y, int ink) {
    if (y < 32) {
      sheet.Pixel(x, y, ink);
    } else if (y < 64) {
      sheet.Pixel(64 + x, y - 32, ink);
    } else {
      sheet.Pixel(128 + x % 32, y - 64 + (x < 32 ? 0 : 16), ink);
    }
  });
  std::vector<uint8_t> bytes = sheet.Bytes();
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      const size_t from = PortraitSheetTile(kMouthColumn + column, kMouthRow + row);
      const size_t to = static_cast<size_t>(kClosedMouthTiles[row] + column);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(32 * from), 32,
                  bytes.begin() + static_cast<std::ptrdiff_t>(32 * to));
    }
  }
  return bytes;
}

// Six mouth frames of 4 x 2 tiles, every one the face's closed mouth.
std::vector<uint8_t> MouthFrames(const std::vector<uint8_t>& sheet) {
  std::vector<uint8_t> frames;
  for (int frame = 0; frame < 6; ++frame) {
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 4; ++column) {
        const size_t tile = PortraitSheetTile(kMouthColumn + column, kMouthRow + row);
        frames.insert(frames.end(), sheet.begin() + static_cast<std::ptrdiff_t>(32 * tile),
                      sheet.begin() + static_cast<std::ptrdiff_t>(32 * tile + 32));
      }
    }
  }
  return frames;
}

// The portrait as a background shows it: 10 x 9 tiles, the face's top nine
// rows in columns 1-8; columns 0 and 9 show sheet tile 0, which is blank.
std::vector<uint8_t> PortraitBlock() {
  std::vector<uint16_t> entries;
  for (int row = 0; row < 9; ++row)
    for (int column = 0; column < 10; ++column)
      entries.push_back(column == 0 || column == 9 ? 0 : PortraitSheetTile(column - 1, row));
  return choice_screens_rom::TileBlockBytes(10, 9, entries);
}

// The small portrait: 32 x 32 pixels, four tiles a row.
std::vector<uint8_t> SmallPortrait() {
  TileSheet sheet(4, 4);
  DrawFace(32, 32, [&](int x, int y, int ink) { sheet.Pixel(x, y, ink); });
  return sheet.Bytes();
}

}  // namespace

void PutFaces(RomBuilder& rom) {
  const std::vector<uint8_t> sheet = PortraitSheet();
  const uint32_t portrait = rom.Add(EncodeLz77(sheet));
  const uint32_t small = rom.Add(EncodeLz77(SmallPortrait()));
  // The mouth never moves: every frame is the closed one.
  const uint32_t mouth = rom.Add(MouthFrames(sheet));
  // The block the status screens draw a portrait by (faces with a high mouth
  // take the second; the road's faces have none, and show the same).
  for (const uint32_t block : {kPortraitBlock, kPortraitBlockHighMouth}) rom.PutBytes(block, PortraitBlock());
  std::vector<uint32_t> palettes;
  for (const Look& look : kLooks) palettes.push_back(rom.Add(FaceColours(look)));
  const uint32_t plain = rom.Add(FaceColours(kPlainLook));
  const uint32_t table = rom.Allocate(static_cast<size_t>(kFaceRomRecordSize) * kFaceIdCount);
  constexpr uint8_t kNeverBlinks = 5;
  for (int id = 1; id < kFaceIdCount; ++id) {
    const int character = id - PortraitOf(0);
    const bool own = character >= 1 && character <= static_cast<int>(std::size(kLooks));
    const uint32_t at = table + static_cast<uint32_t>(id * kFaceRomRecordSize);
    rom.Put32(at, portrait);
    rom.Put32(at + 4, small);
    rom.Put32(at + 8, own ? palettes[static_cast<size_t>(character - 1)] : plain);
    rom.Put32(at + 12, mouth);
    rom.Put32(at + 16, 0);
    rom.Put8(at + 20, kMouthColumn + 2);  // mouth x and y, eyes x and y in tiles
    rom.Put8(at + 21, kMouthRow);
    rom.Put8(at + 22, 4);
    rom.Put8(at + 23, 4);
    rom.Put8(at + 24, kNeverBlinks);
  }
}

}  // namespace road_faces
