// What a test needs for battles to play as battle scenes: an animation that
// plays a whole scene (its attack strikes, hits and sounds, waits for the HP
// bars, gives the round on and changes mode; its critical, missing attack,
// dodge, standby and, for a caster, its ranged attack likewise; its script
// has no jumps, so it plays from either side's buffer), the ROM's tables
// with it, and the interrupt set-up under which the scene's own frames run.
// Header-only.
#pragma once

#include <cstdint>
#include <vector>

#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/rom_builder.h"

// The sound commands it plays: a swing, and a hit on the side struck.
struct StrikingAnimSounds {
  int swing;
  int hit;
};

// One animation: the attack strikes (4), hits (26) and sounds, waits for
// the HP bars (1), gives the round on (6) and changes mode (13) before the
// other side's blow can land; the critical the same with the critical hit
// (8); the missing attack strikes without a hit; the dodge waits for the
// blow and changes mode; the standby stands. A casting animation's attacks
// at range start the spell (5) instead, which lands the blow itself.
inline AnimSetWriter StrikingAnimation(RomBuilder& rom, uint8_t seed, const StrikingAnimSounds& sounds,
                                       bool casts = false) {
  const uint32_t attackSheet = PlaceAnimSheet(rom, seed);
  const uint32_t standbySheet = PlaceAnimSheet(rom, static_cast<uint8_t>(seed + 0x40));
  AnimSetWriter set;
  AnimScriptWriter& s = set.Script();
  auto closing = [&] {
    s.Command(1)
        .FrameWithSheet(2, 1, attackSheet, 0)
        .Command(6)
        .FrameWithSheet(1, 0, attackSheet, 0)
        .Command(13)
        .End();
  };
  const AnimScriptWriter::Label attack = s.Here();
  s.FrameWithSheet(3, 1, attackSheet, 0)
      .Command(sounds.swing)
      .FrameWithSheet(2, 2, attackSheet, 0)
      .Command(4)
      .FrameWithSheet(2, 3, attackSheet, 0)
      .Command(26)
      .Command(sounds.hit)
      .FrameWithSheet(4, 4, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label critical = s.Here();
  s.FrameWithSheet(6, 1, attackSheet, 0)
      .Command(sounds.swing)
      .FrameWithSheet(2, 5, attackSheet, 0)
      .Command(4)
      .Command(8)
      .Command(sounds.hit)
      .FrameWithSheet(4, 4, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label missing = s.Here();
  s.FrameWithSheet(3, 1, attackSheet, 0).Command(4).FrameWithSheet(2, 2, attackSheet, 0);
  closing();
  const AnimScriptWriter::Label dodge = s.Here();
  s.FrameWithSheet(2, 6, standbySheet, 0).Command(1).Command(13).End();
  const AnimScriptWriter::Label standby = s.Here();
  s.FrameWithSheet(1, 0, standbySheet, 0).FrameWithSheet(1, 0, standbySheet, 0).End();
  const AnimScriptWriter::Label second = s.Here();
  s.FrameWithSheet(1, 0, 0, 0).End();
  AnimScriptWriter::Label ranged = attack;
  AnimScriptWriter::Label rangedCritical = critical;
  if (casts) {
    ranged = rangedCritical = s.Here();
    s.FrameWithSheet(3, 1, attackSheet, 0).Command(5).FrameWithSheet(2, 2, attackSheet, 0);
    closing();
  }
  const AnimScriptWriter::Label sections[animset::kSections] = {attack,  second,         critical, second,
                                                                ranged,  rangedCritical, dodge,    dodge,
                                                                standby, standby,        standby,  missing};
  for (int k = 0; k < animset::kSections; ++k) set.Section(k, sections[k]);
  for (int side = 0; side < 2; ++side) {
    set.SpriteList(side, 0, AnimSpriteListWriter().Square(2, 0, -16, -32));
    set.SpriteList(side, kAnimEmptySpriteOffset, AnimSpriteListWriter());
  }
  set.Palettes(AnimPaletteBanks(static_cast<uint16_t>(seed << 4)));
  return set;
}

// The catalogue's standard rows, a small filler animation in each; the
// caller puts its own animations in the rows it wants.
inline std::vector<AnimCatalogueRow> SceneAnimCatalogue(RomBuilder& rom) {
  AnimSetWriter filler;
  filler.Script().FrameWithSheet(1, 0, 0, 0).End();
  filler.Palettes(AnimPaletteBanks(0x6000));
  return StandardAnimCatalogue(rom, filler.Place(rom, 0));
}

// The catalogue, the palette sets and no terrain platform anywhere.
inline void PutSceneAnimTables(RomBuilder& rom, const std::vector<AnimCatalogueRow>& rows,
                               uint32_t catalogueAt, uint32_t paletteSetsAt) {
  PutAnimCatalogue(rom, catalogueAt, rows, 12, 32);
  PutAnimPaletteTable(rom, paletteSetsAt,
                      StandardAnimPaletteTable(PlaceAnimPalettes(rom, AnimPaletteBanks(0x7000))), 16);
  rom.PutBytes(kDefaultTerrainPlatforms, std::vector<uint8_t>(kTerrainTableStride, 0xFF));
}

// After the ROM is installed: the game finds the tables.
inline void FindSceneAnimTables(uint32_t catalogueAt, uint32_t paletteSetsAt) {
  BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(catalogueAt));
  BuildBattleAnimPaletteTable(ConsoleAddress<const uint8_t>(paletteSetsAt));
}

// The scene's frames end on the console frame, which raises the vertical
// blank; the map's frames are run by the harness.
inline void PrepareSceneFrames() {
  ResetInterruptHandlers();
  Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
  Reg16(kRegInterruptMasterEnable) = 1;
  InstallVBlankHandler(VBlankInterruptHandler);
  Reg16(kRegKeyInput) = 0x3FF;  // no key held
  InstallMainLoopRoutine(MainLoopFrame);
}
