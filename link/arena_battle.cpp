/*
 * Runs a battle between up to four teams as a chain of process scripts. The main script loops:
 * pick the team to move, show its banner, then block on that team's phase script until it ends.
 * The fight script moves both fighters to the centre, plays the battle, turns the experience into
 * points and sends the survivors home; the retreat script takes a whole team off the map. They
 * share gLinkArena, the roster and the units: a fight or a give-up leaves the next team in
 * currentTeam, and the main loop reads it on its next round. No team there leads to the winner's
 * bonus, while a drawn or stopped battle skips it.
 */
#include "link/arena_battle.h"

#include <cstring>

#include "battleanim/battle_anim.h"
#include "data/arena_battle_tables.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_box.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_phase_banner.h"
#include "link/arena_shapes.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_packets.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/map_fade.h"
#include "mapplay/windows/help_box.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/map_task.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_actions.h"
#include "rules/unit_table.h"
#include "screens/options_word.h"

// The latest order, kept here in linked and unlinked battles alike. The fight script reads b as
// the distance and c as the item slot.
ArenaAction gArenaAction;
// Unit ids in blocks of kArenaUnitsPerTeam, one block per slot. The position in the array tells
// the team, so a unit that leaves empties its entry and the others stay where they are.
uint8_t gArenaRoster[kArenaRosterSize];

namespace {

constexpr uint32_t kArenaSpriteTiles = 0x087CDAE0;
constexpr uint32_t kArenaSpriteTilesVram = 0x06013E00;
// Sprite tile number of the arena's first tile: with sprite memory at 0x06010000 and 32 bytes a
// tile, 0x3E00 / 32 = 496.
constexpr int kArenaSpriteTilesFirst =
    static_cast<int>((kArenaSpriteTilesVram - kObjVramBase) / kObjTileBytes);
constexpr int kArenaCoveredMarkerPriority = 0x800;  // as the units' map sprites
constexpr int kArenaWrapUpText = 1848;
// The help box's sprite tiles: three text lines of two 32-tile rows.
constexpr int kArenaHelpBoxBytes = kHelpTextLineCount * 2 * 32 * 32;
constexpr int kArenaWinnerBonus = 30;
// Highest unit id RebuildArenaUnitGrid looks at.
constexpr int kArenaLastUnitId = 197;
constexpr int kArenaFightTeams = 2;

// Where the fighters meet: the actor to the left of the target.
constexpr int kArenaCentreActorX = 6;
// Two tiles right of the actor's 6, which is a fight at distance 2; for distance 1 PlaceFighters
// moves the actor on to 7.
constexpr int kArenaCentreTargetX = 8;
constexpr int kArenaCentreY = 5;
constexpr int kArenaWarpToCentre = 1;
constexpr int kArenaWarpHome = 2;
constexpr uint8_t kArenaStepRight[2] = {kMoveStepRight, kMoveStop};
constexpr int kArenaFlashSound = 214;
constexpr int kArenaFlashWhite = 0;
constexpr int kArenaDefeatedShownFrames = 32;

// The battleEnd value that sends the main loop past the bonus: drawn in a linked battle, stopped
// otherwise. AgreeArenaDraw makes the same choice, and the two must stay in step.
uint8_t ModeEndValue() { return IsArenaLinkedBattle() ? kArenaBattleDrawn : kArenaBattleStopped; }

void ShowArenaPhaseBanner(Proc* proc) { StartArenaPhaseBanner(proc); }

// ---- Set-up ---------------------------------------------------------------

// Covered units have no map sprite: each stands as a marker on its tile,
// its halves bobbing with the play clock, in the unit's map palette.
void DrawArenaCoveredMarkers(Proc*) {
  const ArenaCoveredBob bob = ArenaCoveredMarkerBob(ReadPlayFrameCounter());
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    const MapUnit* unit = ArenaEntryUnit(entry);
    if (!IsArenaUnitCovered(unit)) continue;
    // Tiles are 16 pixels wide, so a unit on column 6 with the camera at 32 is drawn at 6 * 16 -
    // 32 = 64.
    const int x = unit->x * 16 - gMapScreenState.cameraX;
    const int y = unit->y * 16 - gMapScreenState.cameraY;
    // Packed as the console's third sprite attribute: the tile number in the low ten bits, the
    // priority above it (0x800 is priority 2) and the palette from bit 12 up.
    const int attribute =
        kArenaSpriteTilesFirst + kArenaCoveredMarkerPriority + (UnitMapPaletteIndex(unit) << 12);
    QueueSprite(kArenaCoveredMarkerLayer, x, y - bob.up, ArenaShapeList(kArenaShapeCoveredTop), attribute);
    QueueSprite(kArenaCoveredMarkerLayer, x, y + bob.down, ArenaShapeList(kArenaShapeCoveredBottom),
                attribute);
  }
}

// A moving sprite is the target's while its entry is the target entry: a
// fight's entries go with it, so that a unit picked later on the entry of
// an earlier target (or on entry 0 at the start) walks as the actor.
void ForgetArenaFighters() {
  gLinkArena.actingEntry = kArenaNoEntry;
  gLinkArena.targetEntry = kArenaNoEntry;
}

// The order matters in the middle: PlaceArenaTeams fills the roster, the unit counts are taken
// from the roster, and FirstArenaTeam needs those counts to pass over teams without units.
void InitArenaBattle(Proc*) {
  ConfigureBackgrounds(nullptr);
  ClearLinkArenaBgs();
  LoadLinkArenaChapter();
  PlaceArenaTeams();
  // Background 2 stays empty on tile block 0: it is the warp columns' layer.
  RenderMapBg3();

  for (int team = 0; team < kArenaTeams; ++team) gLinkArena.teamUnits[team] = 0;
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    if (gArenaRoster[entry] != kArenaRosterEmpty) ++gLinkArena.teamUnits[ArenaEntryTeam(entry)];
  }
  gLinkArena.stalemateCount = 0;
  gLinkArena.battleEnd = kArenaBattleRunning;
  // When firstTeam has no units the turn falls to the next team that has some.
  gLinkArena.currentTeam = FirstArenaTeam(gLinkArena.firstTeam);
  // Starts at 1, not 0, so that teamCount - outCount is the last place for the first team to go
  // out, and outCount reaches teamCount when a single team is left.
  gLinkArena.outCount = 1;
  gLinkArena.cursor = 0;
  gLinkArena.prevCursor = 1;
  for (uint32_t& score : gLinkArena.teamScore) score = 0;
  gLinkArena.fighterSprites[0] = nullptr;
  gLinkArena.fighterSprites[1] = nullptr;
  ForgetArenaFighters();

  if (const MapUnit* unit = ArenaEntryUnit(3)) SetCursorTile(unit->x, unit->y);
  ResetMapUiGraphicsAlt();
  ApplyMapSpritePalettes();
  ResetMapSpriteCache();
  RefreshUnitSprites();
  ReloadArenaSpriteTiles();
  StartMapTask();
  ProcSpawn(kArenaCoveredMarkersScript, 4);
  StartMapTileAnimations();
  ForceArenaOptions();
  gPlayState.flags &= static_cast<uint8_t>(~0x40);
}

