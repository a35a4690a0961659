// The map battle: strikes replayed by moving-unit sprites on a small map,
// the impact of each strike (HP, sounds, markers, flashes, shake), the
// actors' order and facing, and the ending's quote, fade and popups.
#include "mapplay/anims/map_battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/map_directions.h"
#include "port/core/log.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/move_unit_rom.h"

namespace {

// PutWalkingGraphics writes the table at this address and SetUp hands the same address to
// BuildMoveUnitSpriteTable, so the two uses must stay the same.
constexpr uint32_t kSpriteTable = 0x08300000;
constexpr int kSwordItem = 1;
constexpr int kSwordFlash = 2;

// Sounds the map battle plays.
constexpr int kHit = 210;
constexpr int kKill = 213;
constexpr int kCritical = 216;
constexpr int kMiss = 200;
constexpr int kMapBattleNoDamage = 718;
constexpr int kWallBreaks = 175;
constexpr int kWallHolds = 176;
constexpr int kHealing = 969;
constexpr int kPoison = 183;

// The damage is narrowed to a byte before it is shifted. Without that, a negative change would
// spread its sign into the bits above: -2 becomes 0xFE and fills eight bits, where the plain
// conversion would give 0xFFFFFFFE.
constexpr uint32_t Strike(uint32_t bits, int damage) {
  return bits | static_cast<uint32_t>(static_cast<uint8_t>(damage)) << kStrikeDamageShift;
}
constexpr uint32_t kInfoDefeats = kStrikeBattleEnds;
constexpr uint32_t kMapBattleEnd = kStrikeListEnd;

// What the map battle asked of the pieces around it.
struct Calls {
  int actorCount;
  int hpFlag;
  int facingMode;
  const ProcCommand* weaponScript;
  std::vector<int> scriptLookups;  // items whose strike script was asked for
  int hudStarts;
  int hudEnds;
  int expBars;
  std::vector<std::string> popups;
  std::vector<std::pair<int, int>> quotes;
  std::vector<std::string> order;  // every call below, as it came
};
// The service functions below capture nothing, so they can reach their record only through a
// global. SetUp empties it, which keeps the counts of one case out of the next.
Calls gCalls;

// The entries are matched to the services by position, so their order matters. The HUD, experience
// bar, broken weapon and quote calls also go into the order list, while the stolen item and rank
// calls are kept among the popups alone. None of these functions starts a proc or holds the one
// passed in.
const MapAnimServices kWatchingServices = {
    [](int) { return gCalls.actorCount; },
    [](int item) {
      gCalls.scriptLookups.push_back(item);
      return gCalls.weaponScript;
    },
    [](int) { return gCalls.hpFlag; },
    [](int) { return gCalls.facingMode; },
    [](int) { return kSwordFlash; },
    [](Proc*) {
      ++gCalls.hudStarts;
      gCalls.order.push_back("hud");
    },
    [] {
      ++gCalls.hudEnds;
      gCalls.order.push_back("hud end");
    },
    [](Proc*) {
      ++gCalls.expBars;
      gCalls.order.push_back("exp");
    },
    [](int item, Proc*) { gCalls.popups.push_back("stolen " + std::to_string(item)); },
    [](int item, Proc*) {
      gCalls.popups.push_back("broke " + std::to_string(item));
      gCalls.order.push_back("broke");
    },
    [](int type, Proc*) { gCalls.popups.push_back("rank " + std::to_string(type)); },
    [](int a, int b) {
      gCalls.quotes.emplace_back(a, b);
      gCalls.order.push_back("quote");
    },
};

// A strike script of a weapon's own: the impact alone.
const ProcCommand kOwnStrikeScript[] = {
    ProcCmdCall(MapAnimStrikeImpact),
    ProcCmdEnd(),
};

// A parent that does nothing and stays alive, for running a strike script outside a whole battle.
const ProcCommand kIdleScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// Counts over the whole pool by the text of the name, for effects the tests look up by name
// instead of by script. A proc may have no name, so the pointer is checked before the comparison.
int LiveProcsNamed(const char* name) {
  int count = 0;
  for (const Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, name) == 0) ++count;
  }
  return count;
}

class MapBattleTest : public BattleMapTest {
 protected:
  // Table-driven tests call this again for each case, so it has to rebuild the whole state and not
  // rely on a fresh fixture. The order matters: the records, graphics and songs are put in first,
  // Install follows, and only then are the sound, the sprite table and the fighters set up, since
  // these look things up in the installed data.
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    MakeMap(15, 10);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    GameOptions() = 0;
    logicLock = 0;
    gBattleConfig = 0;
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    // Clearing the whole state also drops the sprite pointers, HP values and strike cursor of the
    // case before.
    std::memset(&gMapAnimState, 0, sizeof gMapAnimState);
    gPincerPartners[0] = gPincerPartners[1] = nullptr;
    // The defaults are two actors with their HP shown. The other services answer zero or null from
    // the cleared record, so the facing mode is 0 and no weapon has a strike script of its own.
    gCalls = {};
    gCalls.actorCount = 2;
    gCalls.hpFlag = 1;
    gMapAnimServices = &kWatchingServices;

