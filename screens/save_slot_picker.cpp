// The save-slot picker: the file menu reduced to its slot list, with the
// entry fixed to save. The callers see only whether a slot was written.
#include "engine/core/play_state.h"
#include "engine/display/screen_effects.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "screens/save_menu.h"

namespace {

constexpr int kChapterAfterFlag136 = 56;
constexpr int kFlag136Chapter = 6;
constexpr int kEventFlag136 = 136;
constexpr int kPickerWorldMapPhase = 4;

bool PreparationsRunning() { return (gMapScreenState.flags & kMapFlagPreparations) != 0; }

// A script call hands over nothing but the process, so each fade speed needs a function of its
// own.
void StartPickerFade8(Proc*) { StartBrightnessFadeIn(8); }
void StartPickerFade4(Proc*) { StartBrightnessFadeIn(4); }
// The script's repeat command polls this and holds its place until the result is zero.
int PickerFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int PickerFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
void PickerFadeOut4(Proc*) { StartBrightnessFadeOut(4); }
void PickerFadeOut8(Proc*) { StartBrightnessFadeOut(8); }
void PickerEnd(Proc* proc) { EndSaveMenu(proc); }

// Both initialisers come through here and differ only in the entry. The same value goes into
// chosenEntry and, cut to eight bits, into entryBits, so an entry above 255 would make the two
// disagree.
void InitPicker(Proc* proc, int entry) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlotList;
  menu->slot = static_cast<uint8_t>(GetLastSaveSlot());
  menu->cursor = 0;
  menu->extrasCursor = 0;
  menu->extrasListOffset = 0;
  menu->chosenEntry = static_cast<uint16_t>(entry);
  menu->entryCount = 0;
  menu->entryBits = static_cast<uint8_t>(entry);
  menu->viewSlide = kSlideWidth;
}

}  // namespace

// Picks the chapter number to store. With both world map flags set it comes from the current node,
// except for 0, 1 and 56, which stay; otherwise fixed chapters, the event flag and the phase are
// tried in that order.
int FixSavedChapter(int chapter) {
  const WorldMapState& worldMap = GetWorldMapState();
  if ((worldMap.flags & (kWorldMapActive | kWorldMapFreeRoam)) == (kWorldMapActive | kWorldMapFreeRoam)) {
    if (chapter == 0 || chapter == 1 || chapter == kChapterAfterFlag136) return chapter;
    const int node = FindCurrentWorldMapNode(&worldMap);
    // A negative result means no node was found, and node 0 stands in for it.
    return GetNodeChapter(node < 0 ? 0 : node);
  }
  if (chapter == 1 || chapter == 10 || chapter == 23) return chapter;
  // Must precede the phase test, which could return 6 unchanged. With the flag clear, 6 is treated
  // like any other chapter.
  if (chapter == kFlag136Chapter && EventFlagIsSet(kEventFlag136)) return kChapterAfterFlag136;
  // The shift binds before the mask, so this reads bits 1 to 3: a byte of 8 or 9 gives 4, the
  // world map phase.
  const int phase = gPlayState.eventPending[0] >> 1 & 7;
  if (phase == kPickerWorldMapPhase || PreparationsRunning()) return chapter;
  return GetNextChapterFromNode(&worldMap);
}

void InitSlotPickerForSave(Proc* menu) { InitPicker(menu, kEntrySave); }
void InitSlotPickerForLoad(Proc* menu) { InitPicker(menu, kEntryLoad); }

void PrepareSaveSlotPicker(Proc* menu) {
  // The result goes into the live play state, so it remains even if no slot is written. A
  // completed game keeps its chapter.
  if (!(gPlayState.flags & kPlayStateCompleted))
    gPlayState.chapter = static_cast<uint8_t>(FixSavedChapter(gPlayState.chapter));
  ResetSaveMenuDisplay(menu);
}

// During preparations the script simply runs on into the speed 8 fade; otherwise this jump skips
// it for the speed 4 one.
void UseSlowPickerFade(Proc* menu) {
  if (!PreparationsRunning()) ProcGotoLabel(menu, kSaveMenuLabelSlowPickerFade);
}

const ProcCommand kSaveSlotPickerScript[] = {
    ProcCmdName("savemenu"),
    ProcCmdYield(),
    ProcCmdCall(InitSlotPickerForSave),
    ProcCmdCall(PrepareSaveSlotPicker),
    ProcCmdYield(),
    ProcCmdCall(SaveMenuInit),
    ProcCmdYield(),
    ProcCmdCall(UseSlowPickerFade),
    ProcCmdCall(StartPickerFade8),
    ProcCmdRepeatWhile(PickerFadeInRunning),
    ProcCmdGoto(kSaveMenuLabelSlotList),
    ProcCmdLabel(kSaveMenuLabelSlowPickerFade),
    ProcCmdCall(StartPickerFade4),
    ProcCmdRepeatWhile(PickerFadeInRunning),

    ProcCmdLabel(kSaveMenuLabelSlotList),
    ProcCmdCall(ShowSlotHint),
    ProcCmdYield(),
    ProcCmdSetRoutine(SaveSlotListInput),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    ProcCmdLabel(kSaveMenuLabelSlotAction),
    ProcCmdSleep(1),
    ProcCmdCall(BeginSlotAction),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(SaveSlotActionLoop),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    ProcCmdLabel(kSaveMenuLabelFadeOutSlow),
    ProcCmdCall(PickerFadeOut4),
    ProcCmdRepeatWhile(PickerFadeOutRunning),
    ProcCmdGoto(kSaveMenuLabelEnd),
    ProcCmdLabel(kSaveMenuLabelFadeOutFast),
    ProcCmdCall(PickerFadeOut8),
    ProcCmdRepeatWhile(PickerFadeOutRunning),
    ProcCmdLabel(kSaveMenuLabelEnd),
    ProcCmdYield(),
    ProcCmdCall(PickerEnd),
    ProcCmdEnd(),
};

void StartSaveSlotPicker(Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kSaveSlotPickerScript, parent);
  // This clear has to come before InitSlotPickerForSave, or it would wipe the entry and slot set
  // there; the script yields ahead of that call.
  if (proc) *SaveMenuStateOf(proc) = {};
}