// ---- Main loop ----------------------------------------------------------------

void PickNextArenaTeam(Proc* proc) {
  // Tested before currentTeam, because a draw or a stop also leaves kArenaNoTeam there: the other
  // way round, such a battle would go to label 2 and pay out the winner's bonus.
  if (gLinkArena.battleEnd == ModeEndValue()) {
    ProcGotoLabel(proc, 3);
    return;
  }
  if (gLinkArena.currentTeam == kArenaNoTeam) {
    ProcGotoLabel(proc, 2);
    return;
  }
  // AdvanceArenaTurn later finds the next team from this phase, so it has to hold the moving team
  // for the whole turn.
  gPlayState.phase = gLinkArena.currentTeam;
  // A team may pass its turn with a pick still standing (a target taken
  // back, then a give-up); the next team's actor must not inherit it.
  ForgetArenaFighters();
  gLinkArena.cursor = 0;
  // The cursor starts on the first occupied entry, of whichever team; with an empty roster it
  // stays on 0.
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    if (gArenaRoster[entry] != kArenaRosterEmpty) {
      gLinkArena.cursor = static_cast<uint8_t>(entry);
      break;
    }
  }
  // Kept different from cursor, so that a comparison of the two sees a change at the start of the
  // turn.
  gLinkArena.prevCursor = static_cast<uint8_t>(gLinkArena.cursor + 1);
  LoadMapSpriteGraphics();
  for (ArenaPendingPoints& pending : gLinkArena.pendingPoints) pending = {};
  SetUpArenaSpriteText();
}

void StartArenaTeamPhase(Proc* proc) {
  // In a linked battle the own team gets the player's script and the other teams the remote one.
  // Unlinked, team 0 is the player's and the rest are the computer's. The spawn blocks the main
  // script, which goes back to label 0 when the phase is over.
  const uint8_t team = gLinkArena.currentTeam;
  const ProcCommand* phase;
  if (IsArenaLinkedBattle()) {
    phase = team == ArenaOwnTeam() ? kArenaOwnPhaseScript : kArenaRemotePhaseScript;
  } else {
    phase = team == 0 ? kArenaOwnPhaseScript : kArenaComputerPhaseScript;
  }
  ProcSpawnBlocking(phase, proc);
}

// Each living unit of the winner earns its bonus in turn.
struct ArenaWrapUpProc {
  // Next roster entry to look at, kept from one call of CountArenaWinnerBonus to the next.
  uint8_t entry;
};

void StartArenaWrapUp(Proc* proc) {
  PopUpArenaHelpBox(kArenaWrapUpText);
  for (ArenaPendingPoints& pending : gLinkArena.pendingPoints) pending = {};
  ProcUserArea<ArenaWrapUpProc>(proc)->entry = 0;
}

void CountArenaWinnerBonus(Proc* proc) {
  // Each call hands the bonus to one unit and returns. The entry is advanced before the work, so
  // the next call goes on behind that unit: a winner with three units left gets 30 three times, 90
  // in all. Without a winner, or past the last entry, the routine stops and the script closes the
  // help box.
  ArenaWrapUpProc* state = ProcUserArea<ArenaWrapUpProc>(proc);
  const uint8_t winner = ArenaWinningTeam();
  while (winner != kArenaNoTeam && state->entry < kArenaRosterSize) {
    const int entry = state->entry++;
    const MapUnit* unit = ArenaEntryUnit(entry);
    if (!unit || ArenaEntryTeam(entry) != winner) continue;
    gLinkArena.pendingPoints[winner] = {unit->id, kArenaWinnerBonus};
    ShowScoreGainsQuiet(proc);
    return;
  }
  ProcStopRoutine(proc);
}

void EndArenaWrapUp(Proc*) { CloseArenaHelpBox(); }

void EndArenaBattle(Proc*) {
  // Reached from both endings, after the bonus or straight through label 3. The covered markers'
  // script has no end of its own, so it must be ended here.
  EndProcsOfScript(kMapTaskScript);
  EndProcsOfScript(kArenaCoveredMarkersScript);
  EndMapTileAnimations();
  MoveUnitEndAll();
  FadeOutMusic(1);
}

}  // namespace

void PopUpArenaHelpBox(int textId) {
  // Only the weapon menu loads the help box's font: a console that opened
  // none yet has none to draw the text with. The box takes the battle map's
  // own help-box tiles: at the default place its lines would lie under the
  // score pop-ups' text line, which blanks them while the points count in,
  // and over the covered units' markers.
  LoadHelpBoxGfx(ConsoleAddress<void>(kHelpBoxFontVram), -1);
  PopUpHelpBox(64, 56, textId);
}

// Blanks two rows of 32 tiles for each text line, 2 * 32 * 32 = 2048 bytes a line, after the box
// that shows them is removed.
void CloseArenaHelpBox() {
  RemoveHelpBox();
  // The tiles are given back blank: the arena's screens after the battle
  // draw their own pieces from this part of sprite memory and count on
  // what they do not load to be empty.
  std::memset(ConsoleAddress<void>(kHelpBoxFontVram), 0, kArenaHelpBoxBytes);
}

// The routine draws every frame and never stops itself; EndArenaBattle ends the script.
const ProcCommand kArenaCoveredMarkersScript[] = {
    ProcCmdSetRoutine(DrawArenaCoveredMarkers),
    ProcCmdEnd(),
};