    rom_.PutClass(1, Class(1));
    ClassSheet mounted = Class(2);
    mounted.abilities = kAbilityMounted;
    rom_.PutClass(2, mounted);
    rom_.PutClass(14, Class(14));
    rom_.PutClass(60, Class(60));
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutCharacter(15, Character(15, 1));
    rom_.PutCharacter(70, Character(70, 1));
    // The table holds nothing but its end mark, so a search for a defeat quote finds no entry for
    // any of the characters here.
    rom_.Builder().Put16(kCharacterQuoteTable, kQuoteTableEnd);
    PutMarkers();
    PutWalkingGraphics({1, 2, 14, 60});
    AddSilentSongs(rom_.Builder(), {kHit, kKill, kCritical, kMiss, kMapBattleNoDamage, kWallBreaks,
                                    kWallHolds, kHealing, kPoison});
    rom_.Install();
    SoundInit();
    BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(kSpriteTable));
    recorder_.WatchSongs(
        {kHit, kKill, kCritical, kMiss, kMapBattleNoDamage, kWallBreaks, kWallHolds, kHealing, kPoison});
    recorder_.Start();

    // The fighters stand side by side on row 4, at columns 3 and 4. Tests that expect a sideways
    // lunge or an adjacent opponent rely on this.
    Fighter(&gBattleActor, 1, 1, 3, 4);
    Fighter(&gBattleTarget, 0x81, 70, 4, 4);
  }

  void TearDown() override {
    // The pointer is dropped before the base class tears down, so the recording services do not
    // stay in place for tests of other fixtures.
    gMapAnimServices = nullptr;
    BattleMapTest::TearDown();
  }

  // Walking graphics for the classes the tests use only.
  void PutWalkingGraphics(std::initializer_list<int> classes) {
    RomBuilder& rom = rom_.Builder();
    move_unit_rom::Records records{};
    const uint32_t animation = move_unit_rom::AddAnimationFile(rom);
    for (int klass : classes)
      records[static_cast<size_t>(klass)] = {move_unit_rom::AddGraphics(rom, klass), animation};
    // Only the listed classes get a record; the others stay zero. A test that spawns a sprite of
    // another class has to add that class to the list in SetUp.
    move_unit_rom::PutTable(rom, kSpriteTable, records);
  }

  // The miss and no-damage words for language 0, and the wall-hit data.
  void PutMarkers() {
    RomBuilder& rom = rom_.Builder();
    // Each marker gets an animation entry of its own, although all of them come from the same
    // helper. HasMarker tells the markers apart by address, so sharing one entry would make a miss
    // look like a no-damage word.
    missAnimation_ = move_unit_rom::AddAnimationFile(rom);
    noDamageAnimation_ = move_unit_rom::AddAnimationFile(rom);
    rom.Put32(kMissMarkerGraphicsTable, move_unit_rom::AddGraphics(rom, 1, 0x100));
    rom.Put32(kMissMarkerAnimationTable, missAnimation_);
    // Language 1 has a word of its own.
    missAnimationLanguage1_ = move_unit_rom::AddAnimationFile(rom);
    rom.Put32(kMissMarkerGraphicsTable + 4, move_unit_rom::AddGraphics(rom, 4, 0x100));
    rom.Put32(kMissMarkerAnimationTable + 4, missAnimationLanguage1_);
    // Column limits {left limit, right limit, left x, right x} by language.
    const uint8_t limits[16] = {2, 20, 30, 0, 200, 0, 0, 0, 6, 16, 40, 0, 150, 0, 0, 0};
    rom.PutBytes(kMissMarkerLimits, limits);
    rom.Put32(kNoDamageGraphicsTable, move_unit_rom::AddGraphics(rom, 2, 0x100));
    rom.Put32(kNoDamageAnimationTable, noDamageAnimation_);
    rom.PutBytes(kWallHitAnimation, move_unit_rom::AnimationFile());
    // The wall-hit graphics are stored compressed, while the palette is plain: 32 bytes, which is
    // sixteen colours of two bytes.
    rom.PutBytes(kWallHitGraphics, EncodeLz77(std::vector<uint8_t>(0x100, 0x33)));
    rom.PutBytes(kWallHitPalette, std::vector<uint8_t>(32, 0x11));
  }

  // Wipes the whole side first, so a status, a broken weapon or other leftovers from an earlier
  // case cannot leak in. Both HP fields matter: the unit's own values give the cap of 20, and
  // hpBefore is what the replay starts counting from.
  void Fighter(BattleUnit* side, int id, int character, int x, int y) {
    std::memset(side, 0, sizeof *side);
    side->unit.character = CharacterSheetOf(character);
    side->unit.unitClass = ClassSheetOf(1);
    side->unit.id = static_cast<uint8_t>(id);
    side->unit.x = static_cast<uint8_t>(x);
    side->unit.y = static_cast<uint8_t>(y);
    side->unit.maxHp = 20;
    side->unit.hp = 20;
    side->hpBefore = 20;
    side->weapon = side->weaponBefore = kSwordItem;
    side->weaponType = 0;
    side->terrain = 1;
  }

  // One step of the game as far as these tests need it. Only the moving units' tree and tree 3 are
  // walked, so a proc in another tree stays where it is. The busy flag is cleared by hand because
  // the HUD service here only records its call, and the recorder is polled last to pick up the
  // sounds of this frame.
  void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
    // The HP windows take each change as drawn.
    gMapAnimState.hpBarsBusy = 0;
    recorder_.Poll();
  }

  // Starts the battle of the list and runs it to its end; the frames it took.
  int RunBattle(std::initializer_list<uint32_t> strikes, int limit = 2000) {
    size_t n = 0;
    // The strikes are copied as given, with no end mark added, so the caller has to pass
    // kMapBattleEnd as the last one.
    for (uint32_t strike : strikes) gStrikeList.entries[n++] = strike;
    BeginMapBattleAnimation();
    // A battle under a running event uses a script of its own, so the one to wait for is chosen by
    // the same condition. Waiting for the wrong script would end the loop after the first frame.
    const ProcCommand* script = IsEventRunning() ? kMapAnimEventBattleScript : kMapAnimBattleScript;
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!ProcFindByScript(script)) return frame;
    }
    // The result for a battle that never ends, which is why callers assert a value above 0.
    return -1;
  }

  // Reading empties the record. A call whose result is ignored therefore throws away earlier
  // sounds, so that the next call returns only what came after it.
  std::vector<int> Sounds() {
    recorder_.Poll();
    std::vector<int> sounds = recorder_.Values(MapPlayEvent::kSound);
    recorder_.Clear();
    return sounds;
  }

  // Sets up the two actors as the battle would, for the steps tested alone.
  void SetUpActors(int count) {
    // The count goes in before the set-up, which reads it to decide how many actors to prepare.
    // The sides' fields must be final by then too, since the set-up turns them into sprites and
    // HP.
    gMapAnimState.actorCount = static_cast<uint8_t>(count);
    SetupMapAnimActors(&gBattleActor, &gBattleTarget);
  }

  static bool HasMarker(uint32_t animation) {
    return FindSpriteAnimHandle(ConsoleAddress<const void>(animation)) != nullptr;
  }

  MapPlayRecorder recorder_;
  uint32_t missAnimation_ = 0;
  uint32_t missAnimationLanguage1_ = 0;
  uint32_t noDamageAnimation_ = 0;
};

