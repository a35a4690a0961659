/*
 * Encodes a five-animation sprite file and writes it, with compressed tiles, where the class
 * sprite table points. Install does so for a list of classes, adds the class sheet and map-sprite
 * record of each, then installs the ROM and builds the map-sprite table. PutWalkingFigure writes
 * just one class's animation and graphics, from tiles the caller supplies. Class ids start at 1,
 * since the table is indexed by the id minus one.
 */
#include "tests/harness/world_map_units_rom.h"

#include <array>
#include <vector>

#include "data/world_map_class_sprites.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_sprite_rom.h"

namespace world_map_units_rom {

namespace {

using Words = std::vector<uint16_t>;

// Header, frame table, animation list, scripts, frames: offsets in bytes
// from the tables they start.
Words AnimationFile(int firstWalkTile) {
  constexpr size_t kFrameTable = 2;
  constexpr size_t kAnimList = kFrameTable + kAnimationCount;
  size_t at = kAnimList + kAnimationCount;
  Words file(at);
  file[0] = static_cast<uint16_t>(2 * kFrameTable);
  file[1] = static_cast<uint16_t>(2 * kAnimList);
  Words body;
  for (int a = 0; a < kAnimationCount; ++a) {
    // Offsets count bytes from the list, not from the file: with at = 12 and kAnimList = 7, script
    // 0 gets 2 * (12 + 0 - 7) = 10 and script 1, four words on, gets 18.
    file[kAnimList + a] = static_cast<uint16_t>(2 * (at + body.size() - kAnimList));
    body.insert(body.end(), {kFrameDuration, static_cast<uint16_t>(a), 0, 0xFFFF});
  }
  for (int a = 0; a < kAnimationCount; ++a) {
    // Frames follow the 20 script words in body, so frame 0 gets 2 * (12 + 20 - 2) = 60 and each
    // later one 10 more.
    file[kFrameTable + a] = static_cast<uint16_t>(2 * (at + body.size() - kFrameTable));
    // One square sprite of size 1 at (-8, -16), source tile 4 a.
    const uint16_t y = static_cast<uint16_t>(-16 & 0xFF);
    const uint16_t x = static_cast<uint16_t>(-8 & 0x1FF);
    body.insert(body.end(), {1, y, static_cast<uint16_t>(x | 1 << 14), 0,
                             static_cast<uint16_t>(a == 0 ? firstWalkTile : 4 * a)});
  }
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace

void PutWalkingFigure(RomBuilder& rom, int classId, const std::vector<uint8_t>& tiles) {
  const WorldMapClassSprite& entry = kWorldMapClassSpriteTable[classId - 1];
  const Words animation = AnimationFile(0);
  rom.PutBytes(entry.animation,
               {reinterpret_cast<const uint8_t*>(animation.data()), animation.size() * sizeof(uint16_t)});
  rom.PutBytes(entry.graphics, EncodeLz77(tiles));
}

// The sum wraps at 256: class 10, tile 250 gives 4.
uint8_t GraphicsByte(int classId, int tile) { return static_cast<uint8_t>(classId + tile); }

void Install(RulesRom& rom, std::initializer_list<int> classes, int farClass, int oversizedClass) {
  RomBuilder& builder = rom.Builder();
  std::array<map_sprite_rom::Record, map_sprite_rom::kRecordCount> records = map_sprite_rom::ExampleRecords();
  for (int klass : classes) {
    const Words animation = AnimationFile(klass == farClass ? kFarTile : 0);
    const int sprite = klass - 1;  // a 16 x 16 example record
    // Replaces an example record, so a class id may not exceed kRecordCount.
    records[static_cast<size_t>(sprite)].sizeKind = 0;
    records[static_cast<size_t>(sprite)].address = map_sprite_rom::AddPictures(builder, 0, sprite);
    ClassSheet sheet{};
    sheet.number = static_cast<uint8_t>(klass);
    sheet.mapSprite = static_cast<uint8_t>(sprite);
    rom.PutClass(klass, sheet);
    const WorldMapClassSprite& entry = kWorldMapClassSpriteTable[klass - 1];
    builder.PutBytes(entry.animation, {reinterpret_cast<const uint8_t*>(animation.data()),
                                       animation.size() * sizeof(uint16_t)});
    std::vector<uint8_t> tiles(klass == oversizedClass ? 0x2201 : 32 * kGraphicsTiles);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = GraphicsByte(klass, static_cast<int>(i / 32));
    builder.PutBytes(entry.graphics, EncodeLz77(tiles));
  }
  map_sprite_rom::PutTable(builder, kMapSpriteTable, records);
  rom.Install();
  // Reads the table through its console address, so the ROM must already be installed.
  BuildMapSpriteTable(reinterpret_cast<const uint8_t*>(uintptr_t{kMapSpriteTable}));
  ResetMapSpriteCache();
}

}  // namespace world_map_units_rom