// Label 0 is the loop over the turns. Label 2 pays the winner's bonus and runs on into label 3,
// the common clean-up, where a drawn or stopped battle enters directly.
const ProcCommand kArenaBattleScript[] = {
    ProcCmdName("SIOMAIN"),
    ProcCmdCall(InitArenaBattle),
    ProcCmdLabel(0),
    ProcCmdCall(PickNextArenaTeam),
    ProcCmdYield(),
    ProcCmdCall(ShowArenaPhaseBanner),
    ProcCmdYield(),
    ProcCmdCall(StartArenaTeamPhase),
    ProcCmdYield(),
    ProcCmdGoto(0),
    ProcCmdLabel(2),
    ProcCmdCall(StartArenaWrapUp),
    ProcCmdSetRoutine(CountArenaWinnerBonus),
    ProcCmdCall(EndArenaWrapUp),
    ProcCmdLabel(3),
    ProcCmdCall(EndArenaBattle),
    ProcCmdEnd(),
};

Proc* StartArenaBattle() { return ProcSpawn(kArenaBattleScript, 2); }

// The battle counts as running for as long as its main script exists; no separate flag has to be
// kept.
bool IsArenaBattleRunning() { return ProcFindByScript(kArenaBattleScript) != nullptr; }

// Called at set-up and again after each fight, so that the markers' tiles are back in sprite
// memory whatever the battle display loaded there. If the ROM has no such data, sprite memory is
// left alone and the warning is logged once.
void ReloadArenaSpriteTiles() {
  const uint8_t* tiles = RomData(kArenaSpriteTiles);
  if (!tiles) {
    static bool logged;
    if (!logged) LogWarning("the arena sprite tiles are not in the ROM");
    logged = true;
    return;
  }
  Decompress(tiles, ConsoleAddress(kArenaSpriteTilesVram));
}

// ---- Roster and turns ---------------------------------------------------------

int ArenaOwnTeam() { return gLinkState ? gLinkState->ownId & 3 : 0; }

bool IsArenaLinkedBattle() { return gLinkArena.mode == kArenaModeLinked; }

// A slot is a team's place on this console's map. Which team stands there depends on the console's
// own position, and both indices are cut to 0..3 to stay inside the table.
uint8_t ArenaSlotTeam(int ownPosition, int slot) { return kArenaSlotTeams[ownPosition & 3][slot & 3]; }

// The reverse of ArenaSlotTeam, by searching the own position's row; -1 when the team is not in
// it.
int ArenaTeamSlot(int ownPosition, uint8_t team) {
  for (int slot = 0; slot < kArenaSides; ++slot) {
    if (kArenaSlotTeams[ownPosition & 3][slot] == team) return slot;
  }
  return -1;
}

// Entries go by slot, so dividing by kArenaUnitsPerTeam gives the slot and the table gives its
// team. The entry is not range-checked here.
uint8_t ArenaEntryTeam(int entry) { return ArenaSlotTeam(ArenaOwnTeam(), entry / kArenaUnitsPerTeam); }

MapUnit* ArenaEntryUnit(int entry) {
  // Entries outside the roster and empty ones give null, so callers may pass gLinkArena's acting
  // and target entries and test the result.
  if (entry < 0 || entry >= kArenaRosterSize || gArenaRoster[entry] == kArenaRosterEmpty) return nullptr;
  return UnitInUse(gArenaRoster[entry]);
}

int ArenaEntryOfUnit(int unitId) {
  // Without this test the empty id would match the first vacant entry and pass for a unit.
  if (unitId == kArenaRosterEmpty) return -1;
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    if (gArenaRoster[entry] == unitId) return entry;
  }
  return -1;
}

// Accepts null, which lets callers hand over ArenaEntryUnit's result unchecked.
bool IsArenaUnitCovered(const MapUnit* unit) { return unit && (unit->state & kArenaUnitCovered) != 0; }

void PlaceArenaTeams() {
  std::memset(gArenaRoster, 0, sizeof gArenaRoster);
  const uint8_t active = gLinkState ? gLinkState->activeMask : 0;
  for (int slot = 0; slot < kArenaSides; ++slot) {
    const uint8_t team = ArenaSlotTeam(ArenaOwnTeam(), slot);
    if (!(active & (1 << team))) continue;
    for (int k = 0; k < kArenaUnitsPerTeam; ++k) {
      const int entry = slot * kArenaUnitsPerTeam + k;
      // The unit comes from the team but the entry and home tile from the slot: consoles whose
      // table rows differ show the same unit on different tiles. Unit ids, not entries, name the
      // same unit on both.
      MapUnit* unit = UnitInUse(team * kArenaUnitIdsPerTeam + kArenaEntryUnitOffsets[k]);
      if (!unit) continue;
      gArenaRoster[entry] = unit->id;
      unit->x = kArenaHomeTiles[entry].x;
      unit->y = kArenaHomeTiles[entry].y;
    }
  }
  RebuildArenaUnitGrid();
}

void RebuildArenaUnitGrid() {
  // Without grids there is nothing to fill. Otherwise the unit grid is rebuilt from nothing, so it
  // must be called after units are moved, hidden or shown.
  if (!gBattleMapGrids.UnitMap) return;
  FillMapGrid(gBattleMapGrids.UnitMap, 0);
  FillMapGrid(gBattleMapGrids.FogMap, 1);
  for (int id = 1; id <= kArenaLastUnitId; ++id) {
    const MapUnit* unit = UnitInUse(id);
    // Hidden units are away from the map: walking as a moving sprite, warping or defeated.
    if (!unit || (unit->state & kUnitHidden)) continue;
    // Keeps a unit with coordinates off the map from being written outside the grid.
    if (unit->x >= gBattleMapGrids.width || unit->y >= gBattleMapGrids.height) continue;
    gBattleMapGrids.UnitMap[unit->y][unit->x] = unit->id;
  }
}

// Dead or vanished units have their entry emptied in place. Closing the gaps would move later
// units into another slot's block and so change their team.
void BuildArenaRoster() {
  for (uint8_t& id : gArenaRoster) {
    const MapUnit* unit = id != kArenaRosterEmpty ? UnitInUse(id) : nullptr;
    if (!unit || (unit->state & (kUnitDead | kUnitGone))) id = kArenaRosterEmpty;
  }
}