// Each case plays one strike's impact alone, without the battle script, and compares everything it
// can leave behind. Effects that should be missing are checked as strictly as those that should
// appear, so a miss that also flashed would fail.
TEST_F(MapBattleTest, AStrikeLandsWithItsHpSoundMarkerAndFlash) {
  enum Marker { kNone, kMissWord, kNoDamageWord, kWall };
  enum Flash { kNoFlash, kSingle, kSequence };
  struct Case {
    const char* name;
    uint32_t strike;
    int hpFlag = 1;
    int actorStatus = 0;  // status of actor 0's unit
    int targetTerrain = 1;
    int actorHp = 20;
    int actorHpAfter = 20;
    int targetHpAfter = 20;
    std::vector<int> sounds;
    Marker marker = kNone;
    Flash flash = kNoFlash;
    int flashedActor = 1;
    int targetHp = 20;
  };
  // The values follow the order of the struct's members, and those left out keep their defaults.
  // With a maximum of 20, a drain of 5 takes 18 HP to 23, which is capped to 20, while 10 HP
  // becomes 15. A damage of -4 adds to the struck unit: 10 - (-4) = 14.
  const Case cases[] = {
      {"a hit", Strike(0, 5), 1, 0, 1, 20, 20, 15, {kHit}, kNone, kSingle},
      {"a kill", Strike(kInfoDefeats, 20), 1, 0, 1, 20, 20, 0, {kKill}, kNone, kSingle},
      {"the target strikes back", Strike(kStrikeByTarget, 6), 1, 0, 1, 20, 14, 20, {kHit}, kNone, kSingle, 0},
      {"0x80: the striker takes it",
       Strike(kStrikeBackfire, 3),
       1,
       0,
       1,
       20,
       17,
       20,
       {kHit},
       kNone,
       kSingle,
       0},
      {"0x100: the striker gains it, capped",
       Strike(kStrikeDrain, 5),
       1,
       0,
       1,
       18,
       20,
       15,
       {kHit},
       kNone,
       kSingle},
      {"0x100 below the cap", Strike(kStrikeDrain, 5), 1, 0, 1, 10, 15, 15, {kHit}, kNone, kSingle},
      {"a miss", Strike(kStrikeMiss, 0), 1, 0, 1, 20, 20, 20, {kMiss}, kMissWord},
      {"zero damage", Strike(0, 0), 1, 0, 1, 20, 20, 20, {kMapBattleNoDamage}, kNoDamageWord},
      {"zero damage, petrifying: silent", Strike(kStrikePetrify, 0), 1, 0, 1, 20, 20, 20, {}, kNone},
      {"a wall that breaks", Strike(kInfoDefeats, 20), 1, 0, 27, 20, 20, 0, {kWallBreaks}, kWall, kSingle},
      {"a snag that holds", Strike(0, 5), 1, 0, 51, 20, 20, 15, {kWallHolds}, kWall, kSingle},
      {"a critical", Strike(kStrikeCritical, 9), 1, 0, 1, 20, 20, 11, {kHit, kCritical}, kNone, kSequence},
      {"status 10: the striker heals",
       Strike(0, 5),
       1,
       kStatusPetrify,
       1,
       10,
       15,
       20,
       {kHealing},
       kNone,
       kSingle},
      {"a healing change", Strike(0, -4), 1, 0, 1, 20, 20, 14, {}, kNone, kNoFlash, 1, 10},
      {"flag 0: a miss shows the word only", Strike(kStrikeMiss, 0), 0, 0, 1, 20, 20, 20, {}, kMissWord},
      {"flag 0: a hit shows nothing", Strike(0, 5), 0, 0, 1, 20, 20, 20, {}, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gCalls.hpFlag = c.hpFlag;
    gBattleActor.unit.status = static_cast<uint16_t>(c.actorStatus);
    // Starting HP has to be set before SetUpActors, which takes it over into the actors; a later
    // change to the battle unit would not reach the replay.
    gBattleActor.hpBefore = static_cast<uint8_t>(c.actorHp);
    gBattleTarget.terrain = static_cast<uint8_t>(c.targetTerrain);
    gBattleTarget.hpBefore = static_cast<uint8_t>(c.targetHp);
    SetUpActors(2);
    gStrikeList.entries[0] = c.strike;
    gMapAnimState.strikeCursor = gStrikeList.entries;
    // Decodes the entry into the striker, struck actor, attributes and damage that the impact
    // works from. Without it the impact would act on the cleared state.
    ReadNextStrike();
    // Drops anything heard during the set-up, so the later comparison covers the impact alone.
    Sounds();
    MapAnimStrikeImpact(nullptr);
    Frame();  // the wall-hit process loads its marker a frame later
    Frame();

    EXPECT_EQ(gMapAnimState.actors[0].hp, c.actorHpAfter);
    EXPECT_EQ(gMapAnimState.actors[1].hp, c.targetHpAfter);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(HasMarker(missAnimation_), c.marker == kMissWord);
    EXPECT_EQ(HasMarker(noDamageAnimation_), c.marker == kNoDamageWord);
    EXPECT_EQ(ProcFindByScript(kMapAnimWallHitScript) != nullptr, c.marker == kWall);
    EXPECT_EQ(HasMarker(kWallHitAnimation), c.marker == kWall);
    const bool flashed = c.flash != kNoFlash;
    // The flashed actor is 1 unless a case says otherwise. When the striker is the one hurt it is
    // 0, and 1 minus the index gives the actor that must keep its own palette.
    const MoveUnit* flashedSprite = gMapAnimState.actors[c.flashedActor].sprite;
    const MoveUnit* other = gMapAnimState.actors[1 - c.flashedActor].sprite;
    EXPECT_EQ(LiveProcsNamed("MoveUnitFlashSequence"), c.flash == kSequence ? 1 : 0);
    // The restoring proc belongs to a single flash. A critical has to show the flash sequence and
    // no such proc, so the two kinds cannot be confused.
    EXPECT_EQ(LiveProcsNamed("MoveUnitPaletteRestore") > 0, c.flash == kSingle);
    if (flashed && c.flash == kSingle) {
      // The top four bits of a sprite's tile word select its palette, so shifting by 12 leaves the
      // palette number.
      EXPECT_EQ(flashedSprite->sprite->tileBase >> 12, kMoveUnitFlashPalette);
      EXPECT_NE(other->sprite->tileBase >> 12, kMoveUnitFlashPalette);
    }
    EXPECT_EQ(ProcFindByScript(kMapCriticalShakeScript) != nullptr, c.flash == kSequence);
    EXPECT_EQ(LiveProcsNamed("MoveUnitQuarterSpeedThenFreeze"), c.flash == kSequence ? 1 : 0);
  }
}

TEST_F(MapBattleTest, TheMissWordIsTheLanguagesOwnAndStaysOnScreen) {
  struct Case {
    const char* name;
    int language;
    int column, row;
    int cameraX;
    int x, y;  // where the word is drawn
  };
  // The expected place is the tile's column times 16 plus 8 and its row times 16 plus 16, less the
  // camera. Column 12 with the camera at 32 gives 12 * 16 - 32 + 8 = 168, the same as column 10
  // without it. Beyond a limit only x is replaced, by the fixed value of that side; y still
  // follows the row.
  const Case cases[] = {
      {"inside the limits", 0, 5, 3, 0, 5 * 16 + 8, 3 * 16 + 16},
      {"left of the left limit", 0, 0, 3, 0, 30, 3 * 16 + 16},
      {"right of the right limit", 0, 11, 3, 0, 200, 3 * 16 + 16},
      {"the camera counts", 0, 12, 2, 32, 10 * 16 + 8, 2 * 16 + 16},
      {"language 1's own limits", 1, 2, 3, 0, 40, 3 * 16 + 16},
      {"language 1 inside", 1, 6, 3, 0, 6 * 16 + 8, 3 * 16 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeMap(30, 10);
    SetLanguage(c.language);
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    MapUnit* unit = PlainUnit(5);
    unit->x = static_cast<uint8_t>(c.column);
    unit->y = static_cast<uint8_t>(c.row);
    StartMissMarker(unit);
    Frame();
    EXPECT_TRUE(HasMarker(c.language == 0 ? missAnimation_ : missAnimationLanguage1_));
    // Frame empties the lists before the procs run, so the first node of layer 2 was put there by
    // this frame. No fighters' sprites are set up in this test, which leaves the word as the one
    // expected there.
    const SpriteLayerNode* node = gSpriteLayers.heads[2].next;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, c.x);
    EXPECT_EQ(node->y, c.y);
    // SetUp does not touch the language, so it is put back here for the cases and tests that
    // follow.
    SetLanguage(0);
  }
}

// A language whose entries in the miss word's tables hold no address (the
// fixture gives languages 0 and 1 theirs): the log names the empty entry,
// not the address 0 it holds.
std::string gMarkerLog;
// The log sink is a plain function, so the lines are collected in a global. Each gets a line
// break, which keeps the text readable when a check fails and prints it.
void KeepMarkerLog(const char* line) { gMarkerLog += std::string(line) + "\n"; }

TEST_F(MapBattleTest, AMissWordsEmptyTableEntryIsLoggedWhereItLies) {
  MakeMap(30, 10);
  // Language 2 is the first one for which PutMarkers writes no table entries.
  SetLanguage(2);
  MapUnit* unit = PlainUnit(5);
  unit->x = 5;
  unit->y = 3;
  gMarkerLog.clear();
  SetLogSink(KeepMarkerLog);
  StartMissMarker(unit);
  Frame();
  SetLogSink(nullptr);
  SetLanguage(0);
  char entry[16];
  // Entries are four bytes each, so language 2's lies 2 * 4 = 8 bytes into the table. The text
  // needs eleven characters with its ending zero, which fits the buffer of sixteen.
  std::snprintf(entry, sizeof entry, "0x%08X", kMissMarkerGraphicsTable + 8);
  EXPECT_NE(gMarkerLog.find(entry), std::string::npos) << gMarkerLog;
  EXPECT_EQ(gMarkerLog.find("0x00000000"), std::string::npos) << gMarkerLog;
}

TEST_F(MapBattleTest, TheHpBarsAreBusyFromAnHpChangeUntilDrawn) {
  struct Case {
    const char* name;
    int hpFlag;
    bool busy;
  };
  const Case cases[] = {{"shown HP", 1, true}, {"no HP display", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gCalls.hpFlag = c.hpFlag;
    SetUpActors(2);
    gStrikeList.entries[0] = Strike(0, 5);
    gMapAnimState.strikeCursor = gStrikeList.entries;
    ReadNextStrike();
    // No frame is run between the impact and the check: Frame clears the busy flag itself, so the
    // check would then read 0 in both cases.
    MapAnimStrikeImpact(nullptr);
    EXPECT_EQ(gMapAnimState.hpBarsBusy != 0, c.busy);
  }
}

TEST_F(MapBattleTest, ACriticalShakesTheInterfaceFor16Frames) {
  StartMapCriticalShake();
  int frames = 0;
  // The count of 40 only keeps a shake that never ends from hanging the test; the exact length is
  // checked after the loop.
  while (ProcFindByScript(kMapCriticalShakeScript) && frames < 40) {
    Frame();
    ++frames;
    for (int bg = 0; bg < 2; ++bg) {
      // The shadow is read as a signed value, because an offset of -4 kept in sixteen unsigned
      // bits would read as 65532 and fail the range check.
      const int x = static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[bg].x);
      const int y = static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[bg].y);
      EXPECT_GE(x, -4);
      EXPECT_LE(x, 4);
      EXPECT_GE(y, -4);
      EXPECT_LE(y, 4);
    }
  }
  EXPECT_EQ(frames, 17) << "16 frames of offsets, then the frame that clears them";
  for (int bg = 0; bg < 2; ++bg) {
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[bg].x, 0);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[bg].y, 0);
  }
}

