// The practice battle end to end, headless, by injected keys, on a save
// image with three arena teams of two weak units and a seeded generator:
//   the lobby's practice entry with one opponent; the team list: entry 0
//   gets team "RED", entry 1 team "BLUE"; Start; the player's turns (A on
//   the unit, the target, the weapon and the forecast); the computer's turns
//   until one team is out; the standings, then A.
// The teams' class has a battle animation for the sword, so every fight
// plays as a battle scene in link mode (the arena forces the scenes on), and
// a fighter it defeats flashes on the map, pushed one step away from the
// actor when it is the target.
// The arena is drawn as a person sees it: the map in one colour, the units
// in their armies' colours, the map cursor and the sword's icon. The
// player's first turn is looked at in the rendered picture: the cursor on
// the unit, the status screen (R) and the map with its cursor after it (B),
// the cursor on the target, the weapon menu with its icon and the forecast;
// each fight logs a look at its scene and what shows where the fighters'
// moving sprites stand while they warp: to the centre and, for survivors,
// whitened, hidden and shown again at home.
// The log shows each turn, each action, how each fight was shown, the
// defeated fighter's flash (its tile, its frames, its sound), the HP and points after every fight, the
// placings, the standings order and the saved settings word (the rules
// entry unlocked); it equals the pinned log in golden/. A second run gives
// up with Start in the computer's first turn: the battle ends with
// battleEnd 1, and neither the standings nor the unlock follow.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battleanim/anim_script.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "engine/core/play_clock.h"
#include "engine/core/random.h"
#include "engine/display/shadows.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_text.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_modes.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/team_list.h"
#include "mapplay/windows/forecast_window.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "screens/status_screen.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/striking_animation.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/link_arena_waits.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr int kPracticeE2eWaitLimit = 600;
constexpr int kPracticeE2eBattleLimit = 40000;
constexpr int kPracticeE2eSword = 1;
constexpr uint32_t kPracticeE2eSeed = 7;
constexpr int kPracticeE2eGiveUpText = 1900;
constexpr int kPracticeE2eClass = 2;
// The sword's animation: its catalogue row, where the catalogue and the
// palette sets are found, and its swing and hit sounds.
constexpr int kPracticeE2eAnim = 20;
constexpr uint32_t kPracticeE2eCatalogueAt = 0x08600000;
constexpr uint32_t kPracticeE2ePaletteSetsAt = 0x08680000;
constexpr StrikingAnimSounds kPracticeE2eAnimSounds = {25, 31};
constexpr int kPracticeE2eFlashSound = 214;
constexpr uint32_t kPracticeE2eMapSprites = 0x08300000;
constexpr uint32_t kPracticeE2eMoveUnits = 0x08300400;  // past the map sprites' 856 bytes
constexpr uint16_t kPracticeE2eMapColor = Rgb(4, 16, 8);
// The sword's icon: one colour over its 16 x 16 pixels.
constexpr int kPracticeE2eSwordIcon = 9;
constexpr int kPracticeE2eSwordName = 1901;
constexpr int kPracticeE2eSceneLook = 90;  // frames into a battle scene
constexpr uint32_t kPracticeE2eIconGraphics = 0x087A39C0;
constexpr uint32_t kPracticeE2eIconPalettes = 0x087AA9C0;
constexpr uint16_t kPracticeE2eIconColor = Rgb(31, 16, 28);
constexpr uint32_t kPracticeE2ePlateFrames = 0x08A42448;  // the battle scene's plate frame tiles
constexpr int kPracticeE2ePlateTiles = 16;