int SearchArenaRosterCursor(int cursor, uint16_t key, int skipTeam) {
  // The cursor must be a valid roster entry, as it indexes the table directly.
  const ArenaRosterNeighbours& n = kArenaRosterNeighbours[cursor];
  int next;
  // Compares the whole key value, so two keys held together match no case and leave the cursor
  // where it is.
  switch (key) {
    case kKeyUp: next = n.up; break;
    case kKeyDown: next = n.down; break;
    case kKeyLeft: next = n.left; break;
    case kKeyRight: next = n.right; break;
    default: return cursor;
  }
  // If the neighbour is empty or of the skipped team, the search walks on in the direction of the
  // key, read from whether the neighbour's number is lower. The two wrapping moves are set by
  // hand: left from entry 0 lands on a higher number yet goes backwards, and down from the last
  // entry lands on a lower one yet goes forwards.
  bool backwards = next < cursor;
  if (key == kKeyLeft && cursor == 0) backwards = true;
  if (key == kKeyDown && cursor == kArenaRosterSize - 1) backwards = false;
  for (int tries = 0; tries < kArenaRosterSize; ++tries) {
    if (gArenaRoster[next] != kArenaRosterEmpty && ArenaEntryTeam(next) != skipTeam) return next;
    // Adding the size less one before the remainder steps back without going negative: from entry
    // 0 it reaches the last entry.
    next = backwards ? (next + kArenaRosterSize - 1) % kArenaRosterSize : (next + 1) % kArenaRosterSize;
  }
  return cursor;
}

uint8_t GetNextArenaTeam(uint8_t team) {
  if (team == kArenaNoTeam) return kArenaNoTeam;
  // With no team left to move the search would never end.
  for (int tries = 0; tries < kArenaTeams; ++tries) {
    // Steps to the next team before testing, so the team passed in is not the first one
    // considered.
    team = kArenaNextTeam[team & 3];
    if (gLinkArena.teamUnits[team] > 0) return team;
  }
  return kArenaNoTeam;
}

// Starts from the team before first, so that GetNextArenaTeam tests first itself before the
// others.
uint8_t FirstArenaTeam(uint8_t first) { return GetNextArenaTeam(kArenaPreviousTeam[first & 3]); }

uint8_t ArenaWinningTeam() {
  const uint8_t active = gLinkState ? gLinkState->activeMask : 0;
  // Names the winner when a single team still has units. With several left it gives the
  // highest-numbered one, so it is meant for a decided battle.
  for (int team = kArenaTeams - 1; team >= 0; --team) {
    if ((active & (1 << team)) && gLinkArena.teamUnits[team] > 0) return static_cast<uint8_t>(team);
  }
  return kArenaNoTeam;
}

namespace {

void PlaceTeamOut(uint8_t team) {
  // Places fill from the last upwards. With four teams and outCount starting at 1, the first team
  // out gets placing[3], the next placing[2], then placing[1], and placing[0] is left for the
  // winner.
  const int index = gLinkArena.teamCount - gLinkArena.outCount;
  if (index >= 0 && index < kArenaTeams) gLinkArena.placing[index] = team;
  ++gLinkArena.outCount;
}

}  // namespace

// Needs teamUnits to be up to date: ReturnArenaFighters takes off the fallen before EndArenaFight
// calls this.
void AdvanceArenaTurn(uint8_t actorTeam, uint8_t targetTeam) {
  uint8_t out = kArenaNoTeam;
  // Only one team goes out per fight, the actor's first.
  if (gLinkArena.teamUnits[actorTeam & 3] == 0) {
    out = actorTeam;
  } else if (gLinkArena.teamUnits[targetTeam & 3] == 0) {
    out = targetTeam;
  }
  if (out != kArenaNoTeam) {
    PlaceTeamOut(out);
    // One team is left. With two teams the first to go out raises outCount from 1 to 2 and ends
    // the battle; with three, play goes on until the second.
    if (gLinkArena.outCount >= gLinkArena.teamCount) {
      gLinkArena.placing[0] = gLinkArena.teamUnits[actorTeam & 3] > 0 ? actorTeam : targetTeam;
      gLinkArena.currentTeam = kArenaNoTeam;
      return;
    }
  }
  gLinkArena.currentTeam = GetNextArenaTeam(gPlayState.phase & 3);
}

void OwnTeamGiveUp(uint8_t team) {
  // An unlinked battle just stops, with no places given out.
  if (!IsArenaLinkedBattle()) {
    gLinkArena.battleEnd = kArenaBattleStopped;
    gLinkArena.currentTeam = kArenaNoTeam;
    return;
  }
  // The team's unit count must already be 0, as StartArenaRetreat leaves it: ArenaWinningTeam and
  // GetNextArenaTeam go by the counts and could otherwise pick the team that gave up.
  PlaceTeamOut(team);
  gLinkArena.teamScore[team & 3] = 0;
  if (gLinkArena.outCount >= gLinkArena.teamCount) {
    gLinkArena.placing[0] = ArenaWinningTeam();
    gLinkArena.currentTeam = kArenaNoTeam;
    return;
  }
  gLinkArena.currentTeam = GetNextArenaTeam(team);
}

void AgreeArenaDraw() {
  // Both fields are needed: battleEnd makes PickNextArenaTeam leave through label 3, and the empty
  // currentTeam leaves no team to move.
  gLinkArena.battleEnd = IsArenaLinkedBattle() ? kArenaBattleDrawn : kArenaBattleStopped;
  gLinkArena.currentTeam = kArenaNoTeam;
}

void StopArenaPractice() {
  MoveUnitEndAll();
  // MoveUnitEndAll has just ended these sprites, so the pointers must not outlive them.
  gLinkArena.fighterSprites[0] = nullptr;
  gLinkArena.fighterSprites[1] = nullptr;
  gLinkArena.battleEnd = kArenaBattleStopped;
  gLinkArena.currentTeam = kArenaNoTeam;
}

void UpdateArenaStalemate(bool bothUnhurt) {
  // Counts fights in a row in which neither side's HP changed. One changed HP value starts the
  // count again, and it is held at 255 instead of running over.
  if (!bothUnhurt) {
    gLinkArena.stalemateCount = 0;
  } else if (gLinkArena.stalemateCount < 255) {
    ++gLinkArena.stalemateCount;
  }
}

// Three fights for each team that began the battle: 12 in a row with four teams, 6 with two.
bool IsArenaStalemate() { return gLinkArena.stalemateCount >= 3 * gLinkArena.teamCount; }

