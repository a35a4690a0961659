// The battle-scene end-to-end chapter, shared by its test and its
// benchmark. A battle chosen by keys on the 15 x 10 map-play chapter,
// played as a battle scene from two synthetic animations and back to the map:
//   - unit 1 walks up to an enemy and attacks it through the action menu;
//     the chapter's opening event has queued the strikes the battle replays
//     (a hit, the enemy's miss, a critical that kills);
//   - the class's animation list gives the sword and the lance an animation
//     each; their attack, critical, dodge and standby sections run the
//     strike, hit, critical, next-round, wait and mode-change commands and
//     sound commands of their own;
//   - the same battle with the scene turned off plays on the map: both
//     leave the same hit points, experience and map behind.
// A second run casts Fire from two tiles instead: the caster's animation
// starts the spell (command 5) and the Fire effect reads its maps, graphics,
// palettes and fire-ball scripts from the synthetic data placed at the
// addresses the effect names; its log also names the effect's live procs
// and the effect layer's map entry.
// A third run plays the first battle with unit 1 five short of a level:
// the kill lifts it past 100, so the level-up fanfare halves the music, the
// level-up screen counts up the rows its growths raise, and the popups tell
// of the sword's new rank and of its breaking; its log also reads the
// experience bar's digits, the music volume, the level-up screen's level,
// rows and bands, and the popups.
// Every frame in which it changed, the log holds the main-loop routine, the
// running state of "ekrBattle", both shown HPs and both HP indexes, each
// side's animation mode and round, the scene's activity and the logic lock; the sounds started and the pans
// set come between; the test compares it with the pinned log in golden/.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_popups.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/level_up_screen.h"
#include "data/level_up_tables.h"
#include "data/spell_effects_fire.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/records.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "flow/chapter_start.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/striking_animation.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kSceneE2eChapter = 5;
constexpr int kSceneE2ePlayerSong = 30;
constexpr int kSceneE2eEnemySong = 31;
constexpr int kSceneE2eOtherSong = 32;
constexpr int kSceneE2ePlayerSide = 0;
constexpr int kSceneE2eEnemySide = 2;
constexpr int kSceneE2eFrameLimit = 3000;  // for any one wait; a stuck battle fails instead of hanging

// The map's sounds, the battle songs and the animations' sounds.
constexpr int kSceneE2eSounds[] = {25,  26,  33,  34,  90,  91,  92,  101, 103, 104, 105, 106, 107,
                                   108, 115, 116, 117, 118, 160, 171, 175, 176, 183, 200, 201, 209,
                                   210, 211, 212, 213, 216, 717, 718, 725, 726, 727, 969, 970};

constexpr int kSceneE2eSword = kBattleChapterSword;
constexpr int kSceneE2eLance = kBattleChapterLance;
constexpr int kSceneE2eAttack = 0x4F;
constexpr int kSceneE2eExpBefore = 50;  // the kill brings 30: no level
constexpr int kSceneE2eDamage = 9;      // the enemy's 18 HP go in two strikes

// The Fire run: a tome whose item number the item-animation rows give the
// Fire effect, one hit that leaves the enemy standing, and the effect's
// sounds.
constexpr int kSceneE2eFire = 56;
constexpr int kSceneE2eAnima = 5;  // the tome's weapon type
constexpr int kSceneE2eFireDamage = 7;
constexpr int kSceneE2eFireSounds[] = {241, 242, 247};

// The level-up run. Growths of whole hundreds roll the same gains every
// time (HP, power, skill, speed, defence, resistance, luck): HP +1, power
// +1, speed +2, resistance +1. The sword's experience stands at the top of
// the lowest rank, so that the two blows raise its rank, and it has two
// uses left, so that the second blow breaks it. The battle song lasts on
// the first music player, so that the volume the fanfare and the popups
// set shows on it.
constexpr int kSceneE2eLevelUpExpBefore = 95;
constexpr int kSceneE2eKillExp = 30;
constexpr uint8_t kSceneE2eGrowths[7] = {100, 100, 0, 200, 0, 100, 0};
constexpr int kSceneE2eSwordExp = 30;
constexpr int kSceneE2eSwordUses = 2;
constexpr int kSceneE2eBattleSong = 25;
// Sounds the battle plays that the log does not follow: each gets a silent
// song of its own, or it would start on the first music player and stop the
// battle song there.
constexpr int kSceneE2eUnloggedSounds[] = {150, 151, 214, 215, 790};
// The experience window's digit tiles (the blank one last) and where the
// bar's two digits stand in video memory.
constexpr uint32_t kSceneE2eExpDigitTiles = 0x08A44C84;
constexpr uint32_t kSceneE2eExpBarVram = 0x060021A0;
constexpr int kSceneE2eExpDigitFill = 0xD0;  // digit d's tile is all 0xD0 + d; 10 is the blank

