// Helpers shared by the tests of the interface pieces: a fresh process pool
// and sprite layers, the compositions queued in a layer, and synthetic ROM
// contents placed at the addresses the game reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

struct QueuedSprite {
  int x;
  int y;
  int tileBase;
  const uint16_t* list;
};

// Compositions queued in a layer, in the order they were queued.
inline std::vector<QueuedSprite> QueuedInLayer(int layer) {
  std::vector<QueuedSprite> queued;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[layer].next; node && node->list; node = node->next) {
    queued.insert(queued.begin(), {node->x, node->y, node->tileBase, node->list});
  }
  return queued;
}

// A piece's place on the screen: x1 and y1 lie just past its last pixel.
struct SpritePieceBox {
  int x0, y0, x1, y1;
  bool Meets(const SpritePieceBox& other) const {
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
};

// The boxes of a queued composition's pieces (their offsets as the sprite
// writer adds them, 8 bits of y and 9 of x, signed).
inline std::vector<SpritePieceBox> QueuedPieceBoxes(const QueuedSprite& s) {
  static constexpr int kWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
  static constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
  std::vector<SpritePieceBox> boxes;
  for (int n = 0; n < s.list[0]; ++n) {
    const uint16_t attr0 = s.list[1 + 3 * n];
    const uint16_t attr1 = s.list[2 + 3 * n];
    const int shape = attr0 >> 14 & 3;
    const int size = attr1 >> 14;
    if (shape > 2) continue;  // no such sprite shape
    const int x = s.x + (((attr1 & 0x1FF) ^ 0x100) - 0x100);
    const int y = s.y + static_cast<int8_t>(attr0 & 0xFF);
    boxes.push_back({x, y, x + kWidths[shape][size], y + kHeights[shape][size]});
  }
  return boxes;
}

// Sprite attribute fields of a one-sprite composition.
inline int ListShape(const uint16_t* list) { return list[1] >> 14; }
inline int ListSize(const uint16_t* list) { return list[2] >> 14; }
inline int ListFlips(const uint16_t* list) { return list[2] >> 12 & 3; }

class InterfaceTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
  }
  void RunTree(int tree) { ProcRunTree(gProcTreeRoots[tree]); }
  // One frame of the interface: fresh sprite layers, then tree 3.
  void RunFrame() {
    ResetSpriteLists();
    RunTree(3);
  }
};

// Every fixed ROM address the interface reads lies below this one. The ROM
// region reads back a bus pattern past an image's end, so tests extend their
// image over the tables to read zeros where they placed nothing.
inline void ExtendRomPastTables(RomBuilder& rom) { rom.Put32(0x08C00000, 0); }

// Both glyph tables of the fonts: characters `first` up to `end` (by default
// 0x20..0x7F, and the missing glyph) 8 pixels wide, each with one dot in its
// first row.
inline void PutTestFont(RomBuilder& rom, int first = 0x20, int end = 0x80) {
  std::vector<uint8_t> record(72, 0);
  record[5] = 8;
  record[8] = 3;
  const uint32_t glyph = rom.Add(record);
  for (const uint32_t table : {0x08798340u, 0x0879B248u}) {
    for (int code = first; code < end; ++code) rom.Put32(table + 4 * static_cast<uint32_t>(code), glyph);
  }
}

// Colours for the test font's palettes, which sprite fonts take too (the
// main font's, the second font's and the help box's): each colour a grey of
// its own. For fixtures whose font brings none.
inline void PutTestFontColours(RomBuilder& rom) {
  for (const uint32_t palette : {0x087B14C4u, 0x087B14E4u, 0x087B1504u}) {
    for (uint32_t i = 1; i < 16; ++i) rom.Put16(palette + 2 * i, static_cast<uint16_t>(2 * i * 0x421));
  }
}

// The help box's graphics: one compressed tile of 0x77 bytes for every row
// and language.
inline void PutHelpBoxGraphics(RomBuilder& rom) {
  const uint32_t block = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
  for (int i = 0; i < 25; ++i) rom.Put32(0x08A90AE4 + 4 * i, block);
}

// Bytes placed at a fixed ROM address, compressed when asked.
inline void PutCompressed(RomBuilder& rom, uint32_t address, std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> stream = EncodeLz77(bytes);
  rom.PutBytes(address, stream);
}

// The interface sounds as silent songs, each on a player of its own, so that
// a test sees which of them started. Place before the ROM is installed; Boot
// after.
class InterfaceSoundProbe {
 public:
  static constexpr int kSounds[] = {102, 103, 104, 106, 107, 112, 113};

  explicit InterfaceSoundProbe(RomBuilder& rom) : songs_(rom) {
    songs_.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
      songs_.SetSong(kSounds[i], songs_.AddSong({&track, 1}, 0), i);
    }
  }
  void Boot() { SoundInit(); }
  // The sounds started since the last call, in id order.
  std::vector<int> Take() {
    std::vector<int> played;
    for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song != 0) played.push_back(kSounds[i]);
      player->song = 0;
    }
    return played;
  }

 private:
  SongWriter songs_;
};
