/*
 * Supplies the parts of the preparations that lie outside the deployment map: music, saving,
 * shops, leaving, and the clean-up after a promotion scene. StartPrepSave and EndPrepSave form a
 * pair around the save-slot picker and share the music volume and the chapter end kind.
 * FinishPreparations is the way out: it writes the deployment records, ends the "SALLYCURSOR"
 * process and clears the play-state flags that process relies on.
 */
#include "screens/preparations.h"

#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "events/commands/control_commands.h"
#include "events/event_triggers.h"
#include "events/text/dialogue_box.h"
#include "events/text/speech_bubble.h"
#include "events/text/talk_engine.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "mapplay/battle_map_main.h"
#include "port/core/memory_map.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/play_records.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/prep_unit_list.h"
#include "screens/save_menu.h"
#include "screens/shops.h"

namespace {

constexpr int kPrepSongFadeFrames = 24;
constexpr int kSaveVolume = 128;
constexpr int kSaveVolumeFadeFrames = 32;

// How the chapter loop goes on after a save in the preparations: the next
// chapter directly, or (a location chapter not yet cleared) from the world map.
constexpr int kEndKindDirect = 2;
constexpr int kEndKindWorldMapLocation = 4;
constexpr int kNodeKindLocationA = 1;
constexpr int kNodeKindLocationB = 2;

// Record bits: dead, gone and locked units leave their records alone.
constexpr uint32_t kNoRecordMask = kUnitDead | kUnitGone | kUnitLocked;

bool OnWorldMap() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }

}  // namespace

bool IsUnitFreeToSwap(int character) { return !IsCharacterFixedInPrep(character); }

void PlayPrepMusic() {
  if (IsLinkArenaMode()) return;
  if (OnWorldMap()) {
    PlayWorldMapMusic();
    return;
  }
  StartMusicSwitchProc(kPrepSong, kFullVolume, kFullVolume, kPrepSongFadeFrames, nullptr);
}

void StartPrepSave(Proc* parent) {
  const int nodeKind = GetChapterNodeKind();
  // Both conditions count: a location chapter that already has the completed flag gets kind 2, the
  // same as a chapter that is no location.
  const bool atLocation = (nodeKind == kNodeKindLocationA || nodeKind == kNodeKindLocationB) &&
                          !(gPlayState.flags & kPlayStateCompleted);
  SetChapterEndKind(atLocation ? kEndKindWorldMapLocation : kEndKindDirect);
  StartMusicVolumeFade(kFullVolume, kSaveVolume, kSaveVolumeFadeFrames, nullptr);
  RefreshDeployedUnits();
  StartSaveSlotPicker(parent);
}

// Reverses StartPrepSave: the volume goes from 128 back to full over the same 32 frames, and the
// end kind returns to direct, so kind 4 lasts no longer than the save.
void EndPrepSave() {
  StartMusicVolumeFade(kSaveVolume, kFullVolume, kSaveVolumeFadeFrames, nullptr);
  SetChapterEndKind(kEndKindDirect);
}

void OpenPrepShopAtCursor(Proc* parent) {
  const uint32_t list = GetChapterEventList(kEventListLocation);
  if (list == 0) return;
  EventCheck check{};
  check.entry = ConsoleAddress<const uint8_t>(list);
  check.x = static_cast<int8_t>(gMapScreenState.cursorX);
  check.y = static_cast<int8_t>(gMapScreenState.cursorY);
  if (!FindFirstTriggeredEvent(&check)) return;
  // For a shop event the script address is the item list itself, an array of 16-bit values. An
  // address outside the ROM gives the shop a null list.
  const uint16_t* items =
      IsRomRange(check.script, 2) ? ConsoleAddress<const uint16_t>(check.script) : nullptr;
  switch (check.locationKind) {
    case kLocationVendor: OpenVendorShopBlocking(nullptr, items, parent); break;
    case kLocationArmory: OpenArmoryShopBlocking(nullptr, items, parent); break;
    default: break;
  }
}

void FinishPreparations() {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    // The state is kept before the acted bit goes, and the bit is cleared even for units that the
    // record mask then skips.
    const uint32_t before = unit->state;
    unit->state &= ~kUnitActed;
    if (before & kNoRecordMask) continue;
    const int character = UnitCharacterNumber(unit);
    if (before & kUnitUndeployed) {
      UpdateCharacterRecordRank(character);
    } else {
      AddDeploymentToCharacterRecord(character);
    }
  }
  if ((gPlayState.flags & kPlayStateOnExtraMap) && !(gMapScreenState.flags & kMapFlagLinkArena))
    ReorderUnitsDeployedOnly();
  // FinishStep calls this from within that very script, so the flag changes below belong to the
  // same call and don't depend on a later step.
  ProcTerminateAllByScript(kSallyCursorScript);
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagPreparations);
  // Without this, PrepMapStartFormation would take the next chapter's formation as already made
  // and assign no starting positions.
  gPlayState.flags &= static_cast<uint8_t>(~kPlayFlagFormationMade);
  gPlayState.eventPending[0] |= kPlayPreparationsFinished;
}

void EndPromotionSceneToBlack(Proc*) {
  EndBubbleText();
  EndTalk();
  ClearTalkAndFaces();
  SpriteAnimEndAllProcs();
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
  SetBlendEffect(kBlendDarken, 0, 0, kBlendWeightMax);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
}