// The two animations' catalogue rows, and where the catalogue and the
// palette sets are found.
constexpr int kSwordAnim = 20;
constexpr int kLanceAnim = 21;
constexpr int kFireAnim = 22;
constexpr uint32_t kSceneE2eCatalogueAt = 0x08600000;
constexpr uint32_t kSceneE2ePaletteSetsAt = 0x08680000;

// Sound commands of the animations: a fixed swing sound each (209, 201) and
// a hit sound each, played on the side struck (210, 211).
constexpr StrikingAnimSounds kSwordSounds = {25, 31};
constexpr StrikingAnimSounds kLanceSounds = {34, 32};

// A whole-screen effect map of one entry, compressed.
inline std::vector<uint8_t> SceneE2eEffectMap(uint16_t entry) {
  std::vector<uint8_t> raw(kEfxMapWidth * kEfxMapHeight * 2);
  for (size_t i = 0; i < raw.size(); i += 2) {
    raw[i] = static_cast<uint8_t>(entry);
    raw[i + 1] = static_cast<uint8_t>(entry >> 8);
  }
  return EncodeLz77(raw);
}

inline std::vector<uint8_t> SceneE2eColours(uint16_t first) {
  std::vector<uint8_t> bytes(32);
  for (int i = 0; i < 16; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(first + i);
    bytes[2 * i + 1] = static_cast<uint8_t>((first + i) >> 8);
  }
  return bytes;
}

// Fire's effect data at the addresses its layers read. Every map is one
// entry of its own over the whole screen, so that the log tells which map
// the effect layer shows: the flames' near maps 0x10 + n, far maps 0x20 + n,
// the blast's maps 0x40 + n; every graphics set a byte of its own; the
// palettes; the fire ball's four scripts, two frames of one sprite. Each
// piece must end before the next address the fire tomes name.
inline void PlaceSceneE2eFireData(RomBuilder& rom) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pieces;
  for (int n = 0; n < 12; ++n) {
    pieces.emplace_back(kFireBgLayer.nearMaps[n], SceneE2eEffectMap(static_cast<uint16_t>(0x10 + n)));
    pieces.emplace_back(kFireBgLayer.farMaps[n], SceneE2eEffectMap(static_cast<uint16_t>(0x20 + n)));
  }
  for (int n = 0; n < 21; ++n)
    pieces.emplace_back(kFireHitBgLayer.nearMaps[n], SceneE2eEffectMap(static_cast<uint16_t>(0x40 + n)));
  std::set<uint32_t> blastGfx(kFireHitBgLayer.frameGfx, kFireHitBgLayer.frameGfx + 21);
  uint8_t gfxByte = 0xC0;
  for (uint32_t at : blastGfx) pieces.emplace_back(at, EncodeLz77(std::vector<uint8_t>(8192, gfxByte++)));
  pieces.emplace_back(kFireBgLayer.gfx, EncodeLz77(std::vector<uint8_t>(kFireBgLayer.gfxSize, 0xB0)));
  pieces.emplace_back(kFireObjLayer.gfx, EncodeLz77(std::vector<uint8_t>(kFireObjLayer.gfxSize, 0xB1)));
  pieces.emplace_back(kFireBgLayer.palette, SceneE2eColours(0x100));
  pieces.emplace_back(kFireHitBgLayer.palette, SceneE2eColours(0x200));
  pieces.emplace_back(kFireObjLayer.palette, SceneE2eColours(0x300));
  const uint32_t list = AnimSpriteListWriter().Square(2, 0, -16, -16).Place(rom);
  for (uint32_t at : kFireObjLayer.scripts) {
    AnimScriptWriter script;
    script.Frame(list, 30).Frame(list, 30).End();
    std::vector<uint8_t> bytes;
    for (uint32_t word : script.Resolve(at))
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
    pieces.emplace_back(at, bytes);
  }
  // Every address the fire tomes name, Elfire's among them.
  std::set<uint32_t> named = {kElfireBgLayer.gfx, kElfireBgLayer.nearMap, kElfireBgColLayer.strip,
                              kElfireObjLayer.palette, kElfireObjLayer.gfx};
  for (uint32_t at : kElfireObjLayer.scripts) named.insert(at);
  for (const auto& [at, bytes] : pieces) named.insert(at);
  for (const auto& [at, bytes] : pieces) {
    const auto next = named.upper_bound(at);
    if (next != named.end() && at + bytes.size() > *next) {
      ADD_FAILURE() << std::hex << "the piece at 0x" << at << " (" << std::dec << bytes.size()
                    << " bytes) runs into 0x" << std::hex << *next;
    }
    rom.PutBytes(at, bytes);
  }
}