// Places count from 0 for the first. Bit 0x02 of the rules byte chooses the order in which teams
// went out; without it the score decides.
int ComputeOwnArenaPlacing() {
  const int own = ArenaOwnTeam();
  const uint8_t active = gLinkState ? gLinkState->activeMask : 0;
  if (gLinkArena.rulesByte & 0x02) {
    for (int k = 0; k < 3; ++k) {
      if ((active & (1 << k)) && gLinkArena.placing[k] == own) return k;
    }
    return 3;
  }
  int placing = 0;
  for (int team = 0; team < kArenaTeams; ++team) {
    if (team == own || !(active & (1 << team))) continue;
    // A tie counts against the own team: with 120 points against 150, 120 and 90 the result is 2,
    // the third place.
    if (gLinkArena.teamScore[team] >= gLinkArena.teamScore[own]) ++placing;
  }
  return placing;
}

void SendArenaAction(uint8_t kind, uint8_t a, uint8_t b, uint8_t c) {
  // Stored before the linked test, so the code that carries out an order reads it from the same
  // place in either kind of battle.
  gArenaAction = {kind, a, b, c};
  if (IsArenaLinkedBattle()) SendLinkCommand(&gArenaAction, sizeof gArenaAction);
}

// ---- Weapons ----------------------------------------------------------------------

uint8_t ArenaWeaponRowState(const MapUnit* unit, int slot) {
  // The tests run in order: anything but a weapon is hidden, then a weapon with too long a minimum
  // range is greyed, whether or not the unit could wield it, and last a weapon the unit may not
  // wield is hidden.
  const int item = UnitItemAt(unit, slot);
  if (!item || !(ItemAttributes(item) & kItemWeapon)) return kMenuItemHidden;
  // Arena fighters meet at distance 1 or 2, so a weapon that starts at 3 can never strike.
  if (ItemMinRange(item) > 2) return kMenuItemGreyed;
  return UnitMayWieldWeapon(unit, item) ? kMenuItemUsable : kMenuItemHidden;
}

bool ArenaUnitHasWeapon(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    if (ArenaWeaponRowState(unit, slot) == kMenuItemUsable) return true;
  }
  return false;
}

int ArenaPlayerDistance(int weapon, const MapUnit* target) {
  // Weapons of range 1, and those of 2 to 2 or 2 to 3, settle the distance alone. For the rest the
  // target's weapon decides: a weapon of range 1 to 2 is used at 1 against an unarmed target or a
  // range 1 weapon, and at 2 against one that starts at 2.
  const int minRange = ItemMinRange(weapon);
  const int maxRange = ItemMaxRange(weapon);
  if (minRange == 1 && maxRange == 1) return 1;
  if (minRange == 2 && (maxRange == 2 || maxRange == 3)) return 2;
  const int counter = UnitActiveWeapon(target);
  if (!counter || ItemMinRange(counter) < 2) return 1;
  return 2;
}

int ArenaComputerDistance(int weapon, const MapUnit* target) {
  // The computer's choice asks directly which of the two distances the weapon reaches. One that
  // reaches both, or neither, goes by the target: distance 2 if the target's weapon starts at 2 or
  // more, otherwise 1.
  const bool reachesOne = ItemRangeIncludes(weapon, 1);
  const bool reachesTwo = ItemRangeIncludes(weapon, 2);
  if (reachesOne && !reachesTwo) return 1;
  if (reachesTwo && !reachesOne) return 2;
  const int counter = UnitActiveWeapon(target);
  if (counter && ItemMaxRange(counter) != 1 && ItemMinRange(counter) >= 2) return 2;
  return 1;
}

// ---- Moves --------------------------------------------------------------------------

namespace {

const ArenaSideStep& SideStepOf(const MapUnit* unit) {
  // The direction of the step belongs to the slot, that is to the side of the map the unit stands
  // on. A unit outside the roster steps as slot 0.
  const int entry = ArenaEntryOfUnit(unit->id);
  return kArenaSideSteps[entry < 0 ? 0 : entry / kArenaUnitsPerTeam];
}

// Returns the pointer by reference, so that callers can replace or clear the shared entry: 0 is
// the actor, 1 the target.
MoveUnit*& FighterSprite(int fighter) { return gLinkArena.fighterSprites[fighter & 1]; }

void RunOneStep(MapUnit* unit, const uint8_t* steps, int fighter) {
  MoveUnit*& sprite = FighterSprite(fighter);
  // A stored pointer alone is not enough: if this unit has no moving sprite, a new one is spawned
  // for it.
  if (!sprite || !MoveUnitFindForUnit(unit)) sprite = MoveUnitSpawnForUnit(unit);
  if (!sprite) return;
  // The script buffer is handed over at its full size, zeroed behind the step and its stop.
  uint8_t script[kMovementScriptBytes] = {};
  script[0] = steps[0];
  script[1] = steps[1];
  MoveUnitRunScript(sprite, script);
}

int FighterOf(const MapUnit* unit) {
  const int entry = ArenaEntryOfUnit(unit->id);
  // Whatever is not the target's entry counts as the actor, so targetEntry has to be set before a
  // target steps.
  return entry >= 0 && entry == gLinkArena.targetEntry ? 1 : 0;
}

}  // namespace

void StepArenaUnitForward(MapUnit* unit) {
  if (!unit) return;
  const ArenaSideStep& step = SideStepOf(unit);
  // A covered unit has no map sprite to walk, so its coordinates move at once and its marker jumps
  // with them.
  if (IsArenaUnitCovered(unit)) {
    unit->x = static_cast<uint8_t>(unit->x + step.dx);
    unit->y = static_cast<uint8_t>(unit->y + step.dy);
  } else {
    HideUnitSprite(unit);
    RunOneStep(unit, step.script, FighterOf(unit));
    unit->x = static_cast<uint8_t>(unit->x + step.dx);
    unit->y = static_cast<uint8_t>(unit->y + step.dy);
  }
  // Takes the unit out of the unit grid while it stands forward; StepArenaUnitBack clears the bit
  // again.
  unit->state |= kUnitHidden;
  RebuildArenaUnitGrid();
}

