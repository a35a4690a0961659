/*
 * Fills a test ROM image with made-up graphics, animations, monster chapters and silent songs at
 * the fixed addresses where they are looked up. Colours, tiles and classes follow simple formulas,
 * so a value found later tells which entry it came from. The data goes in through the ROM builder,
 * but the monster chapters also overwrite the chapter tables in memory. The sound probe adds its
 * songs when constructed, so construct it before the ROM is installed and call Boot after.
 */
#include "tests/harness/world_map_effects_rom.h"

#include <iterator>

#include "data/world_map_monster_tables.h"
#include "data/world_map_tables.h"
#include "engine/sound/music_player.h"
#include "events/event_triggers.h"
#include "rules/chapter_data.h"
#include "tests/harness/encoders.h"

namespace world_map_effects_rom {

namespace {

void PutColors(RomBuilder& rom, uint32_t address, int count, uint16_t (*color)(int)) {
  for (int i = 0; i < count; ++i) rom.Put16(address + 2u * static_cast<uint32_t>(i), color(i));
}

// The palettes' ranges do not overlap (0x100 to 0x10F here, 0x200 to 0x20F for the beam, 0x1000
// and up for the ring), so one colour identifies its palette.
uint16_t SparklePaletteColor(int i) { return static_cast<uint16_t>(0x100 + i); }
uint16_t BeamPaletteColor(int i) { return static_cast<uint16_t>(0x200 + i); }

// Tiles of one byte value each: tile t holds t + 1 throughout.
std::vector<uint8_t> NumberedTiles(int count) {
  std::vector<uint8_t> bytes(32u * static_cast<size_t>(count));
  // Counting from 1 keeps every tile inked; tile 255 would wrap to 0.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 32 + 1);
  return bytes;
}

void PutBytesAt(RomBuilder& rom, uint32_t address, const std::vector<uint8_t>& bytes) {
  rom.PutBytes(address, bytes);
}

}  // namespace

uint16_t RingColor(int i) { return static_cast<uint16_t>(0x1000 + 3 * i); }

void PutSparkleGraphics(RomBuilder& rom) {
  PutColors(rom, 0x0911A000, 16, SparklePaletteColor);
  // Starts right behind the 16 sparkle colours (32 bytes), so neither palette can grow or move
  // alone.
  PutColors(rom, 0x0911A020, 32, RingColor);
  // The packed stream must fit the 400 bytes before the sparkle palette, though the tiles unpack
  // to 768.
  PutBytesAt(rom, 0x09119E70, EncodeLz77(NumberedTiles(24)));
}

void PutBeamGraphics(RomBuilder& rom) {
  PutColors(rom, 0x09121FB0, 16, BeamPaletteColor);
  // The tiles share the little room before the palette.
  PutBytesAt(rom, 0x09121F38, EncodeLz77(std::vector<uint8_t>(64, 0x11)));
  const std::vector<uint8_t> block = {1, 2, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  PutBytesAt(rom, 0x09121FD0, EncodeLz77(block));
}

// Each offset counts from the start of its own table: 4 + 12 puts frame 0 at byte 16, 6 + 2 puts
// animation 0 at byte 8. A word added in between shifts these.
std::vector<uint8_t> AnimationFile(int frames, bool loop) {
  const uint16_t words[] = {
      4,   // the frame table at byte 4
      6,   // the animation list at byte 6
      12,  // frame 0 at byte 16, from the frame table
      2,   // animation 0 at byte 8, from the list
      // Animation 0: the frame for `frames` frames, then the end or a loop.
      static_cast<uint16_t>(frames),
      0,
      0,
      static_cast<uint16_t>(loop ? 0xFFFF : 1),
      // Frame 0: one square sprite of size 1, source tile 0.
      1,
      0,
      1 << 14,
      0,
      0,
  };
  std::vector<uint8_t> bytes;
  for (const uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

void PutMonsterAnimations(RomBuilder& rom, int puffFrames, int resultFrames) {
  PutBytesAt(rom, 0x09119CC4, AnimationFile(puffFrames, false));
  PutBytesAt(rom, 0x0913098C, AnimationFile(resultFrames, false));
  PutBytesAt(rom, 0x08A4D444, AnimationFile(4, true));
  PutBytesAt(rom, 0x08A54240, EncodeLz77(NumberedTiles(4)));
  const uint32_t result = rom.Add(EncodeLz77(NumberedTiles(4)));
  for (uint32_t language = 0; language < 5; ++language) {
    rom.Put32(0x090BF844 + 4 * language, result);
    // Each language gets its own negative value, -4 down to -8, while all five share one picture.
    rom.Put16(0x08412254 + 2 * language, static_cast<uint16_t>(-4 - static_cast<int>(language)));
  }
}

// Distinct while locations stay below 10: location 2, choice 1 gives 13.
int MonsterClass(int location, int choice) { return 1 + location + 10 * choice; }

void PutMonsterChapters(RulesRom& rom, int firstAsset) {
  RomBuilder& builder = rom.Builder();
  int asset = firstAsset;
  for (int column = 0; column < 2; ++column) {
    for (int i = 0; i < kTimeMonsNodeCount; ++i) {
      const int chapter = kWorldMapNodeTable[kTimeMonsNodeList[i]].chapter[column];
      std::vector<uint8_t> record(kChapterEventDataBytes, 0);
      for (int k = 0; k < kSkirmishGroupChoices; ++k) {
        const uint32_t group =
            builder.Add(std::vector<uint8_t>{1, static_cast<uint8_t>(MonsterClass(i, k)), 0, 0});
        for (int b = 0; b < 4; ++b)
          record[static_cast<size_t>(kChapterSkirmishGroupOffset + 4 * k + b)] =
              static_cast<uint8_t>(group >> 8 * b);
      }
      gChapterTable[chapter] = {};
      // The id is kept in one byte, so firstAsset plus two columns of nodes must stay within 255.
      gChapterTable[chapter].eventDataAsset = static_cast<uint8_t>(asset);
      gChapterAvailable[chapter] = 1;
      rom.PutChapterAsset(asset++, builder.Add(record));
    }
  }
}

SoundProbe::SoundProbe(RomBuilder& rom) : songs_(rom) {
  songs_.SetAllPlayers();
  const TrackWriter track = TrackWriter().Command(song::kEnd);
  for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
    // Song i plays on player i, which is how Take maps a player back to its sound.
    songs_.SetSong(kSounds[i], songs_.AddSong({&track, 1}, 0), i);
  }
}

void SoundProbe::Boot() { SoundInit(); }

std::vector<int> SoundProbe::Take() {
  std::vector<int> played;
  for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
    MusicPlayer* player = GetMusicPlayer(i);
    if (player->song != 0) played.push_back(kSounds[i]);
    // Cleared so the next call reports only newer starts; a sound started twice between calls is
    // listed once.
    player->song = 0;
  }
  return played;
}

}  // namespace world_map_effects_rom
