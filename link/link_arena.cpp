/*
 * Switches the arena mode on and off through one flag bit in the map-screen state, prepares the
 * arena chapter and its map, and hands control to the lobby script as a blocking child of the
 * caller's process. Start-up brings in the font and the save block before the lobby needs them.
 * Around that stand small helpers for the arena screens: the saved settings word, a unit's basic
 * weapons and a search of the game slots for progress.
 */
#include "link/link_arena.h"

#include <cstring>

#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/traps.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

GlyphFont gArenaFont;

namespace {

constexpr uint32_t kEraseSaveEventScript = 0x087C021C;
constexpr uint32_t kArenaFontVram = 0x06001800;
constexpr int kArenaFontFirstTile = 192;

constexpr uint8_t kArenaPhase = 0x40;
constexpr uint8_t kPlayStateFlagBit5 = 0x20;

// The basic weapon given for each weapon-rank byte; kind 4 has none.
constexpr uint8_t kBasicWeapons[kWeaponTypeCount] = {0x01, 0x14, 0x1F, 0x2D, 0x00, 0x38, 0x3F, 0x45};
// The item number sits in the low byte and the uses in the high one: kind 1 gives 0xFF00 | 0x14 =
// 0xFF14.
constexpr uint16_t kFullUses = 0xFF00;

}  // namespace

bool IsLinkArenaMode() { return (gMapScreenState.flags & kMapFlagLinkArena) != 0; }

void EnterLinkArenaMode() { gMapScreenState.flags |= kMapFlagLinkArena; }

void LeaveLinkArenaMode() { gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagLinkArena); }

void SetUpLinkArenaFont() {
  SetUpGlyphFont(&gArenaFont, kArenaFontVram, kArenaFontFirstTile, 0);
  SelectLinkArenaFont();
}

void SelectLinkArenaFont() { SelectFont(&gArenaFont); }

void ReadArenaSettingsToWork() { ReadLinkArenaSettings(gArenaWork.settings); }

void UnlockArenaRulesEntry() {
  ReadArenaSettingsToWork();
  // Works on the word just read from the save, so its other bits are written back unchanged.
  gArenaWork.settings[0] |= kArenaSettingsRulesUnlocked;
  WriteLinkArenaSettings(gArenaWork.settings);
}

void GiveBasicWeapons(MapUnit* unit) {
  for (uint16_t& item : unit->items) item = 0;
  for (int kind = 0; kind < kWeaponTypeCount; ++kind) {
    if (unit->weaponExp[kind] == 0 || kBasicWeapons[kind] == 0) continue;
    // A sixth and seventh weapon find no free slot and are left out.
    GiveItemToUnit(unit, kFullUses | kBasicWeapons[kind]);
  }
}

int AnyGameSlotHasProgress() {
  for (int slot = 0; slot < 3; ++slot) {
    PlayState state{};
    // The tests stop at the first failure: a slot is read only when its block is valid, and judged
    // only when the read succeeded.
    if (IsSaveBlockValid(slot) && ReadSavedPlayState(slot, &state) && PlayStateHasProgress(state)) return 1;
  }
  return 0;
}

void ResetArenaTeamSourceSlot() { gLinkArena.teamSourceSlot = kArenaNoSlot; }

// The arena chapter's state and map; the mode flag set.
void LoadLinkArenaChapter() {
  // The clear wipes the mode flag too, so EnterLinkArenaMode must come after it; the flag
  // StartLinkArena sets beforehand does not survive.
  std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
  EnterLinkArenaMode();
  ClearTrapList();
  gPlayState.chapter = kLinkArenaChapter;
  gPlayState.phase = kArenaPhase;
  gPlayState.turn = 0;
  const ChapterInfo* info = GetChapterInfo(kLinkArenaChapter);
  gPlayState.fogVision = info->fogVision;
  gPlayState.weather = info->weather;
  InitChapterMap(kLinkArenaChapter);
  gPlayState.chapterStartPlayFrames = ReadPlayFrameCounter();
  // The 16-bit counter that follows the options word.
  gPlayState.reserved[0] = 0;
  gPlayState.reserved[1] = 0;
}

void StartLinkArena(Proc* controller) {
  LoadWindowSkinSecondary();
  SetUpLinkArenaFont();
  // Only an invalid block is set up anew, so teams and settings already saved are kept for the
  // lobby to read.
  if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();

  gLinkArena.practiceOpponents = 0;
  gLinkArena.chosenTeamSlot = 0;
  // Mode 0 puts the lobby's cursor on entry 0, whose home is where the first slide-in ends.
  gLinkArena.lastMode = 0;
  EnterLinkArenaMode();
  LoadLinkArenaChapter();

  StartMapTileAnimations();
  gPlayState.flags &= static_cast<uint8_t>(~kPlayStateFlagBit5);
  SetGameOption(OptionField::kWindowColor, 0);

  ProcSpawnBlocking(kArenaLobbyScript, controller);
}

void StartEraseSaveEvent() {
  const uint8_t* script = RomData(kEraseSaveEventScript);
  if (!script) {
    LogWarning("the erase-save event is not in the ROM");
    return;
  }
  StartEvent(script, kEventKindScreen);
}
