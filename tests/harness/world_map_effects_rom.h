// Synthetic ROM data of the world map's entry effects and monsters: the
// sparkle's and the light beam's graphics, one-shot and looping sprite
// animations, the monster classes of the nine monster locations' chapters,
// and the effects' sounds as silent songs on players of their own. No data
// of any real cartridge is used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tests/harness/rom_builder.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/song_writer.h"

namespace world_map_effects_rom {

// Colour i of the sparkle's 32-colour ring.
uint16_t RingColor(int i);
// The sparkle's palette, tiles and ring; the beam's palette, tiles and map
// (a block of 2 by 3 entries 1..6).
void PutSparkleGraphics(RomBuilder& rom);
void PutBeamGraphics(RomBuilder& rom);

// A sprite animation file of one animation: one 16 by 16 sprite at (0, 0)
// shown for `frames` frames, then the animation ends (or, looping, starts
// again).
std::vector<uint8_t> AnimationFile(int frames, bool loop);
// The puff and the clash result (one-shot, `frames` long), the encounter
// mark (looping) and their graphics.
void PutMonsterAnimations(RomBuilder& rom, int puffFrames, int resultFrames);

// The monster class of choice k (0..2) at location i of the monster list:
// 1 + i + 10 k.
int MonsterClass(int location, int choice);
// For both route groups, every monster location's chapter gets a record
// whose three skirmish groups carry MonsterClass; `firstAsset` and up are
// the asset entries used.
void PutMonsterChapters(RulesRom& rom, int firstAsset);

// The effects' sounds, each a silent song on a player of its own.
class SoundProbe {
 public:
  static constexpr int kSounds[] = {119, 785, 786, 787, 788};
  explicit SoundProbe(RomBuilder& rom);
  void Boot();
  // The sounds started since the last call, in the order of kSounds.
  std::vector<int> Take();

 private:
  SongWriter songs_;
};

}  // namespace world_map_effects_rom
