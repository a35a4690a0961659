#include "tests/harness/road_rom_tables.h"

#include <cstdint>
#include <vector>

#include "data/class_change_data.h"
#include "data/efx_address_lists.h"
#include "data/rom_table_finder.h"
#include "data/side_sequence_tables.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/anims/item_effect_anims.h"
#include "mapplay/anims/trap_damage_anims.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_picture_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/side_sequence_rom.h"

namespace road_rom_tables {
namespace {

// A frame map of 4 x 4 entries: its size header (width and height less
// one), then the entries, compressed (entries unlike the header, which the
// stream must carry as plain bytes). Read as a picture's tilemap, the
// second byte of its compressed header, its size 34, would be the height:
// taller than any picture's, so a list of frame maps does not read as the
// wide event picture's record.
std::vector<uint8_t> FrameMap() {
  std::vector<uint8_t> map = {3, 3};
  for (int entry = 0; entry < 4 * 4; ++entry) map.insert(map.end(), {0x12, 0x34});
  return map;
}
const std::vector<uint8_t> kFrameMap = FrameMap();
uint32_t AddFrameMap(RomBuilder& rom) { return rom.Add(EncodeLz77(kFrameMap)); }

// `count` frame maps, their addresses in a list of their own.
void PutFrameMapList(RomBuilder& rom, int count, uint32_t first = 0) {
  std::vector<uint32_t> maps;
  for (int n = 0; n < count; ++n) {
    if (n == 0 && first) {
      rom.PutBytes(first, EncodeLz77(kFrameMap));
      maps.push_back(first);
    } else {
      maps.push_back(AddFrameMap(rom));
    }
  }
  const uint32_t list = rom.Allocate(4 * maps.size());
  for (size_t n = 0; n < maps.size(); ++n) rom.Put32(list + 4 * static_cast<uint32_t>(n), maps[n]);
}

// The event effects' frames: tiles, colours and a frame map each. The
// colours start with white, which no picture's tile map starts with: the
// records do not read as event pictures.
void PutEventEffectFrames(RomBuilder& rom) {
  const uint32_t tiles = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0)));
  std::vector<uint8_t> white(32, 0);
  white[0] = 0xFF;
  white[1] = 0x7F;
  const uint32_t colours = rom.Add(white);
  const uint32_t map = AddFrameMap(rom);
  const uint32_t list = rom.Allocate(12u * kEventEfxFrameCount);
  for (int n = 0; n < kEventEfxFrameCount; ++n) {
    const uint32_t at = list + 12u * static_cast<uint32_t>(n);
    rom.Put32(at, tiles);
    rom.Put32(at + 4, colours);
    rom.Put32(at + 8, map);
  }
}

// An address list: its pinned words where the program knows them, one word
// for each equal pair, every word the address of compressed data of its
// kind (a small blank picture or map).
void PutAddressList(RomBuilder& rom, const RomAddressList& list) {
  const std::vector<uint8_t> data =
      EncodeLz77(std::vector<uint8_t>(list.kind == kRomAddressMap ? 64 : 32, 0));
  std::vector<uint32_t> words(list.count, 0);
  auto unread = [&](int i) { return i >= list.unreadFirst && i < list.unreadFirst + list.unreadCount; };
  for (int i = 0; i < list.count; ++i) {
    if (!unread(i)) words[static_cast<size_t>(i)] = rom.Add(data);
  }
  for (int i = 0; i < list.pinCount; ++i) {
    const RomAddressPin& pin = list.pins[i];
    words[pin.index] = pin.address;
    rom.PutBytes(pin.address, data);
  }
  for (int i = 0; i < list.pairCount; ++i) words[list.equalPairs[i][1]] = words[list.equalPairs[i][0]];
  const uint32_t at = rom.Allocate(4 * words.size());
  for (size_t n = 0; n < words.size(); ++n) rom.Put32(at + 4 * static_cast<uint32_t>(n), words[n]);
}

const RomAddressList* const kAddressLists[] = {
    &kPurgeBgMapList,   &kPurgeBgGfxList,     &kLightningBgMapList,  &kDevineBgMapList,
    &kDevineBg3MapList, &kDevineBg3GfxList,   &kSuperdruidBgMapList, &kSuperdruidBgGfxList,
    &kOuraBgMapList,    &kResireBgMapList,    &kHazymoonBgMapList,   &kHazymoonBgGfxList,
    &kFenrirBg2MapList, &kMistyrainBgMapList, &kClasschgBgMapList,   &kClasschgBgGfxList,
    &kStoneBgMapList,   &kStoneBgGfxList,     &kSongBgMapList,
};

// The scene backdrop: four plain tiles, a sky in two bands over ground in
// two, 30 x 20 tiles; colours of its own, none a font's ink.
event_picture_rom::Record SceneBackdrop(RomBuilder& rom) {
  constexpr int kBands[4] = {8, 13, 16, 20};  // the rows each band ends before
  std::vector<uint8_t> tiles;
  for (int colour = 1; colour <= 4; ++colour)
    tiles.insert(tiles.end(), 32, static_cast<uint8_t>(colour * 0x11));
  std::vector<uint8_t> map = {30 - 1, 20 - 1};
  for (int row = 19; row >= 0; --row) {  // a tile block stores its bottom row first
    int band = 0;
    while (row >= kBands[band]) ++band;
    for (int column = 0; column < 30; ++column) map.insert(map.end(), {static_cast<uint8_t>(band), 0});
  }
  const auto rgb = [](int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); };
  const uint16_t colours[5] = {0, rgb(5, 6, 13), rgb(9, 7, 15), rgb(4, 11, 5), rgb(2, 7, 3)};
  std::vector<uint8_t> palette(256, 0);
  for (int c = 0; c < 5; ++c) {
    palette[static_cast<size_t>(2 * c)] = static_cast<uint8_t>(colours[c]);
    palette[static_cast<size_t>(2 * c + 1)] = static_cast<uint8_t>(colours[c] >> 8);
  }
  return {rom.Add(EncodeLz77(tiles)), rom.Add(map), rom.Add(palette)};
}

}  // namespace

void PutFinderTables(RomBuilder& rom) {
  const uint32_t pictures = rom.Allocate(12 * event_picture_rom::kCount);
  event_picture_rom::Records records = event_picture_rom::PutFullTable(rom, pictures);
  records[kSceneBackdropPicture] = SceneBackdrop(rom);
  event_picture_rom::PutTable(rom, pictures, records);
  // A word that is no ROM address before the wide picture's record: it
  // starts where it is put, not a word earlier.
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  event_picture_rom::PutFullWide(rom, rom.Allocate(4 * event_picture_rom::kWideBlocks + 8));
  // A word that is no frame map between the lists: each list stands alone.
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  PutFrameMapList(rom, kUnitReplaceFrameCount);
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  PutFrameMapList(rom, kMapEfxFrameSeqMapCount);
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  PutFrameMapList(rom, kMapEfxFrames10Count);
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  PutFrameMapList(rom, kWarpFrameMapCount, kWarpFirstFrameMap);
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  PutEventEffectFrames(rom);
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  for (const RomAddressList* list : kAddressLists) PutAddressList(rom, *list);
  rom.Add(side_sequence_rom::MotionTable(), 2);
  const uint32_t frames = rom.Allocate(kSelfThunderBgRomRecordBytes * (kSelfThunderBgFrameCount + 1));
  side_sequence_rom::PutSelfThunderTable(rom, frames, rom.Allocate(0x800));
}

}  // namespace road_rom_tables