void StepArenaUnitBack(MapUnit* unit) {
  if (!unit) return;
  const int entry = ArenaEntryOfUnit(unit->id);
  if (entry < 0) return;
  // Has to run while targetEntry still names the target. After ForgetArenaFighters the target
  // would be taken for the actor, and the wrong sprite would be ended.
  MoveUnit*& sprite = FighterSprite(FighterOf(unit));
  if (sprite) {
    MoveUnitEnd(sprite);
    sprite = nullptr;
  }
  // Goes to the home tile instead of undoing the step, so a second call, or one without a step
  // before it, ends on the same tile.
  unit->x = kArenaHomeTiles[entry].x;
  unit->y = kArenaHomeTiles[entry].y;
  unit->state &= ~kUnitHidden;
  RebuildArenaUnitGrid();
  RefreshUnitSprites();
}

void UncoverArenaFighters() {
  for (int fighter = 0; fighter < kArenaFightTeams; ++fighter) {
    MapUnit* unit = ArenaEntryUnit(fighter == 0 ? gLinkArena.actingEntry : gLinkArena.targetEntry);
    if (!unit || !IsArenaUnitCovered(unit)) continue;
    // The marker stops being drawn with this bit, so a moving sprite must take its place; the
    // fight's first warp is given that sprite.
    unit->state &= ~kArenaUnitCovered;
    MoveUnit*& sprite = FighterSprite(fighter);
    if (!sprite) sprite = MoveUnitSpawnForUnit(unit);
  }
}

// ---- Questions ---------------------------------------------------------------------

namespace {

void WaitArenaQuestion(Proc* proc) {
  // The choice is read only once the event is over; until then it may still be the 0 set at the
  // start.
  if (IsEventRunning()) return;
  gLinkArena.eventAnswer = GetDialogueChoice() == 1 ? 1 : 0;
  ProcStopRoutine(proc);
}

struct ArenaQuestionProc {
  // ROM address of the question's event script.
  uint32_t event;
};

void StartArenaQuestionEvent(Proc* proc) {
  // Clears both values, so the answer to an earlier question cannot stand in for this one. If the
  // script is missing no event starts, and the answer remains 0.
  gLinkArena.eventAnswer = 0;
  SetDialogueChoice(0);
  const uint8_t* script = RomData(ProcUserArea<ArenaQuestionProc>(proc)->event);
  if (!script) {
    static bool logged;
    if (!logged) LogWarning("an arena question event is not in the ROM");
    logged = true;
    return;
  }
  // A map event: the game's logic waits while the question is up, and its
  // end passes through the map-event epilogue.
  StartEvent(script, kEventKindMap);
}

// The spawn runs the script at once: the first step waits a frame, so that
// the event set after the spawn is there when it starts.
const ProcCommand kArenaQuestionScript[] = {
    ProcCmdYield(), ProcCmdCall(StartArenaQuestionEvent),
    ProcCmdYield(), ProcCmdSetRoutine(WaitArenaQuestion),
    ProcCmdEnd(),
};

}  // namespace

void AskArenaQuestion(uint32_t event, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kArenaQuestionScript, parent);
  if (proc) ProcUserArea<ArenaQuestionProc>(proc)->event = event;
}

// ---- The fight -----------------------------------------------------------------------