// Where the battle left the chapter.
struct SceneE2eOutcome {
  int actorHp;
  int actorExp;
  int actorLevel;
  int enemyHp;
  uint32_t mapHash;  // the four background maps
  uint16_t displayControl;
  uint32_t actorState;  // its map sprite's hidden and acted bits among them
  // HP, power, skill, speed, defence, resistance, luck.
  std::array<int, 7> actorStats;
  int actorSwordExp;
  int actorFirstItem;  // the sword and its uses; 0 once it broke
  bool operator==(const SceneE2eOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SceneE2eOutcome& o) {
  return out << "hp " << o.actorHp << " exp " << o.actorExp << " level " << o.actorLevel << " enemy hp "
             << o.enemyHp << " maps " << std::hex << o.mapHash << " display " << o.displayControl << std::dec
             << " state " << std::hex << o.actorState << std::dec << " stats " << o.actorStats[0] << "/"
             << o.actorStats[1] << "/" << o.actorStats[2] << "/" << o.actorStats[3] << "/" << o.actorStats[4]
             << "/" << o.actorStats[5] << "/" << o.actorStats[6] << " sword exp " << o.actorSwordExp
             << " item 0x" << std::hex << o.actorFirstItem << std::dec;
}

inline std::array<int, 7> SceneE2eStatsOf(const MapUnit* unit) {
  return {unit->maxHp, unit->power, unit->skill, unit->speed, unit->defense, unit->resistance, unit->luck};
}

// The strike list the battle replayed: a hit, the enemy's miss, the
// killing critical.
inline void ExpectSceneE2eStrikes() {
  constexpr uint32_t kDamage = static_cast<uint32_t>(kSceneE2eDamage) << kStrikeDamageShift;
  const std::vector<uint32_t> expected = {
      kStrikeOpening | kDamage,
      kStrikeByTarget | kStrikeMiss,
      kStrikeCritical | kDamage | kStrikeBattleEnds | kStrikeTargetDied,
      kStrikeListEnd,
  };
  EXPECT_EQ(std::vector<uint32_t>(gStrikeList.entries, gStrikeList.entries + expected.size()), expected);
}

// The Fire run's one strike: a hit the enemy survives.
inline void ExpectSceneE2eFireStrikes() {
  constexpr uint32_t kDamage = static_cast<uint32_t>(kSceneE2eFireDamage) << kStrikeDamageShift;
  const std::vector<uint32_t> expected = {kStrikeOpening | kDamage, kStrikeListEnd};
  EXPECT_EQ(std::vector<uint32_t>(gStrikeList.entries, gStrikeList.entries + expected.size()), expected);
}

enum class SceneE2eWait { kIdle, kDestination, kMenu, kSelection };

struct SceneE2eStep {
  const char* note;
  SceneE2eWait wait;
  int x, y;
  std::function<KeyScript()> keys;
};

const char* SceneE2eRoutineName() {
  if (mainLoopRoutine == MainLoopFrame) return "MainLoopFrame";
  if (mainLoopRoutine == EkrBattleMainCallbackIntro) return "EkrBattleMainCallbackIntro";
  if (mainLoopRoutine == EkrBattleMainCallback) return "EkrBattleMainCallback";
  return mainLoopRoutine ? "other" : "none";
}

class BattleSceneE2eChapter : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    ClassSheet sheet = Class(kFootClass);
    sheet.maxHp = 60;
    sheet.expFactor = 3;
    std::vector<std::pair<int, int>> anims = {{kAnimListTypeKey + 0, kSwordAnim + 1},
                                              {kAnimListTypeKey + 1, kLanceAnim + 1}};
    if (fire_) anims.emplace_back(kAnimListTypeKey + kSceneE2eAnima, kFireAnim + 1);
    sheet.battleAnims = PlaceAnimList(rom_.Builder(), anims);
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(kFootClass, sheet);
    for (int character = 1; character <= 4; ++character) {
      CharacterSheet person = Character(character, kFootClass);
      person.baseHp = 18;
      person.baseSkill = 5;
      if (fire_ && character == 1) person.weaponExp[kSceneE2eAnima] = 1;  // a caster
      if (levelUp_ && character == 1)
        std::copy(std::begin(kSceneE2eGrowths), std::end(kSceneE2eGrowths), person.growths);
      rom_.PutCharacter(character, person);
    }
    ItemSheet sword = Item(kSceneE2eSword, kItemWeapon, 0, 30, 10);
    sword.range = 0x11;
    sword.might = 3;
    sword.hit = 80;
    if (levelUp_) sword.weaponExpGain = 1;
    rom_.PutItem(kSceneE2eSword, sword);
    ItemSheet lance = Item(kSceneE2eLance, kItemWeapon, 1, 30, 10);
    lance.range = 0x11;
    lance.might = 2;
    lance.hit = 70;
    rom_.PutItem(kSceneE2eLance, lance);
    if (fire_) {
      ItemSheet fire = Item(kSceneE2eFire, kItemWeapon | kItemMagic, kSceneE2eAnima, 30, 10);
      fire.range = 0x12;
      fire.might = 5;
      fire.hit = 90;
      rom_.PutItem(kSceneE2eFire, fire);
    }
    PutHelpBoxGraphics(rom_.Builder());
    BuildChapter();
    BuildAnimations();
    if (levelUp_) BuildLevelUpData();
    BuildMore();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    FindSceneAnimTables(kSceneE2eCatalogueAt, kSceneE2ePaletteSetsAt);
    ASSERT_TRUE(AreBattleAnimTablesFound());
    BootMapPlayGame();
    PrepareSceneFrames();
    for (int id : kSceneE2eSounds) recorder_.WatchSongs({id});
    if (fire_)
      for (int id : kSceneE2eFireSounds) recorder_.WatchSongs({id});
    recorder_.WatchSongs({kSceneE2ePlayerSong, kSceneE2eEnemySong, kSceneE2eOtherSong});
    recorder_.WatchPans();
  }

  void TearDown() override {
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    MapPlayChapterTest::TearDown();
  }

  // What a test built on this chapter adds to the ROM before it is installed.
  virtual void BuildMore() {}

  // The chapter's map and units; its opening event queues a hit, the
  // enemy's miss and a killing critical for the next battle (in the Fire
  // run unit 1 holds the tome and the battle is one hit).
  void BuildChapter() {
    std::vector<uint8_t> list;
    for (const BattleChapterPlacement& p : kBattleChapterUnits) {
      const std::vector<int> items = fire_ && p.id == 1 ? std::vector<int>{kSceneE2eFire} : p.items;
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, items);
    }
    EventScript opening = LoadUnitsAndWait(PlaceUnitList(list));
    std::vector<uint32_t> strikes = {
        QueuedBattleStrike(0, kSceneE2eDamage, 0), QueuedBattleStrike(1, 0, kQueuedStrikeMiss),
        QueuedBattleStrike(0, kSceneE2eDamage, kQueuedStrikeCritical), kQueuedStrikeEnd};
    if (fire_) strikes = {QueuedBattleStrike(0, kSceneE2eFireDamage, 0), kQueuedStrikeEnd};
    for (uint32_t strike : strikes) opening.SetSlot(1, strike).Push(1);
    opening.Op(0x3F, 2, {0, 0, 0}).End();
    AddMapPlayChapter(chapter_, kBattleChapterMap, opening.Place(rom_.Builder()),
                      {kSceneE2ePlayerSong, kSceneE2eEnemySong, kSceneE2eOtherSong});
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kSceneE2eSounds), std::end(kSceneE2eSounds)));
    if (fire_)
      AddSilentSongs(rom_.Builder(),
                     std::vector<int>(std::begin(kSceneE2eFireSounds), std::end(kSceneE2eFireSounds)));
    rom_.SetText(0x65D, "Attack");
    rom_.SetText(0x677, "Wait");
    rom_.SetText(0x682, "End");
  }

  // The level-up run's battle song, looping on the first music player; the
  // experience window's digits, each tile all one byte of its own; the
  // level-up window's map, each entry its own index.
  void BuildLevelUpData() {
    RomBuilder& rom = rom_.Builder();
    AddSilentSongs(rom,
                   std::vector<int>(std::begin(kSceneE2eUnloggedSounds), std::end(kSceneE2eUnloggedSounds)));
    SongWriter songs(rom);
    TrackWriter track;
    const TrackWriter::Label top = track.Here();
    track.Wait(96).Jump(top);
    songs.SetSong(kSceneE2eBattleSong, songs.AddSong({&track, 1}, 0), 0);
    for (int digit = 0; digit <= 10; ++digit) {
      rom.PutBytes(kSceneE2eExpDigitTiles + 32u * static_cast<uint32_t>(digit),
                   std::vector<uint8_t>(32, static_cast<uint8_t>(kSceneE2eExpDigitFill + digit)));
    }
    std::vector<uint8_t> window;
    for (int entry = 0; entry < 32 * 20; ++entry) {
      window.push_back(static_cast<uint8_t>(entry));
      window.push_back(static_cast<uint8_t>(entry >> 8));
    }
    rom.PutBytes(kLevelupWindowMapRom, EncodeLz77(window));
  }

  // The catalogue with the two animations, the palette sets, and the
  // chapter's terrain platforms: none on any terrain.
  void BuildAnimations() {
    RomBuilder& rom = rom_.Builder();
    std::vector<AnimCatalogueRow> rows = SceneAnimCatalogue(rom);
    const uint32_t unpackedAt[2] = {
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(0))),
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(1)))};
    // The script is unpacked into the buffer of the side that shows it:
    // the lance's enemy stands left, the sword's actor right.
    rows[kSwordAnim].at = StrikingAnimation(rom, 0x10, kSwordSounds).Place(rom, unpackedAt[1]);
    rows[kLanceAnim].at = StrikingAnimation(rom, 0x20, kLanceSounds).Place(rom, unpackedAt[0]);
    if (fire_) {
      rows[kFireAnim].at = StrikingAnimation(rom, 0x30, kSwordSounds, true).Place(rom, unpackedAt[1]);
      PlaceSceneE2eFireData(rom);
    }
    PutSceneAnimTables(rom, rows, kSceneE2eCatalogueAt, kSceneE2ePaletteSetsAt);
  }

  std::string StateText() const {
    std::ostringstream text;
    const BattleAnimSetup& setup = gBattleAnimSetup;
    text << SceneE2eRoutineName() << " | ekrBattle \"" << EkrBattleStateName() << "\" | active "
         << IsBattleAnimActive() << " lock " << int{LogicPauseDepth()};
    if (IsBattleAnimActive()) {
      text << " | shown hp " << setup.gauge.currentHp[0] << "/" << setup.gauge.currentHp[1] << " hpIndex "
           << setup.hpIndex[0] << "/" << setup.hpIndex[1];
      // Each side's animation: mode and round.
      for (int slot : {0, 2}) {
        if (const AnimInstance* anim = gBattleAnimSlots[slot])
          text << (slot ? " right" : " | left") << " mode " << int{anim->mode} << " round " << anim->round;
      }
      if (fire_) text << EffectText();
      if (levelUp_) text << LevelUpText();
    }
    return text.str();
  }

  // The effect procs alive (the deferred sounds left out), the spell and
  // layer counts, the entry the effect layer's map shows mid-screen, the
  // first colour of the effect's background and sprite palettes and the
  // first byte of their tiles, and where the fire ball stands.
  static std::string EffectText() {
    std::ostringstream text;
    text << " | efx";
    for (const Proc& proc : gProcPool) {
      if (!ProcIsLive(&proc) || !proc.name || std::strncmp(proc.name, "efx", 3) != 0) continue;
      if (std::strcmp(proc.name, "efxSoundSE") != 0) text << " " << proc.name;
    }
    text << " spell " << gEfxFlags.efxSpellActive << " layers " << gEfxFlags.efxLiveSubProcs << " bg1 0x"
         << std::hex << BgMapBuffer(1)[10 * 32 + 15] << " colours 0x" << gPaletteBuffer[kEfxBgPalette * 16]
         << "/0x" << gPaletteBuffer[(kFirstSpritePalette + kEfxObjPalette) * 16] << " tiles 0x"
         << int{*ConsoleAddress<uint8_t>(kEfxBgTilesAddress)} << "/0x"
         << int{*ConsoleAddress<uint8_t>(kEfxObjTilesAddress)} << std::dec;
    for (const AnimInstance* anim = gAnimListHead; anim; anim = anim->next) {
      for (uint32_t at : kFireObjLayer.scripts)
        if (anim->loopStart == ConsoleAddress<const uint32_t>(at))
          text << " ball " << anim->x << "," << anim->y;
    }
    return text.str();
  }

  static int LiveProcsNamed(const char* name) {
    int count = 0;
    for (const Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, name) == 0) ++count;
    }
    return count;
  }

  // What shows the level-up: the experience bar's two digits while its
  // window is up (read from video memory; a blank tens digit as a space);
  // the music volume on the battle song's player; the level-up's procs
  // alive (with their count when more than one); the level-up screen's
  // level, eight rows, its two bands (class box / rows), the window's map
  // entry mid-screen, the gauge's maximum HP of the right side and its done
  // flag; the popup proc with its window's first map entry, its icon and
  // whether the popups are done.
  static std::string LevelUpText() {
    std::ostringstream text;
    const std::string state = EkrBattleStateName();
    if (state.find("ExpWindow") != std::string::npos || state.find("ExpFill") != std::string::npos ||
        state.find("ExpBar") != std::string::npos) {
      const uint8_t* tiles = ConsoleAddress<uint8_t>(kSceneE2eExpBarVram + 13 * 32);
      const int tens = tiles[0] - kSceneE2eExpDigitFill;
      const int units = tiles[32] - kSceneE2eExpDigitFill;
      // Nothing until the window's first upload.
      if (tens >= 0 && tens <= 10 && units >= 0 && units <= 9) {
        text << " | exp ";
        if (tens == 10) {
          text << " " << units;
        } else {
          text << tens << units;
        }
      }
    }
    const SongTrack& music = MusicPlayerTrackRecords(0)[0];
    if (music.flags & kTrackEnabled) text << " | music " << music.volumeAdjust * 4;
    static constexpr const char* kProcs[] = {
        "ekrLvupFan",       "ekrLevelup",        "efxLvupBG",    "efxLvupBG2", "efxLvupOBJ2", "efxLvupBGCOL",
        "efxPartsofScroll", "efxPartsofScroll2", "efxLevelupHB", "eobjLvup",   "ekrPopup"};
    for (const char* name : kProcs) {
      if (const int count = LiveProcsNamed(name)) {
        text << " | " << name;
        if (count > 1) text << " x" << count;
      }
    }
    if (gEkrLevelupProc && ProcIsLive(gEkrLevelupProc)) {
      const LevelupStats& s = gLevelupStats;
      text << " | level " << s.levelShown << " rows";
      for (int row = 0; row < kLevelupRows; ++row) text << (row ? "/" : " ") << s.shown[row];
      text << " bands " << s.upperScroll << "/" << s.lowerScroll << " window 0x" << std::hex
           << BgMapBuffer(1)[10 * 32 + 15] << std::dec << " max hp " << gBattleAnimSetup.gauge.maxHp[1];
      if (IsEkrLevelupDone()) text << " done";
    }
    if (gBattlePopupProc) {
      const BattlePopupState* popup = ProcUserArea<BattlePopupState>(gBattlePopupProc);
      text << " | popup window 0x" << std::hex << BgMapBuffer(1)[0] << std::dec << " icon "
           << (popup->iconAnim ? 1 : 0) << " done " << gBattlePopupsDone;
    }
    return text.str();
  }

  // After `frames` frames of play every further frame is skipped and
  // the play returns (a benchmark stops there); < 0: never.
  void StopAfter(int frames) { stopAfter_ = frames; }
  // Called after every frame played, e.g. to find a frame worth timing in
  // one play rather than one play per frame.
  void WatchFrames(std::function<void()> watch) { watchFrame_ = std::move(watch); }
  bool Stopped() const { return stopAfter_ >= 0 && framesRun_ >= stopAfter_; }
  int FramesRun() const { return framesRun_; }

  void Frame(uint16_t keys = 0) {
    if (Stopped()) return;
    ++framesRun_;
    if (mainLoopRoutine == MainLoopFrame) {
      RunMapPlayFrame(keys);
    } else {
      RunMainLoopRoutine();
    }
    recorder_.Poll();
    const std::string state = StateText();
    if (state != lastState_) recorder_.State(state);
    lastState_ = state;
    if (watchFrame_) watchFrame_();
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done() && !Stopped(); ++frame) {
      ASSERT_LT(frame, kSceneE2eFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text(true);
      Frame();
    }
  }

  bool Waited(SceneE2eWait wait) const {
    switch (wait) {
      case SceneE2eWait::kIdle:
        return mainLoopRoutine == MainLoopFrame && recorder_.PhaseRoutineName() == "idle" && logicLock == 0 &&
               MapCursorSettled() && !IsEventRunning();
      case SceneE2eWait::kDestination:
        return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case SceneE2eWait::kMenu: return FindMenu() != nullptr;
      case SceneE2eWait::kSelection: return SelectionRunning();
    }
    return false;
  }

  // Starts the chapter, attacks the enemy with unit 1 through the menus and
  // waits for the free cursor after the battle.
  SceneE2eOutcome PlayTheAttack() {
    static const ProcCommand kController[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};
    Proc* controller = ProcSpawn(kController, 1);
    gPlayState.chapter = chapter_;
    recorder_.Start();
    lastState_ = StateText();
    StartChapter(controller);
    const std::vector<SceneE2eStep> steps = {
        {levelUp_ ? "unit 1 stands 5 short of a level" : "unit 1 stands 50 short of a level",
         SceneE2eWait::kIdle, -1, -1,
         [this] {
           MapUnit* unit = UnitBySlot(1);
           unit->exp = levelUp_ ? kSceneE2eLevelUpExpBefore : kSceneE2eExpBefore;
           if (levelUp_) {
             unit->weaponExp[0] = kSceneE2eSwordExp;
             unit->items[0] = static_cast<uint16_t>(kSceneE2eSword | kSceneE2eSwordUses << 8);
           }
           statsBefore_ = SceneE2eStatsOf(unit);
           return KeyScript{}.Idle(1);
         }},
        {"select unit 1", SceneE2eWait::kIdle, 2, 3, TapA},
        fire_ ? SceneE2eStep{"move it two tiles from the enemy", SceneE2eWait::kDestination, 4, 4, TapA}
              : SceneE2eStep{"move it beside the enemy", SceneE2eWait::kDestination, 5, 4, TapA},
        {"Attack", SceneE2eWait::kMenu, -1, -1, [] { return Pick(kSceneE2eAttack); }},
        {fire_ ? "the tome" : "the sword", SceneE2eWait::kMenu, -1, -1, TapA},
        {"attack the enemy", SceneE2eWait::kSelection, -1, -1, TapA},
    };
    for (const SceneE2eStep& step : steps) {
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return {};
      recorder_.Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys());
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
    WaitUntil([&] { return Waited(SceneE2eWait::kIdle); }, "the free cursor after the battle");
    if (HasFatalFailure() || Stopped()) return {};
    uint32_t hash = 2166136261u;
    for (int bg = 0; bg < 4; ++bg) {
      const uint16_t* map = BgMapBuffer(bg);
      for (int i = 0; i < 32 * 32; ++i) hash = (hash ^ map[i]) * 16777619u;
    }
    const MapUnit* actor = UnitBySlot(1);
    return {actor->hp,
            actor->exp,
            actor->level,
            UnitBySlot(0x81)->hp,
            hash,
            gDisplayRegisterShadow.displayControl,
            actor->state,
            SceneE2eStatsOf(actor),
            actor->weaponExp[0],
            actor->items[0]};
  }

  bool fire_ = false;                 // the Fire run: set before SetUp
  bool levelUp_ = false;              // the level-up run: set before SetUp
  int chapter_ = kSceneE2eChapter;    // the chapter's number: set before SetUp
  std::array<int, 7> statsBefore_{};  // unit 1's, as the battle starts
  MapPlayRecorder recorder_;
  std::string lastState_;
  int framesRun_ = 0;
  int stopAfter_ = -1;
  std::function<void()> watchFrame_;
};

}  // namespace