// Covers the decoding of one list entry: who strikes, who is struck, which bits become attributes
// and which become info, and the signed damage. No sprites are needed, since reading an entry
// changes only the shared state.
TEST_F(MapBattleTest, EachStrikeIsReadFromTheList) {
  struct Case {
    const char* name;
    uint32_t strike;
    int actorCount;
    int striker, struck;
    uint16_t attributes;
    uint8_t info;
    int damage;
  };
  // With one actor both roles fall to actor 0, yet the info still carries the by-target bit from
  // the entry. The damage byte is read back with its sign, so 0xFE in the last case gives -2 and
  // not 254.
  const Case cases[] = {
      {"the actor side strikes", Strike(kStrikeOpening | kStrikeCritical, 7), 2, 0, 1, 1, kStrikeInfoFirst,
       7},
      {"bit 22: the target side", Strike(kStrikeByTarget | kStrikeMiss, 0), 2, 1, 0, 2, kStrikeInfoByTarget,
       0},
      {"one actor: always actor 0", Strike(kStrikeByTarget, 3), 1, 0, 0, 0, kStrikeInfoByTarget, 3},
      {"a defeat and a negative change", Strike(kStrikeBattleEnds | kStrikePoison, -2), 2, 0, 1, 0x40,
       kStrikeInfoDefeats, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The end mark follows the strike so that the list is well formed. One read must move the
    // cursor by exactly one entry, onto that mark, without consuming it.
    const uint32_t list[2] = {c.strike, kMapBattleEnd};
    gMapAnimState.actorCount = static_cast<uint8_t>(c.actorCount);
    gMapAnimState.strikeCursor = list;
    ReadNextStrike();
    EXPECT_EQ(gMapAnimState.striker, c.striker);
    EXPECT_EQ(gMapAnimState.struck, c.struck);
    EXPECT_EQ(gMapAnimState.strikeAttributes, c.attributes);
    EXPECT_EQ(gMapAnimState.strikeInfo, c.info);
    EXPECT_EQ(gMapAnimState.strikeDamage, c.damage);
    EXPECT_EQ(gMapAnimState.strikeCursor, list + 1);
  }
}

// Runs whole battles through the normal script and checks the totals afterwards. In the first case
// the target goes from 20 to 15 and then to 0, and the missed counter leaves the actor at 20.
TEST_F(MapBattleTest, ABattleReplaysItsStrikesAndEnds) {
  struct Case {
    const char* name;
    std::vector<uint32_t> strikes;
    int actorCount;
    int actorHp, targetHp;
    std::vector<int> sounds;
    int sprites;  // moving units the battle spawned
  };
  // The single-actor case has actor 0 both strike and be struck, so its own HP drops from 20 to
  // 16. The list that is empty but for its end mark must still run the HUD, the experience bar and
  // the ending.
  const Case cases[] = {
      {"a hit, a counter miss, a kill",
       {Strike(kStrikeOpening, 5), Strike(kStrikeByTarget | kStrikeMiss, 0), Strike(kInfoDefeats, 15),
        kMapBattleEnd},
       2,
       20,
       0,
       {kHit, kMiss, kKill},
       1},
      {"a list that starts with the end marker", {kMapBattleEnd}, 2, 20, 20, {}, 2},
      {"one actor: the actor is struck", {Strike(kStrikeOpening, 4), kMapBattleEnd}, 1, 16, 0, {kHit}, 1},
      {"poison", {Strike(kStrikeOpening | kStrikePoison, 2), kMapBattleEnd}, 2, 20, 18, {kHit, kPoison}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gCalls.actorCount = c.actorCount;
    size_t n = 0;
    for (uint32_t strike : c.strikes) gStrikeList.entries[n++] = strike;
    BeginMapBattleAnimation();
    EXPECT_EQ(logicLock, 1) << "the logic pauses from the script's first step";
    int frames = 0;
    // The loop is written out here instead of using RunBattle, because the logic lock has to be
    // read between the start and the first frame.
    while (ProcFindByScript(kMapAnimBattleScript) && frames < 2000) {
      Frame();
      ++frames;
    }
    ASSERT_LT(frames, 2000);
    EXPECT_EQ(logicLock, 0);
    EXPECT_EQ(gMapAnimState.actors[0].hp, c.actorHp);
    if (c.actorCount == 2) {
      EXPECT_EQ(gMapAnimState.actors[1].hp, c.targetHp) << "one actor keeps no HP for the other";
    }
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(gCalls.hudStarts, 1);
    EXPECT_GE(gCalls.hudEnds, 1);
    EXPECT_EQ(gCalls.expBars, 1);
    EXPECT_EQ(gCalls.quotes.size(), c.actorCount == 2 ? 1u : 0u);
    int spawned = 0;
    for (const MoveUnitSlot& slot : gMoveUnitSlots) spawned += slot.inUse ? 1 : 0;
    EXPECT_EQ(spawned, c.sprites) << "the sprites stay for the caller, but for a defeated unit's";
    // The end mark is no strike, so it is taken off the count. Three strikes then make four
    // lookups of a strike script.
    const size_t strikes = c.strikes.size() - 1;
    EXPECT_EQ(gCalls.scriptLookups.size(), 1 + strikes) << "the start and every strike";
  }
}

TEST_F(MapBattleTest, TheEndingComesInItsOrder) {
  // Item number 5 differs from the default sword's 1, so the popup shows that the weapon held
  // before the battle is the one named.
  gBattleActor.weaponBefore = 5;
  gBattleActor.weaponBroke = 1;
  ASSERT_GT(RunBattle({Strike(kStrikeOpening, 5), Strike(kInfoDefeats, 15), kMapBattleEnd}), 0);
  // The HUD ends before the experience bar and once more when the battle
  // is put away.
  const std::vector<std::string> order = {"quote", "hud", "hud end", "exp", "broke", "hud end"};
  EXPECT_EQ(gCalls.order, order);
  // The two numbers are the characters of the actor and the target, in that order.
  EXPECT_EQ(gCalls.quotes, (std::vector<std::pair<int, int>>{{1, 70}}));
  EXPECT_EQ(gCalls.popups, std::vector<std::string>{"broke 5"});
}

// A script supplied by the service replaces the default for both sides: the target drops from 20
// to 15 and the actor from 20 to 17. The pointer stays in the state after the battle, and only a
// null one brings the default back.
TEST_F(MapBattleTest, AWeaponsOwnStrikeScriptRunsForEachStrike) {
  gCalls.weaponScript = kOwnStrikeScript;
  ASSERT_GT(RunBattle({Strike(kStrikeOpening, 5), Strike(kStrikeByTarget, 3), kMapBattleEnd}), 0);
  EXPECT_EQ(gMapAnimState.actors[0].hp, 17);
  EXPECT_EQ(gMapAnimState.actors[1].hp, 15);
  EXPECT_EQ(GetStrikeScript(), kOwnStrikeScript);
  gMapAnimState.strikeScript = nullptr;
  EXPECT_EQ(GetStrikeScript(), kMapAnimDefaultStrikeScript);
}

TEST_F(MapBattleTest, TheDefaultStrikeLungesAndReturns) {
  SetUpActors(2);
  gStrikeList.entries[0] = Strike(kStrikeOpening, 1);
  gStrikeList.entries[1] = kMapBattleEnd;
  gMapAnimState.strikeCursor = gStrikeList.entries;
  // A null script makes RunStrikeScript fall back to the default, which is the one under test.
  gMapAnimState.strikeScript = nullptr;
  ReadNextStrike();
  const MoveUnit* striker = gMapAnimState.actors[0].sprite;
  const int startX = striker->x;
  const int startY = striker->y;
  Proc* parent = ProcSpawn(kIdleScript, 3);
  RunStrikeScript(parent);
  int furthest = 0;
  // The furthest point is tracked in each frame because the sprite is back at its start when the
  // script ends; looking only at the end could not tell a lunge from no movement.
  for (int frame = 0; frame < 200 && ProcFindByScript(kMapAnimDefaultStrikeScript); ++frame) {
    Frame();
    furthest = std::max(furthest, striker->x - startX);
    EXPECT_EQ(striker->y, startY) << "no step on an axis where both are equal";
  }
  // Sprite places count sixteen units to a pixel, so four steps of one pixel come to 64 units.
  EXPECT_EQ(furthest, 4 * 16) << "four one-pixel steps towards the struck actor";
  EXPECT_EQ(striker->x, startX) << "and four back";
  EXPECT_EQ(gMapAnimState.actors[1].hp, 19);
}

TEST_F(MapBattleTest, FourActorsAreDrawnLowerOverHigher) {
  MapUnit* first = PlainUnit(2);
  MapUnit* second = PlainUnit(3);
  first->x = 2;
  first->y = 5;
  second->x = 6;
  second->y = 3;
  gPincerPartners[0] = first;
  gPincerPartners[1] = second;
  gBattleActor.unit.x = 5;
  gBattleActor.unit.y = 5;
  gBattleTarget.unit.x = 5;
  gBattleTarget.unit.y = 4;
  // The pincer bit and the partner pointers are in place before the set-up, which is called for
  // two actors and yet has to bring up four.
  gStrikeList.entries[0] = Strike(kStrikeOpening | kStrikePincer, 5);
  gStrikeList.entries[1] = kMapBattleEnd;
  SetUpActors(2);
  // Rows first, then columns: partner 2 (row 3), the target (row 4), then
  // partner 1 and the actor on row 5, left to right.
  const int expected[4] = {7, 9, 8, 10};
  // Actors 0 to 3 are the actor, the target, partner 1 and partner 2. A lower draw list goes to
  // the unit further down the map, so the actor on row 5 has 7 and partner 2 on row 3 has 10.
  // Partner 1 shares row 5 but stands further left, which gives it 8.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(gMapAnimState.actors[i].sprite, nullptr);
    EXPECT_EQ(gMapAnimState.actors[i].sprite->sprite->drawList, expected[i]);
  }
  EXPECT_EQ(gMapAnimState.actors[2].unit, first);
  EXPECT_EQ(gMapAnimState.actors[2].battleUnit, &gBattleActor);
  // The partners join the lunge.
  gMapAnimState.strikeCursor = gStrikeList.entries;
  ReadNextStrike();
  const int partnerY = gMapAnimState.actors[3].sprite->y;
  MapAnimLungeStep(nullptr);
  // Partner 2 stands on row 3 and the target on row 4, so one step takes it down by a pixel, or
  // sixteen units.
  EXPECT_EQ(gMapAnimState.actors[3].sprite->y, partnerY + 16);
}

TEST_F(MapBattleTest, AnActorWithoutAFreeSlotHasNoSprite) {
  // Leaves a single free slot. The actor is set up first and takes it, so the target is the one
  // left without a sprite.
  for (int i = 0; i < kMoveUnitSlotCount - 1; ++i) ASSERT_NE(MoveUnitSpawn(0, 0, 1, 0), nullptr);
  // The list includes a critical, a strike by the actor without a sprite and a defeat, so the
  // flash, lunge and fade steps each meet a null sprite. The actor ends at 20 - 2 = 18 and the
  // target at 20 - 5 - 15 = 0.
  ASSERT_GT(RunBattle({Strike(kStrikeOpening | kStrikeCritical, 5), Strike(kStrikeByTarget, 2),
                       Strike(kInfoDefeats, 15), kMapBattleEnd}),
            0);
  EXPECT_NE(gMapAnimState.actors[0].sprite, nullptr);
  EXPECT_EQ(gMapAnimState.actors[1].sprite, nullptr);
  EXPECT_EQ(gMapAnimState.actors[0].hp, 18);
  EXPECT_EQ(gMapAnimState.actors[1].hp, 0) << "the HP goes on without the sprite";
  EXPECT_EQ(gCalls.expBars, 1) << "and so does the ending";
}

// Here the actors had sprites that ended before the steps ran, which differs from never having
// one: the state is not told of it, so the steps must notice by themselves.
TEST_F(MapBattleTest, ASpriteThatHasEndedIsLeftAlone) {
  SetUpActors(2);
  gStrikeList.entries[0] = Strike(kStrikeOpening | kStrikeCritical, 5);
  gMapAnimState.strikeCursor = gStrikeList.entries;
  ReadNextStrike();
  MoveUnit* striker = gMapAnimState.actors[0].sprite;
  MoveUnit* struck = gMapAnimState.actors[1].sprite;
  MoveUnitEnd(struck);
  const int x = striker->x;
  // The struck sprite is already gone while the striker's still lives, so a striker that moved
  // would have taken its direction from an ended sprite.
  MapAnimLungeStep(nullptr);
  EXPECT_EQ(striker->x, x) << "no step towards a sprite that is gone";
  MapAnimStrikeImpact(nullptr);
  EXPECT_EQ(gMapAnimState.actors[1].hp, 15) << "the HP still changes";
  EXPECT_EQ(LiveProcsNamed("MoveUnitFlashSequence"), 0);
  MoveUnitEnd(striker);
  // With both sprites ended this call has nothing to turn; the test only needs it to return.
  FaceMapAnimActor(0, 1, 1);
  // Zero HP makes actor 1 the defeated one, so the fade has a candidate and is held back by the
  // missing sprite alone.
  gMapAnimState.actors[1].hp = 0;
  StartDefeatedActorFade(nullptr);
  EXPECT_EQ(ProcFindByScript(kMoveUnitFadeOutScript), nullptr);
}

TEST_F(MapBattleTest, FacingModes) {
  struct Case {
    const char* name;
    int mode;
    int klass;
    int tx, ty;  // the other actor's tile; the actor stands on (5, 5)
    int facing;
  };
  // The longer distance decides the axis. From (5, 5) to (7, 6) is two across and one down, so
  // right; to (6, 8) is one across and three down, so down. Towards (0, 0) both are five, and the
  // tie goes to the horizontal, hence left.
  const Case cases[] = {
      {"mode 0: towards the other, right", 0, 1, 7, 6, kStepRight},
      {"mode 0: towards the other, up", 0, 1, 5, 1, kStepUp},
      {"mode 0: a steep diagonal is vertical", 0, 1, 6, 8, kStepDown},
      {"mode 1: the class's own, on foot", 1, 1, 7, 5, kStepDown},
      {"mode 1: the class's own, mounted", 1, 2, 7, 5, kStepRight},
      {"mode 2: towards tile (0, 0)", 2, 1, 7, 5, kStepLeft},
      {"other modes leave it", 3, 1, 7, 5, kFacingAfterSpawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Any mode that turned the sprite during the set-up would hide what the later call does; the
    // assertion before that call confirms the facing is still the one from the spawn.
    gCalls.facingMode = 3;  // the set-up leaves the facing alone
    gBattleActor.unit.unitClass = ClassSheetOf(c.klass);
    gBattleActor.unit.x = gBattleActor.unit.y = 5;
    gBattleTarget.unit.x = static_cast<uint8_t>(c.tx);
    gBattleTarget.unit.y = static_cast<uint8_t>(c.ty);
    SetUpActors(2);
    ASSERT_EQ(gMapAnimState.actors[0].sprite->facing, kFacingAfterSpawn);
    FaceMapAnimActor(0, 1, c.mode);
    EXPECT_EQ(gMapAnimState.actors[0].sprite->facing, c.facing);
  }
}

TEST_F(MapBattleTest, TheStrikerFacesItsOpponentAgainAfterItsPose) {
  gCalls.facingMode = 0;
  gBattleTarget.unit.x = 3;
  gBattleTarget.unit.y = 8;
  SetUpActors(2);
  gMapAnimState.striker = 1;
  // Starts from a facing that is not the expected one. The target at (3, 8) has its opponent four
  // rows above in the same column, so only a fresh look at the opponent gives up.
  MoveUnitSetAnimation(gMapAnimState.actors[1].sprite, kStepRight);
  MapAnimStrikerEndPose(nullptr);
  // The turn comes after the pose, so the procs get 40 frames before the facing is read.
  for (int frame = 0; frame < 40; ++frame) Frame();
  EXPECT_EQ(gMapAnimState.actors[1].sprite->facing, kStepUp);
}

// The rule turns a class-60 sprite into class 14 and gives it palette bank 8 for actor 0 or 9 for
// actor 1. The first two cases meet all its conditions, and the later ones change one at a time,
// so a failure points to that condition.
TEST_F(MapBattleTest, TheTransformationRule) {
  struct Case {
    const char* name;
    int actor;  // which side is the class-60 unit
    int otherId;
    int otherTerrain;
    int status;
    int opponentWeapon;
    int ownWeapon;
    bool changes;
  };
  const Case cases[] = {
      {"against another side", 0, 0x81, 1, 0, 1, 170, true},
      {"the target side takes bank 9", 1, 0x81, 1, 0, 1, 170, true},
      {"same side: no", 0, 0x02, 1, 0, 1, 170, false},
      {"same side, the other on a wall", 0, 0x02, 27, 0, 1, 170, true},
      {"asleep", 0, 0x81, 1, kStatusSleep, 1, 170, false},
      {"status kind 11", 0, 0x81, 1, 11, 1, 170, false},
      {"an opponent with item 82", 0, 0x81, 1, 0, 82, 170, false},
      {"an opponent with item 181", 0, 0x81, 1, 0, 181, 170, false},
      {"another weapon of its own", 0, 0x81, 1, 0, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BattleUnit* self = c.actor == 0 ? &gBattleActor : &gBattleTarget;
    BattleUnit* other = c.actor == 0 ? &gBattleTarget : &gBattleActor;
    gBattleActor.unit.id = 0x01;
    // The id goes to the target side whichever side is the class-60 unit. In the second case it is
    // therefore the changing unit itself that has 0x81, and its opponent has 0x01.
    gBattleTarget.unit.id = static_cast<uint8_t>(c.otherId);
    self->unit.unitClass = ClassSheetOf(60);
    self->unit.status = static_cast<uint16_t>(c.status);
    // The weapon conditions look at the items held before the battle, so weaponBefore is set and
    // the current weapon keeps the value from Fighter.
    self->weaponBefore = static_cast<uint16_t>(c.ownWeapon);
    other->weaponBefore = static_cast<uint16_t>(c.opponentWeapon);
    other->terrain = static_cast<uint8_t>(c.otherTerrain);
    SetUpActors(2);
    const MoveUnit* mu = gMapAnimState.actors[c.actor].sprite;
    // The bank is kept before the rule is applied, because an unchanged sprite must keep whatever
    // its side gave it.
    const int bankBefore = mu->slot->paletteBank;
    ApplyMapAnimAppearances();
    EXPECT_EQ(mu->klass, c.changes ? 14 : 60);
    EXPECT_EQ(mu->slot->paletteBank, c.changes ? 8 + c.actor : bankBefore);
  }
}

TEST_F(MapBattleTest, TheDefeatedActorAndTheGameLostFlag) {
  struct Case {
    const char* name;
    int actorCount;
    int actorHp, targetHp;
    int actorCharacter, targetCharacter;
    int defeated;
    bool flagStays;
  };
  const Case cases[] = {
      {"the actor, character 1", 2, 0, 5, 1, 70, 0, false},
      {"the target, character 15", 2, 5, 0, 1, 15, 1, false},
      {"the target, another character", 2, 5, 0, 1, 70, 1, true},
      {"nobody", 2, 5, 5, 1, 15, -1, true},
      {"one actor: only actor 0 counts", 1, 5, 0, 1, 15, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gBattleActor.unit.character = CharacterSheetOf(c.actorCharacter);
    gBattleTarget.unit.character = CharacterSheetOf(c.targetCharacter);
    // The set-up fills the actors' HP from the battle units, so the values of the case are written
    // over it afterwards. Before it they would be lost.
    SetUpActors(c.actorCount);
    gMapAnimState.actors[0].hp = static_cast<uint8_t>(c.actorHp);
    gMapAnimState.actors[1].hp = static_cast<uint8_t>(c.targetHp);
    // The flag is raised beforehand because the quote step can only clear it. It is cleared here
    // for a defeated character 1 or 15 and stays for character 70 or when nobody fell.
    RaiseEventFlag(kFlagGameLost);
    EXPECT_EQ(DefeatedMapAnimActor(), c.defeated);
    RunDefeatQuote(nullptr);
    EXPECT_EQ(EventFlagIsSet(kFlagGameLost), c.flagStays);
    StartDefeatedActorFade(nullptr);
    EXPECT_EQ(ProcFindByScript(kMoveUnitFadeOutScript) != nullptr, c.defeated >= 0);
    // The index is -1 when nobody is defeated, so the actors may be read only for zero and above.
    // With one actor the zero HP of actor 1 does not count and the result is -1 too.
    if (c.defeated >= 0) {
      EXPECT_EQ(gMapAnimState.actors[c.defeated].sprite->state, kMoveUnitFading);
    }
  }
}

// Of the ids used here, 0x01 and 0x02 are the player's, and 0x41 and 0x81 are not. The target is
// looked at first, so when both sides are the player's and both weapons broke, item 6 is shown and
// item 5 is not.
TEST_F(MapBattleTest, PopupsArePlayerSideOnlyTargetFirstAtMostOne) {
  struct Case {
    const char* name;
    int actorId, targetId;
    bool actorBroke, targetBroke;
    std::vector<std::string> popups;
  };
  const Case cases[] = {
      {"the player's weapon broke", 0x01, 0x81, true, false, {"broke 5"}},
      {"the enemy's broke: nothing", 0x01, 0x81, false, true, {}},
      {"both broke: the player's only", 0x01, 0x81, true, true, {"broke 5"}},
      {"both player units: the target's", 0x01, 0x02, true, true, {"broke 6"}},
      {"an enemy actor, a player target", 0x81, 0x01, true, true, {"broke 6"}},
      {"another army counts as not the player's", 0x41, 0x81, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gBattleActor.unit.id = static_cast<uint8_t>(c.actorId);
    gBattleTarget.unit.id = static_cast<uint8_t>(c.targetId);
    // The two sides carry different items, so the number in the popup tells whose weapon was
    // reported.
    gBattleActor.weaponBefore = 5;
    gBattleTarget.weaponBefore = 6;
    gBattleActor.weaponBroke = c.actorBroke;
    gBattleTarget.weaponBroke = c.targetBroke;
    ShowWeaponBrokePopupAfterMapBattle(nullptr);
    EXPECT_EQ(gCalls.popups, c.popups);
  }
}

TEST_F(MapBattleTest, TheEndingWaitsOnlyItsOwnFramesWhetherOrNotAPopupCallShowsOne) {
  // Wait 1, a frame on each side of the experience bar plus the bar's own,
  // wait 8, a frame after the rank-up call, wait 2: 16 frames; the popup
  // calls add none of their own.
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> popups;
  };
  const Case cases[] = {
      {"a battle: no popup", kMapAnimBattle, {}},
      {"a steal: its popup", kMapAnimSteal, {"stolen 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The mode decides whether the ending reports a stolen item, so it has to be set before the
    // end script runs.
    gMapAnimState.mode = static_cast<uint8_t>(c.mode);
    SetUpActors(2);
    gBattleTarget.weapon = 42;
    // The end script is started by itself here, so the test takes the logic pause that a battle
    // takes at its start.
    PauseLogicProcs();
    ProcSpawn(kMapAnimEndScript, 3);
    int frames = 0;
    while (ProcFindByScript(kMapAnimEndScript) && frames < 100) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(gCalls.popups, c.popups);
    EXPECT_EQ(gCalls.expBars, 1);
  }
}

// The item is read from the target's weapon field. The second call changes nothing but the mode,
// so the single entry shows that the mode alone decides.
TEST_F(MapBattleTest, AStealShowsTheStolenItem) {
  gMapAnimState.mode = kMapAnimSteal;
  SetUpActors(2);
  gBattleTarget.weapon = 42;
  ShowMapAnimStealPopup(nullptr);
  gMapAnimState.mode = kMapAnimBattle;
  ShowMapAnimStealPopup(nullptr);
  EXPECT_EQ(gCalls.popups, std::vector<std::string>{"stolen 42"});
}

// The set-up gives the ending things to report: a broken weapon on the player's side and the
// defeat of character 15. The empty lists therefore show that the event's script skips those
// steps, not that they had nothing to say. The strikes still count: 20 - 3 = 17 and 20 - 5 - 15 =
// 0.
TEST_F(MapBattleTest, UnderAnEventTheActorsScriptPlaysEveryStrikeAndNothingElse) {
  ProcSpawn(kMainEventProcScript, 7);  // a running event; its tree is never walked here
  ASSERT_TRUE(IsEventRunning());
  gBattleActor.weaponBefore = 7;
  // The target's item differs from the actor's 7, so a lookup made for the target's counter strike
  // would show up as a 9.
  gBattleTarget.weaponBefore = 9;
  gBattleActor.weaponBroke = 1;
  gBattleTarget.unit.character = CharacterSheetOf(15);
  gCalls.weaponScript = kOwnStrikeScript;
  ASSERT_GT(RunBattle({Strike(kStrikeOpening, 5), Strike(kStrikeByTarget, 3), Strike(kInfoDefeats, 15),
                       kMapBattleEnd}),
            0);
  EXPECT_EQ(gCalls.scriptLookups, std::vector<int>{7}) << "only the start asks, for the actor's weapon";
  EXPECT_EQ(gMapAnimState.actors[0].hp, 17);
  EXPECT_EQ(gMapAnimState.actors[1].hp, 0);
  EXPECT_TRUE(gCalls.quotes.empty());
  EXPECT_TRUE(gCalls.popups.empty());
  EXPECT_EQ(gCalls.expBars, 0);
  EXPECT_EQ(gCalls.hudStarts, 1);
  EXPECT_EQ(logicLock, 0);
  int spawned = 0;
  for (const MoveUnitSlot& slot : gMoveUnitSlots) spawned += slot.inUse ? 1 : 0;
  EXPECT_EQ(spawned, 1) << "the defeated unit faded out; the other sprite stays";
}

// Either of the two settings alone leads to the one-sided display, which keeps one actor and does
// not start the battle script by itself.
TEST_F(MapBattleTest, TheOneSidedDisplayShowsItem79WithOneActor) {
  const uint16_t configs[] = {kBattleItemEffect, kBattleNoRealBattle};
  for (uint16_t config : configs) {
    SCOPED_TRACE(config);
    SetUp();
    gBattleConfig = config;
    // Both roles start at 1, so finding 0 afterwards proves that the start sets them and does not
    // just leave the cleared state.
    gMapAnimState.striker = gMapAnimState.struck = 1;
    BeginMapBattleAnimation();
    EXPECT_EQ(gBattleActor.weaponBefore, 79);
    EXPECT_EQ(gMapAnimState.mode, kMapAnimOneSided);
    EXPECT_EQ(gMapAnimState.actorCount, 1);
    EXPECT_EQ(gMapAnimState.striker, 0);
    EXPECT_EQ(gMapAnimState.struck, 0);
    EXPECT_EQ(gMapAnimState.actors[1].sprite, nullptr);
    EXPECT_EQ(ProcFindByScript(kMapAnimBattleScript), nullptr);
  }
}

}  // namespace