class ArenaPracticeE2eTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    // The map's layer priorities, which the game's seam installs: without
    // them every layer stands at priority 0, in front of the units.
    gMapBgPrioritiesHook = SetMapBgPriorities;
    ItemSheet sword = Item(kPracticeE2eSword, kItemWeapon, 0, 40, 10);
    sword.might = 4;
    sword.hit = 90;
    sword.range = 0x11;
    sword.iconId = kPracticeE2eSwordIcon;
    sword.nameTextId = kPracticeE2eSwordName;
    rom_.SetText(kPracticeE2eSwordName, "Sword");
    rom_.PutItem(kPracticeE2eSword, sword);
    const uint32_t anims = PlaceAnimList(rom_.Builder(), {{kAnimListTypeKey + 0, kPracticeE2eAnim + 1}});
    PrepLinkArenaBattle(kPracticeE2eClass, anims);
    PutVisibleArena(anims);
    BuildAnimations();
    AddSilentSongs(rom_.Builder(), {25, 31, 56, 57, 96, kPracticeE2eFlashSound});
    // The give-up question, as the road's: a speaker asks it in the
    // dialogue's box, the hand on its second answer.
    rom_.SetText(kPracticeE2eGiveUpText, "\x0AGive up?\x19");
    EventScript()
        .Op(0x1B, 0, {kPracticeE2eGiveUpText})
        .Op(0x1D, 0)
        .End()
        .PlaceAt(rom_.Builder(), kArenaGiveUpEvent);
    // The screens' title pictures: the lobby loads its own again after the
    // battle, over the tiles the phase banner took.
    PutLinkArenaTitleStrip(rom_.Builder());
    ReadScreens();
    PrepChapter(5);
    BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kPracticeE2eMapSprites));
    BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(kPracticeE2eMoveUnits));
    FindSceneAnimTables(kPracticeE2eCatalogueAt, kPracticeE2ePaletteSetsAt);
    ASSERT_TRUE(AreBattleAnimTablesFound());
    PrepareSceneFrames();
    driver_.RunScenes();
    driver_.WatchSounds({kPracticeE2eFlashSound});
  }

  void TearDown() override {
    gMapBgPrioritiesHook = nullptr;
    BuildMapSpriteTable(nullptr);
    BuildMoveUnitSpriteTable(nullptr);
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    PrepScreensTest::TearDown();
  }

  // What a person sees of the arena: the map in one colour, the units in
  // their armies' colours, standing or moving, and the map cursor.
  void PutVisibleArena(uint32_t anims) {
    RomBuilder& rom = rom_.Builder();
    MapPlan plan;
    plan.width = 15;
    plan.height = 11;
    plan.numbers.assign(static_cast<size_t>(plan.width * plan.height), ascii_terrain::kPlain);
    const ChapterInfo info = AddChapterMap(kLinkArenaChapter, plan);
    rom_.PutChapterAsset(info.tilesetAsset,
                         rom_.AddCompressed(std::vector<uint8_t>(32 * (4 * kMetatiles + 1), 0x11)));
    rom_.PutChapterAsset(info.paletteAsset,
                         rom_.AddPalette(std::vector<uint16_t>(160, kPracticeE2eMapColor)));
    ClassSheet fighter = Class(kPracticeE2eClass);
    fighter.movement = 5;
    fighter.expFactor = 3;
    fighter.battleAnims = anims;
    fighter.mapSprite = 1;  // a 16 x 16 standing sprite
    rom_.AddClassMoveCosts(fighter, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(kPracticeE2eClass, fighter);
    map_sprite_rom::PutFullTable(rom, kPracticeE2eMapSprites);
    move_unit_rom::PutSolidCellTable(rom, kPracticeE2eMoveUnits, 1);
    map_interface_rom::PutArmyColors(rom);
    map_interface_rom::PutMapInterfaceSheet(rom);
    rom.PutBytes(kPracticeE2eIconGraphics + 128u * kPracticeE2eSwordIcon, std::vector<uint8_t>(128, 0x11));
    rom.Put16(kPracticeE2eIconPalettes + 2, kPracticeE2eIconColor);
    // The battle scene's name plates fill background 0 with their first
    // frame tile: blank here, so that the scene shows no glyph an earlier
    // screen (the score panels' figures) left in those tiles.
    rom.PutBytes(kPracticeE2ePlateFrames, EncodeLz77(std::vector<uint8_t>(32 * kPracticeE2ePlateTiles, 0)));
  }

  // The catalogue with the sword's animation, which plays from either side.
  void BuildAnimations() {
    RomBuilder& rom = rom_.Builder();
    std::vector<AnimCatalogueRow> rows = SceneAnimCatalogue(rom);
    const uint32_t unpackedAt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(0)));
    rows[kPracticeE2eAnim].at = StrikingAnimation(rom, 0x10, kPracticeE2eAnimSounds).Place(rom, unpackedAt);
    PutSceneAnimTables(rom, rows, kPracticeE2eCatalogueAt, kPracticeE2ePaletteSetsAt);
  }

  // Team slots 0-2: two weak units each, with a sword.
  static void SaveImage() {
    SaveImageBuilder image;
    InitLinkArenaSave();
    const char* names[3] = {"RED", "BLUE", "GREEN"};
    for (int slot = 0; slot < 3; ++slot) {
      MapUnit units[kLinkArenaTeamUnits] = {};
      for (int k = 0; k < 2; ++k) {
        MapUnit& u = units[k];
        u.character = CharacterSheetOf(1 + 2 * slot + k);
        u.unitClass = ClassSheetOf(kPracticeE2eClass);
        u.level = static_cast<int8_t>(1 + k);
        u.maxHp = static_cast<int8_t>(9 + 2 * k + slot);
        u.power = static_cast<int8_t>(3 + k);
        u.skill = 4;
        u.speed = static_cast<int8_t>(2 + slot);
        u.defense = static_cast<int8_t>(k);
        u.luck = 1;
        u.weaponExp[0] = 200;
        u.items[0] = kPracticeE2eSword | 30 << 8;
      }
      char name[kLinkArenaNameBytes] = {};
      std::snprintf(name, sizeof name, "%s", names[slot]);
      WriteLinkArenaTeam(slot, units, name);
    }
    WipeAllUnitRecords();
  }

  void Wait(const std::function<bool()>& ready, const std::string& what, int limit = kPracticeE2eWaitLimit) {
    ASSERT_GE(driver_.RunUntil(ready, limit), 0) << what << "\n" << log_;
  }
  void Keys(std::initializer_list<uint16_t> keys, int gap = 8) { driver_.Taps(keys, gap); }
  static bool Rests(const Proc* proc, int label) { return ArenaProcRests(proc, label); }
  static bool LobbyWaits() { return ArenaLobbyWaits(); }
  static bool ListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return Rests(list, label) && ProcUserArea<TeamListState>(list)->scrollAnimation == 0;
  }

  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
  }
  static uint16_t SettingsWord() {
    uint8_t settings[2] = {};
    ReadLinkArenaSettings(settings);
    return static_cast<uint16_t>(settings[0] | settings[1] << 8);
  }

  void Line(const std::string& text) { log_ += text + "\n"; }
  // The rows of text that read anew since the last call, or only passed
  // over them (the battle map's own).
  void ScreenText(bool logged = true) {
    const std::vector<ScreenLogEntry>& entries = driver_.Entries();
    for (; textSeen_ < entries.size(); ++textSeen_) {
      if (logged && entries[textSeen_].kind == ScreenEvent::kText) Line("  " + entries[textSeen_].text);
    }
  }

  // Units of both teams: id, HP, state bits that matter here.
  std::string Units() const {
    std::ostringstream line;
    for (int team = 0; team < 2; ++team) {
      for (int k = 0; k < 2; ++k) {
        const MapUnit* u = UnitBySlot(team * 64 + 1 + k);
        line << " " << Hex(u->id) << ":" << int{u->hp} << ((u->state & kUnitDead) ? "d" : "");
      }
    }
    return line.str();
  }
  std::string Scores() const {
    std::ostringstream line;
    line << "units " << int{gLinkArena.teamUnits[0]} << "/" << int{gLinkArena.teamUnits[1]} << " points "
         << gLinkArena.teamScore[0] << "/" << gLinkArena.teamScore[1];
    return line.str();
  }

  std::string Pending() const {
    std::ostringstream line;
    for (int team = 0; team < 2; ++team) {
      const ArenaPendingPoints& p = gLinkArena.pendingPoints[team];
      line << " " << Hex(p.unit) << "+" << p.points;
    }
    return line.str();
  }

  static std::string Action() {
    const ArenaAction& action = gArenaAction;
    return "action " + std::to_string(action.kind) + " " + Hex(action.a) + " " + Hex(action.b) + " " +
           std::to_string(action.c);
  }

  // What the rendered picture shows: the box the map cursor's corners
  // cover, how much of the map's colour, of the sword icon's and of the two
  // armies' unit colours shows, and the text that reads.
  static std::string Picture(bool text = true) {
    const std::vector<uint32_t> picture = RenderShownPicture();
    const uint32_t cursor = BgrToAbgr(map_interface_rom::kCursorColor);
    const uint32_t map = BgrToAbgr(kPracticeE2eMapColor);
    const uint32_t icon = BgrToAbgr(kPracticeE2eIconColor);
    const uint32_t armies[2] = {BgrToAbgr(map_interface_rom::kPlayerUnitColor),
                                BgrToAbgr(map_interface_rom::kPartnerUnitColor)};
    int x0 = 240, y0 = 160, x1 = -1, y1 = -1, mapPixels = 0, iconPixels = 0, armyPixels[2] = {};
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 240; ++x) {
        const uint32_t pixel = picture[static_cast<size_t>(y * 240 + x)];
        mapPixels += pixel == map;
        iconPixels += pixel == icon;
        armyPixels[0] += pixel == armies[0];
        armyPixels[1] += pixel == armies[1];
        if (pixel != cursor) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    std::ostringstream line;
    if (x1 < 0) {
      line << "no cursor";
    } else {
      line << "cursor " << x0 << "," << y0 << "-" << x1 << "," << y1;
    }
    line << "; map " << mapPixels << " px; icon " << iconPixels << " px; armies " << armyPixels[0] << "/"
         << armyPixels[1] << " px";
    if (text) {
      for (const PictureTextLine& row : ReadShownText()) line << "\n    y " << row.y << ": " << row.text;
    }
    return line.str();
  }

  // Runs frames with no key until `ready` holds, then `settle` more.
  void Until(const std::function<bool()>& ready, const std::string& what, int settle = 30) {
    ASSERT_NO_FATAL_FAILURE(Wait(ready, what));
    for (int i = 0; i < settle; ++i) driver_.Frame();
  }
  static bool PickingUnit() {
    const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor);
    return ProcFindByScript(kArenaOwnPhaseScript) && !ProcFindByScript(kStatusScreenScript) && unit &&
           MoveUnitFindForUnit(unit) && !MoveUnitIsAnyMoving();
  }

  // The player's first turn as a person sees it: the map with the cursor on
  // the first unit, the status screen (R) and the map again after it (B),
  // the cursor on the target, the weapon menu with the sword's icon and the
  // forecast; A on the forecast is left to the battle's loop.
  void LookAtFirstTurn() {
    ASSERT_NO_FATAL_FAILURE(Until(PickingUnit, "the unit choice"));
    const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor);
    Line("unit choice on " + Hex(unit->id) + " at tile " + std::to_string(unit->x) + "," +
         std::to_string(unit->y) + " (camera " + std::to_string(gMapScreenState.cameraX) + "," +
         std::to_string(gMapScreenState.cameraY) + "): " + Picture(false));
    driver_.Frame(kKeyR);
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, "the status screen", 60));
    Line("status screen: " + Picture());
    for (int i = 0; i < 60 && ProcFindByScript(kStatusScreenScript); ++i) Keys({kKeyB}, 4);
    ASSERT_NO_FATAL_FAILURE(Until(PickingUnit, "the unit choice again"));
    Line("map again: " + Picture(false));
    driver_.Frame(kKeyA);
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(kArenaOwnPhaseScript) && !MoveUnitIsAnyMoving(); },
              "the target choice"));
    Line("  " + Action());
    const MapUnit* target = ArenaEntryUnit(gLinkArena.cursor);
    Line("target choice on " + Hex(target->id) + " at tile " + std::to_string(target->x) + "," +
         std::to_string(target->y) + ": " + Picture(false));
    driver_.Frame(kKeyA);
    ASSERT_NO_FATAL_FAILURE(Until([] { return FindMenu() != nullptr; }, "the weapon menu", 20));
    Line("  " + Action());
    Line("weapon menu: " + Picture());
    // The menu is 14 columns wide: a row holds the weapon's name and the
    // uses left; uses and maximum would run over its right edge.
    for (const PictureTextLine& row : ReadShownText()) {
      if (row.text.find("Sword") == std::string::npos) continue;
      EXPECT_EQ(row.text.find('/'), std::string::npos) << row.text;
    }
    driver_.Frame(kKeyA);
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(kForecastWindowScript) != nullptr; }, "the forecast", 30));
    Line("forecast: " + Picture());
  }

  // During a warp: what shows where each fighter's moving sprite stands,
  // as one word per change: its colours, white (or nearly), or the map's
  // (hidden).
  void NoteWarp() {
    const std::vector<uint32_t> picture = RenderShownPicture();
    for (int team = 0; team < 2; ++team) {
      for (int k = 0; k < 2; ++k) {
        const MapUnit* unit = UnitBySlot(team * 64 + 1 + k);
        const MoveUnit* sprite = MoveUnitFindForUnit(unit);
        if (!sprite) continue;
        const int x = sprite->x / 16 - gMapScreenState.cameraX + 8;
        const int y = sprite->y / 16 - gMapScreenState.cameraY + 8;
        if (x < 0 || x >= 240 || y < 0 || y >= 160) continue;
        const uint32_t pixel = picture[static_cast<size_t>(y * 240 + x)];
        const bool white =
            (pixel & 0xFF) >= 0xC0 && (pixel >> 8 & 0xFF) >= 0xC0 && (pixel >> 16 & 0xFF) >= 0xC0;
        std::string seen = pixel == BgrToAbgr(kPracticeE2eMapColor) ? "hidden" : white ? "white" : "shown";
        seen += " at " + std::to_string(sprite->x / 256) + "," + std::to_string(sprite->y / 256);
        std::vector<std::string>& states = warps[unit->id];
        if (states.empty() || states.back() != seen) states.push_back(seen);
      }
    }
  }
  std::map<int, std::vector<std::string>> warps;

  // Frames of the battle, logging each turn, the player's actions, each
  // fight with the HP before and after and the points it earned. The player
  // taps A every 12 frames of its own phase (unit, target, weapon, forecast);
  // with `giveUp` Start is held in the computer's phase until the question
  // is asked, and the question is answered with its first choice (Left,
  // then A).
  void PlayBattle(bool giveUp) {
    uint8_t team = 0xEE;
    ArenaAction action = gArenaAction;
    bool fighting = false;
    int frames = 0;
    int tap = 0;
    bool onFirstAnswer = false;
    while (IsArenaBattleRunning() && frames < kPracticeE2eBattleLimit) {
      uint16_t keys = 0;
      if (ProcFindByScript(kArenaOwnPhaseScript) && ++tap % 12 == 0) keys = kKeyA;
      if (giveUp && ProcFindByScript(kArenaComputerPhaseScript)) {
        // Start until the question is asked, then Left and A on its first
        // answer.
        const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
        if (!IsEventRunning()) {
          keys = kKeyStart;
        } else if (choice && choice->routine != ProcSleepRoutine && ++tap % 12 == 0) {
          keys = onFirstAnswer ? kKeyA : kKeyLeft;
          onFirstAnswer = true;
        }
      }
      driver_.Frame(keys);
      ++frames;
      if (std::memcmp(&gArenaAction, &action, sizeof action) != 0) {
        action = gArenaAction;
        Line("  " + Action());
      }
      const bool fight = ProcFindByScript(kArenaFightScript) != nullptr;
      if (fight) NoteFightDisplay();
      if (fight && IsArenaWarpRunning()) NoteWarp();
      if (fight && !fighting) {
        warps.clear();
        scene = false;
        sceneFrames = 0;
        flash = {};
        flashSounds = FlashSounds();
        const MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
        const MapUnit* target = ArenaEntryUnit(gLinkArena.targetEntry);
        Line("  fight: " + Hex(actor ? actor->id : 0) + " attacks " + Hex(target ? target->id : 0) +
             " at distance " + std::to_string(gArenaAction.b) + " with slot " +
             std::to_string(gArenaAction.c) + "; hp" + Units());
      }
      if (!fight && fighting) {
        Line(std::string("  shown as ") + (scene ? "a battle scene in link mode" : "a map battle"));
        if (flash.frames > 0) {
          Line("  defeated " + Hex(flash.unit) + " flashes at tile " + std::to_string(flash.x) + "," +
               std::to_string(flash.y) + " for " + std::to_string(flash.frames) + " frames, sound " +
               std::to_string(kPracticeE2eFlashSound) + " " + std::to_string(FlashSounds() - flashSounds) +
               " time(s)");
        }
        Line("  after: hp" + Units() + "; pending" + Pending() + "; " + Scores());
        for (const auto& [id, states] : warps) {
          std::string line = "  warps of " + Hex(static_cast<uint32_t>(id)) + ":";
          for (const std::string& state : states) line += " " + state + ";";
          Line(line);
        }
      }
      fighting = fight;
      if (gLinkArena.currentTeam != team) {
        team = gLinkArena.currentTeam;
        Line("turn: team " + std::to_string(team) + " (frame " + std::to_string(frames) + ")");
      }
    }
    ASSERT_FALSE(IsArenaBattleRunning()) << "the battle did not end\n" << log_;
    std::ostringstream end;
    end << "battle over: battleEnd " << int{gLinkArena.battleEnd} << " placing " << int{gLinkArena.placing[0]}
        << " " << int{gLinkArena.placing[1]} << " out " << int{gLinkArena.outCount} << " pending" << Pending()
        << "; " << Scores();
    Line(end.str());
  }

  // From the lobby to the battle: practice, one opponent, RED and BLUE, Start.
  void StartPractice() {
    SaveImage();
    EnterLinkArenaForTest();
    driver_.Start();
    ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby"));
    Line("lobby: settings " + Hex(SettingsWord()));
    ScreenText();
    Keys({kKeyDown});
    ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the practice entry"));
    Keys({kKeyA});
    ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtActions); }, "the practice list"));
    Line("practice list: opponents " + std::to_string(gLinkArena.practiceOpponents));
    ScreenText();
    Keys({kKeyA});
    ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtTeams); }, "the teams for entry 0"));
    Keys({kKeyA});
    ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtActions); }, "entry 0 set"));
    Line("entry 0 set");
    ScreenText();
    Keys({kKeyDown, kKeyA});
    ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtTeams); }, "the teams for entry 1"));
    Keys({kKeyDown, kKeyA});
    ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtActions); }, "entry 1 set"));
    Line("entries: " + std::string(gArenaWork.practiceNames[0]) + " " + gArenaWork.practiceNames[1]);
    ScreenText();
    // The battle's rolls from here on come from a fixed seed.
    SeedRandom(kPracticeE2eSeed);
    Keys({kKeyStart});
    ASSERT_NO_FATAL_FAILURE(Wait(IsArenaBattleRunning, "the battle"));
    ScreenText(false);
    Line("battle: teams " + std::to_string(gLinkArena.teamCount) + " rules " +
         std::to_string(gLinkArena.rulesByte) + " first " + std::to_string(gLinkArena.firstTeam));
  }

  // During a fight: whether the scene plays in link mode, and the moving
  // sprite of a defeated fighter once the scene has ended: where it stands
  // and for how many frames it is there.
  void NoteFightDisplay() {
    if (IsBattleAnimActive()) {
      scene = scene || GetBattleAnimLinkMode() == 1;
      flashSounds = FlashSounds();  // the scene's own are not the flash's
      // A look at the scene once it has come in: the map is gone (the
      // scene's own pictures are not this ROM's).
      if (++sceneFrames == kPracticeE2eSceneLook) Line("  scene: " + Picture(false));
      return;
    }
    for (int team = 0; team < 2; ++team) {
      for (int k = 0; k < 2; ++k) {
        const MapUnit* unit = UnitBySlot(team * 64 + 1 + k);
        const MoveUnit* sprite = unit->hp <= 0 ? MoveUnitFindForUnit(unit) : nullptr;
        if (sprite) flash = {unit->id, sprite->x / 256, sprite->y / 256, flash.frames + 1};
      }
    }
  }

  int FlashSounds() const {
    const std::vector<int> sounds = driver_.Values(ScreenEvent::kSound);
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), kPracticeE2eFlashSound));
  }

  struct Flash {
    uint8_t unit;
    int x, y;  // the sprite's tile
    int frames;
  };
  bool scene = false;
  int sceneFrames = 0;
  Flash flash{};
  int flashSounds = 0;
  size_t textSeen_ = 0;
  std::string log_;
};