namespace {

// What one fight carries from step to step. Units are kept by id and looked up afresh in each
// step.
struct ArenaFightProc {
  uint8_t actor;  // unit ids
  uint8_t target;
  uint8_t actorTeam;
  uint8_t targetTeam;
  // HP before the battle, which FinishArenaFight compares with the HP afterwards to find a fight
  // without effect.
  int8_t actorHpBefore;
  int8_t targetHpBefore;
  // 1 or 2 tiles between the fighters.
  uint8_t distance;
  uint8_t slot;
  // Frames left of the defeated fighter's flash.
  uint8_t wait;
  uint8_t scene;  // 1 when the battle played as a battle scene
};

ArenaFightProc* FightOf(Proc* proc) { return ProcUserArea<ArenaFightProc>(proc); }

void WarpFightersToCentre(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  MapUnit* target = ArenaEntryUnit(gLinkArena.targetEntry);
  if (!actor || !target) {
    LogWarning("arena fight without fighters (entries %d, %d)", gLinkArena.actingEntry,
               gLinkArena.targetEntry);
    // Label 9 is the script's end. The later steps use the fighters' ids without testing for
    // missing entries, so none of them may run.
    ProcGotoLabel(proc, 9);
    return;
  }
  f->actor = actor->id;
  f->target = target->id;
  f->actorTeam = ArenaEntryTeam(gLinkArena.actingEntry);
  f->targetTeam = ArenaEntryTeam(gLinkArena.targetEntry);
  // Distances other than 2 become 1, and a slot past the inventory becomes 0, whatever the order
  // holds.
  f->distance = gArenaAction.b == 2 ? 2 : 1;
  f->slot = gArenaAction.c < kUnitItemSlots ? gArenaAction.c : 0;
  StartArenaWarp(actor, FighterSprite(0), kArenaCentreActorX, kArenaCentreY, kArenaWarpToCentre, true, proc);
  StartArenaWarp(target, FighterSprite(1), kArenaCentreTargetX, kArenaCentreY, kArenaWarpToCentre, true,
                 proc);
}

void PlaceFighters(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  MapUnit* actor = UnitInUse(f->actor);
  MapUnit* target = UnitInUse(f->target);
  actor->x = kArenaCentreActorX;
  actor->y = kArenaCentreY;
  target->x = kArenaCentreTargetX;
  target->y = kArenaCentreY;
  // The target stands still from here on, so its moving sprite gives way to the ordinary map
  // sprite. The actor keeps its moving sprite, as it may still have a step to walk.
  if (FighterSprite(1)) {
    MoveUnitEnd(FighterSprite(1));
    FighterSprite(1) = nullptr;
  }
  target->state &= ~kUnitHidden;
  ShowUnitSprite(target);
  if (f->distance == 1) {
    if (FighterSprite(0)) RunOneStep(actor, kArenaStepRight, 0);
    // Set to the end of the step at once; the script then waits for the sprite to arrive before
    // the battle starts.
    actor->x = kArenaCentreActorX + 1;
  }
  actor->state &= ~kUnitHidden;
  RebuildArenaUnitGrid();
}

int WaitWhileUnitsMove(Proc*) { return MoveUnitIsAnyMoving() ? 1 : 0; }

// A team's points are the experience its unit earns. The battle rules give
// experience to player ids only (ids 1-0x3F), and level a unit up at 100:
// in the link arena the fighters of every team earn it, as a unit of the
// first team would, and nobody levels up (the experience only counts).
void AwardArenaFightExperience(const MapUnit* actor, const MapUnit* target) {
  BattleUnit* records[kArenaFightTeams] = {&gBattleActor, &gBattleTarget};
  const MapUnit* units[kArenaFightTeams] = {actor, target};
  BattleUnit asPlayer[kArenaFightTeams];
  for (int i = 0; i < kArenaFightTeams; ++i) {
    BattleUnit* record = records[i];
    // Puts back the experience and level from before the battle set-up and clears the stat gains,
    // so that what is computed below is the sole award of this fight.
    record->unit.exp = units[i]->exp;
    record->unit.level = units[i]->level;
    std::memset(record->gains, 0, sizeof record->gains);
    asPlayer[i] = *record;
    // Taking the side bits off the id makes the copy look like a unit of the first team. The real
    // records keep their ids.
    asPlayer[i].unit.id = static_cast<uint8_t>(record->unit.id & ~kSideMask);
  }
  // A second loop, because each award needs both copies finished: the fighter's own and its
  // opponent's.
  for (int i = 0; i < kArenaFightTeams; ++i) {
    records[i]->expGained = static_cast<int8_t>(ComputeBattleExperience(&asPlayer[i], &asPlayer[1 - i]));
  }
}

void StartArenaFightBattle(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  MapUnit* actor = UnitInUse(f->actor);
  MapUnit* target = UnitInUse(f->target);
  HideUnitSprite(actor);
  // Taken before the battle is set up, while the units still have the HP they came with.
  f->actorHpBefore = actor->hp;
  f->targetHpBefore = target->hp;
  gActionData.subject = actor->id;
  gActionData.target = target->id;
  gActionData.actionId = kUnitActionAttack;
  gActionData.itemSlot = f->slot;
  // Must come before SetupMapBattle, so that the battle is worked out with the chosen weapon in
  // hand.
  EquipInventorySlot(actor, f->slot);
  SetupMapBattle(actor, target);
  // Follows the set-up, which fills the battle records whose award is replaced here.
  AwardArenaFightExperience(actor, target);
  EnterLinkArenaMode();
  // Either display pauses the game logic, and with it this script, until it
  // has ended; the fighters' sprites are the display's while it runs.
  MoveUnitEndAll();
  FighterSprite(0) = nullptr;
  FighterSprite(1) = nullptr;
  f->scene = PrepareBattleAnimA() ? 1 : 0;
  if (f->scene) {
    SetBattleAnimLinkMode(1);
    BeginBattleAnim();
  } else {
    BeginMapBattleAnimation();
  }
}

int WaitArenaFightBattle(Proc*) {
  // Covers both displays and the fade: the fight goes on when neither a battle scene nor the map
  // battle nor a map fade is running.
  if (IsBattleAnimActive() || ProcFindByScript(kMapAnimBattleScript) || IsMapFadeActive()) return 1;
  return 0;
}

void FlashArenaUnit(MoveUnit* sprite) {
  MoveUnitStartFlash(sprite, kArenaFlashWhite);
  if (!SoundEffectsOff()) StartSong(kArenaFlashSound);
}

// The scene leaves the map without the fall the map battle shows: the
// defeated fighter flashes on the map instead, a target pushed one step
// away from the actor first.
void ApplyArenaFightResults(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  ApplyBattleResults();
  f->wait = 0;
  if (f->scene) {
    for (int fighter = 0; fighter < kArenaFightTeams; ++fighter) {
      MapUnit* unit = UnitInUse(fighter == 0 ? f->actor : f->target);
      // The first fighter found without HP gets the flash and the loop breaks, so one flash is
      // shown at most.
      if (!unit || unit->hp > 0) continue;
      MoveUnitEndAll();
      HideUnitSprite(unit);
      MoveUnit* sprite = MoveUnitSpawnForUnit(unit);
      if (!sprite) break;
      FighterSprite(fighter) = sprite;
      // The actor stands to the left of its target.
      if (fighter == 1) RunOneStep(unit, kArenaStepRight, fighter);
      FlashArenaUnit(sprite);
      f->wait = kArenaDefeatedShownFrames;
      break;
    }
  }
  // Runs for both displays. The hidden bit keeps the fallen out of the unit grid, and the dead bit
  // lets ReturnArenaFighters count them off and BuildArenaRoster drop them.
  for (uint8_t id : {f->actor, f->target}) {
    MapUnit* unit = UnitInUse(id);
    if (unit && unit->hp <= 0) unit->state |= kUnitHidden | kUnitDead;
  }
}

int WaitArenaDefeatedFlash(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  // Holds the script for 32 frames after a flash. With wait at 0, after a map battle or without a
  // defeat, it passes straight on.
  if (f->wait == 0) return 0;
  --f->wait;
  return 1;
}

void FinishArenaFight(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  ReloadArenaSpriteTiles();
  const BattleUnit* battle[kArenaFightTeams] = {&gBattleActor, &gBattleTarget};
  const uint8_t ids[kArenaFightTeams] = {f->actor, f->target};
  const uint8_t teams[kArenaFightTeams] = {f->actorTeam, f->targetTeam};
  // A team's points are the experience its unit earned in the fight.
  for (int i = 0; i < kArenaFightTeams; ++i) {
    // A negative award counts as no points: 31 experience gives 31 points, -1 gives 0.
    const int gained = battle[i]->expGained > 0 ? battle[i]->expGained : 0;
    gLinkArena.pendingPoints[teams[i] & 3] = {ids[i], static_cast<uint32_t>(gained)};
    MapUnit* unit = UnitInUse(ids[i]);
    if (!unit) continue;
    // The unit starts its next fight from 0 experience, with full weapon uses and no status; its
    // HP stays as the fight left it.
    unit->exp = 0;
    SetUnitItemsFullUses(unit);
    unit->status = 0;
  }
  MoveUnitEndAll();
  FighterSprite(0) = nullptr;
  FighterSprite(1) = nullptr;
  MapUnit* actor = UnitInUse(f->actor);
  MapUnit* target = UnitInUse(f->target);
  // The target was shown again by PlaceFighters; a living actor is made visible here, before the
  // grid is rebuilt.
  if (actor && !(actor->state & kUnitDead)) actor->state &= ~kUnitHidden;
  RebuildArenaUnitGrid();
  RefreshUnitSprites();
  // Counts as a stalemate only when both units exist and both have exactly the HP they began with.
  UpdateArenaStalemate(actor && target && actor->hp == f->actorHpBefore && target->hp == f->targetHpBefore);
  ShowScoreGainsWithBanner(proc);
}

void ReturnArenaFighters(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  EndArenaScorePanels();
  const uint8_t ids[kArenaFightTeams] = {f->actor, f->target};
  const uint8_t teams[kArenaFightTeams] = {f->actorTeam, f->targetTeam};
  for (int i = 0; i < kArenaFightTeams; ++i) {
    MapUnit* unit = UnitInUse(ids[i]);
    const int entry = ArenaEntryOfUnit(ids[i]);
    if (!unit || entry < 0) continue;
    if (unit->state & kUnitDead) {
      // Must happen before EndArenaFight passes the turn, since AdvanceArenaTurn sees a beaten
      // team by its count of 0.
      if (gLinkArena.teamUnits[teams[i] & 3] > 0) --gLinkArena.teamUnits[teams[i] & 3];
      continue;
    }
    // Every moving sprite has ended: the warp whitens, hides, moves and shows
    // one of its own, which ends when the fight does.
    HideUnitSprite(unit);
    MoveUnit* sprite = MoveUnitSpawnForUnit(unit);
    FighterSprite(i) = sprite;
    StartArenaWarp(unit, sprite, kArenaHomeTiles[entry].x, kArenaHomeTiles[entry].y, kArenaWarpHome, false,
                   proc);
  }
}

void EndArenaFight(Proc* proc) {
  ArenaFightProc* f = FightOf(proc);
  MoveUnitEndAll();
  FighterSprite(0) = nullptr;
  FighterSprite(1) = nullptr;
  for (uint8_t id : {f->actor, f->target}) {
    MapUnit* unit = UnitInUse(id);
    const int entry = ArenaEntryOfUnit(id);
    if (!unit || entry < 0 || (unit->state & kUnitDead)) continue;
    // Shows the survivors and fixes them on their home tiles, so the grid rebuilt below is right
    // however the warps left them.
    unit->state &= ~kUnitHidden;
    unit->x = kArenaHomeTiles[entry].x;
    unit->y = kArenaHomeTiles[entry].y;
  }
  ForgetArenaFighters();
  AdvanceArenaTurn(f->actorTeam, f->targetTeam);
  // The fallen leave the roster only now: ReturnArenaFighters finds a fighter's entry by its id,
  // and a unit already dropped would be passed over without being counted off.
  BuildArenaRoster();
  RebuildArenaUnitGrid();
  RefreshUnitSprites();
}

}  // namespace

// Steps that take time are waited for by the repeat commands, each called again until it returns
// 0. Label 9 is for a fight whose fighters are missing; a normal fight simply runs through it.
const ProcCommand kArenaFightScript[] = {
    ProcCmdCall(WarpFightersToCentre),
    ProcCmdYield(),
    ProcCmdCall(PlaceFighters),
    ProcCmdRepeatWhile(WaitWhileUnitsMove),
    ProcCmdCall(StartArenaFightBattle),
    ProcCmdYield(),
    ProcCmdRepeatWhile(WaitArenaFightBattle),
    ProcCmdCall(ApplyArenaFightResults),
    ProcCmdRepeatWhile(WaitArenaDefeatedFlash),
    ProcCmdCall(FinishArenaFight),
    ProcCmdYield(),
    ProcCmdCall(ReturnArenaFighters),
    ProcCmdYield(),
    ProcCmdCall(EndArenaFight),
    ProcCmdLabel(9),
    ProcCmdEnd(),
};

// ---- Retreat ---------------------------------------------------------------------------

namespace {

struct ArenaRetreatProc {
  uint8_t team;
  // Next roster entry to look at, so that each call goes on behind the unit that left last.
  uint8_t entry;
  uint8_t wait;
};

void StartArenaRetreat(Proc* proc) {
  ArenaRetreatProc* r = ProcUserArea<ArenaRetreatProc>(proc);
  r->team = gLinkArena.currentTeam;
  r->entry = 0;
  r->wait = 0;
  // Set to 0 at once, before the first unit leaves, which is what OwnTeamGiveUp needs to leave
  // this team out. The test keeps kArenaNoTeam from being used as an index.
  if (r->team < kArenaTeams) gLinkArena.teamUnits[r->team] = 0;
}

void StepArenaRetreat(Proc* proc) {
  ArenaRetreatProc* r = ProcUserArea<ArenaRetreatProc>(proc);
  // One unit leaves at a time. The call that starts it sets wait to 32, the next 32 count down and
  // the last of them ends its sprite, so three units take 99 calls and the 100th cleans up.
  if (r->wait > 0) {
    if (--r->wait == 0) MoveUnitEndAll();
    return;
  }
  while (r->entry < kArenaRosterSize) {
    const int entry = r->entry++;
    MapUnit* unit = ArenaEntryUnit(entry);
    if (!unit || ArenaEntryTeam(entry) != r->team || (unit->state & kUnitDead)) continue;
    HideUnitSprite(unit);
    if (MoveUnit* sprite = MoveUnitSpawnForUnit(unit)) {
      uint8_t script[kMovementScriptBytes] = {kArenaRetreatStep[0], kArenaRetreatStep[1]};
      MoveUnitRunScript(sprite, script);
      FlashArenaUnit(sprite);
    }
    // Marked dead at once, but the roster is left as it is until the whole team has gone.
    unit->state |= kUnitHidden | kUnitDead;
    r->wait = 32;
    return;
  }
  // No unit of the team is left to send off: the marked ones are dropped from the roster and grid
  // together, and the script ends.
  BuildArenaRoster();
  RebuildArenaUnitGrid();
  RefreshUnitSprites();
  ProcStopRoutine(proc);
}

}  // namespace

// Removes the units without passing the turn; places and the next team are the work of
// OwnTeamGiveUp.
const ProcCommand kArenaRetreatScript[] = {
    ProcCmdCall(StartArenaRetreat),
    ProcCmdSetRoutine(StepArenaRetreat),
    ProcCmdEnd(),
};