TEST_F(ArenaPracticeE2eTest, APracticeBattleMatchesThePinnedLog) {
  ASSERT_NO_FATAL_FAILURE(StartPractice());
  ASSERT_NO_FATAL_FAILURE(LookAtFirstTurn());
  ASSERT_NO_FATAL_FAILURE(PlayBattle(false));
  ArenaStandings standings{};
  standings.count = gLinkArena.teamCount;
  for (int i = 0; i < standings.count; ++i)
    standings.entries[i] = {static_cast<uint8_t>(i), gLinkArena.teamScore[i]};
  SortArenaStandings(&standings);
  std::string order = "standings:";
  for (int i = 0; i < standings.count; ++i) order += " " + std::to_string(standings.entries[i].team);
  Line(order);
  ScreenText(false);
  ASSERT_NO_FATAL_FAILURE(Wait(IsArenaStandingsTakingInput, "the standings", 2000));
  Line("standings shown: points " + std::to_string(gLinkArena.teamScore[0]) + "/" +
       std::to_string(gLinkArena.teamScore[1]));
  ScreenText();
  Keys({kKeyA}, 30);
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby again", 2000));
  Line("lobby again: settings " + Hex(SettingsWord()));
  ScreenText();
  ExpectMatchesGolden("link", "arena_practice_e2e.txt", log_);
}

TEST_F(ArenaPracticeE2eTest, GivingUpInTheComputerPhaseSkipsTheStandings) {
  ASSERT_NO_FATAL_FAILURE(StartPractice());
  ASSERT_NO_FATAL_FAILURE(PlayBattle(true));
  EXPECT_EQ(gLinkArena.battleEnd, kArenaBattleStopped) << log_;
  ASSERT_NO_FATAL_FAILURE(Wait(
      [] {
        EXPECT_EQ(ProcFindByScript(kArenaStandingsScript), nullptr);
        return LobbyWaits();
      },
      "the lobby again", 2000));
  // Neither the standings nor the unlock: the settings word as it was.
  EXPECT_EQ(SettingsWord(), 0x7) << log_;
}

}  // namespace
