/*
 * Drives the game from one process whose script joins boot screens, title, file menu, chapters and
 * ending as labelled sections. After a section's screen, a dispatch step reads nextAction from the
 * controller's small state and jumps to a label, or does nothing and lets the script run on to its
 * own goto. The chapter loop stores gPlayState.chapter in that state, puts it back after the
 * chapter, then records the result and moves to nextChapter. Other functions restart the
 * controller at a given label, end the processes around it, or work out a progress tier from the
 * saves.
 */
#include "flow/game_controller.h"

#include "data/chapter_progress_table.h"
#include "engine/core/bit_field.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "events/commands/control_commands.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "flow/boot_screens.h"
#include "flow/chapter_start.h"
#include "flow/class_reel.h"
#include "flow/ending_record_roll.h"
#include "flow/new_game_intro.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "flow/world_map.h"
#include "flow/world_map_main.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_rank.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "screens/language_select.h"
#include "screens/save_menu.h"

namespace {

// Labels of the controller's script.
enum GameCtrlLabel : uint16_t {
  // These numbers are visible outside the script: GetGameCtrlLabel returns them, and the restart
  // functions are named after labels 8 and 18, so renumbering changes what callers see.
  kLabelBootScreens = 0,
  kLabelOpening = 1,
  kLabelClassReel = 2,
  kLabelTitle = 4,
  kLabelFileMenu = 5,
  // Goes straight to StartChapter, whereas the chapter loop first passes the ending check, the new
  // game intro and the world map.
  kLabelChapterDirect = 6,
  kLabelChapterLoop = 7,
  kLabelResume = 8,
  kLabelAfterChapter = 9,
  kLabelTitleAfterResume = 10,
  kLabelLinkArena = 12,
  kLabelExtraMap = 14,
  kLabelPostGameMap = 15,
  kLabelGameEnd = 16,
  kLabelEnding = 17,
  kLabelEraseSave = 18,
  kLabelNextChapter = 19,
  kLabelTitleAnimated = 24,
  kLabelTitleQuiet = 25,
  kLabelAfterTitle = 26,
};

constexpr uint16_t kEraseKeys = kKeyL | kKeyRight | kKeySelect;
constexpr int kChapterEndDirect = 2;
constexpr int kChapterEndPreparations = 4;
constexpr int kTitleSong = 67;
constexpr int kNoSaveBetweenChapter = 56;
constexpr int kGoalMetFlag = 3;
constexpr int kEndingStartedFlag = 132;
constexpr int kMaxTier = 9;
constexpr int kClearCountFirst = 31;
constexpr int kClearCountWidth = 5;
constexpr uint32_t kRouteEndingEvents[2] = {0x090BA508, 0x090BA618};  // routes 2 and 3

// Consulted once per run: zero after every start and soft reset.
uint8_t gWarpDone;

GameCtrlState* StateOf(Proc* controller) { return ProcUserArea<GameCtrlState>(controller); }

void Goto(Proc* controller, uint16_t label) { ProcGotoLabel(controller, static_cast<int16_t>(label)); }

// Adapters that give plain functions the Proc* parameter script commands need. The two that return
// int are polled by ProcCmdRepeatWhile, which keeps waiting while they give 1.
int IsEventRunningStep(Proc*) { return IsEventRunning() ? 1 : 0; }
int IsWorldMapRunningStep(Proc*) { return IsWorldMapMainActive() ? 1 : 0; }
void HideAllPlayerUnitsStep(Proc*) { HideAllPlayerUnits(); }
void StartFadeFromBlackStep(Proc*) { StartFadeFromBlack(); }
void StartFadeToBlackStep(Proc*) { StartFadeToBlack(); }
void EndWorldMapAndEventsStep(Proc*) { EndWorldMapAndEvents(); }
void StartEraseSaveEventStep(Proc*) { StartEraseSaveEvent(); }
void EndFadesFromBlackStep(Proc*) { EndFadesFromBlack(); }

// Runs as a blocking child of the controller, so the chapter behind the world map starts only once
// IsWorldMapRunningStep gives 0 and this script ends.
const ProcCommand kWorldMapChildScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(StartWorldMapFromGameCtrl),
    ProcCmdYield(),
    ProcCmdRepeatWhile(IsWorldMapRunningStep),
    ProcCmdCall(EndFadesFromBlackStep),
    ProcCmdYield(),
    ProcCmdEnd(),
};

constexpr int kNoWarp = -1;

// The warp's chapter, from the low 8 bits of KVD_WARP as a signed byte, or
// kNoWarp. "256" warps to chapter 0 (straight in, without the intro); a
// chapter the table lacks is ignored.
int WarpChapter() {
  // Zero means no warp, which is why chapter 0 has to be written as 256: it passes this test and
  // its low 8 bits are 0. A value of 200 becomes -56 as a signed byte and is rejected below.
  const long value = WarpChapterFromEnv();
  if (value == 0) return kNoWarp;
  const int chapter = static_cast<int8_t>(value & 0xFF);
  if (chapter < 0 || chapter >= kChapterCount) {
    LogWarning("KVD_WARP=%ld names chapter %d, which is not in the chapter table: ignored", value, chapter);
    return kNoWarp;
  }
  return chapter;
}

void WarpToChapter(Proc* controller, int chapter) {
  gPlayState.chapter = static_cast<uint8_t>(chapter);
  // The route follows from the chapter number: 23 to 35 and 62 set route 3, 10 to 22 set route 2,
  // and other chapters leave the route as it was.
  if ((chapter >= 23 && chapter <= 35) || chapter == 62) gPlayState.route = 3;
  if (chapter >= 10 && chapter <= 22) gPlayState.route = 2;
  WorldMapState& worldMap = GetWorldMapState();
  // Marks each world map node that belongs to the chapter, since the warp skips the world map
  // steps of the loop.
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (GetNodeChapter(node) == chapter) worldMap.nodeStates[node] |= kWorldMapNodeMarked;
  }
  Goto(controller, kLabelChapterDirect);
}

}  // namespace

// A goto written after a dispatch step is the fallback for codes that step has no case for. After
// the title, for example, an unlisted nextAction leads to the opening, and after the file menu to
// the chapter loop.
const ProcCommand kGameCtrlScript[] = {
    ProcCmdName("GAMECTRL"),
    ProcCmdSetTag(kGameCtrlTag),
    ProcCmdCall(CheckBootEraseKeys),
    ProcCmdYield(),
    ProcCmdStartChildBlocking(LanguageSelectScript),
    ProcCmdSleep(15),
    ProcCmdSetRoutine(GameCtrlYieldOneFrame),

    ProcCmdLabel(kLabelBootScreens),
    ProcCmdStartChildBlocking(kBootScreensScript),

    ProcCmdLabel(kLabelOpening),
    ProcCmdCall(ClearSoundOffOptions),
    ProcCmdStartChildBlocking(kOpeningScript),
    ProcCmdCall(DispatchAfterTitle),
    ProcCmdYield(),
    ProcCmdGoto(kLabelTitle),

    ProcCmdLabel(kLabelClassReel),
    ProcCmdCallOrYield(StartAttractClassReel),
    ProcCmdCall(DispatchAfterClassReel),
    ProcCmdYield(),
    ProcCmdGoto(kLabelOpening),

    ProcCmdLabel(kLabelTitle),
    ProcCmdCall(ClearSoundOffOptions),
    ProcCmdCall(StartTitleScreen),
    ProcCmdGoto(kLabelAfterTitle),
    ProcCmdLabel(kLabelTitleAnimated),
    ProcCmdCall(ClearSoundOffOptions),
    ProcCmdCall(StartTitleScreenAnimated),
    ProcCmdGoto(kLabelAfterTitle),
    ProcCmdLabel(kLabelTitleQuiet),
    ProcCmdCall(ClearSoundOffOptions),
    ProcCmdCall(StartTitleScreenQuiet),
    ProcCmdGoto(kLabelAfterTitle),
    ProcCmdLabel(kLabelAfterTitle),
    ProcCmdYield(),
    ProcCmdCall(DispatchAfterTitle),
    ProcCmdYield(),
    ProcCmdGoto(kLabelOpening),

    ProcCmdLabel(kLabelFileMenu),
    ProcCmdCall(ClearSoundOffOptions),
    ProcCmdCall(StartTitleSaveMenu),
    ProcCmdYield(),
    ProcCmdCall(DispatchMainMenuChoice),
    ProcCmdYield(),
    ProcCmdGoto(kLabelChapterLoop),

    ProcCmdLabel(kLabelChapterDirect),
    ProcCmdCall(SaveChapterInGameCtrl),
    ProcCmdYield(),
    ProcCmdCall(StartChapter),
    ProcCmdYield(),
    ProcCmdGoto(kLabelAfterChapter),

    ProcCmdLabel(kLabelChapterLoop),
    ProcCmdCall(ApplyWarpOrSkipWorldMap),
    ProcCmdCall(CheckEndingPending),
    ProcCmdCall(SaveChapterInGameCtrl),
    ProcCmdCall(StartNewGameIntroIfNeeded),
    ProcCmdYield(),
    ProcCmdStartChildBlocking(kWorldMapChildScript),
    ProcCmdCall(EndWorldMapAndEventsStep),
    ProcCmdCall(SetChapterStartBlend),
    ProcCmdYield(),
    ProcCmdCall(StartChapter),
    ProcCmdYield(),

    ProcCmdLabel(kLabelAfterChapter),
    ProcCmdYield(),
    ProcCmdCall(DispatchAfterChapter),
    ProcCmdYield(),
    ProcCmdCall(RestoreChapterFromGameCtrl),
    ProcCmdLabel(kLabelNextChapter),
    ProcCmdCall(AdvanceToNextChapter),
    ProcCmdCall(OfferSaveAfterChapter),
    ProcCmdYield(),
    ProcCmdGoto(kLabelChapterLoop),

    ProcCmdLabel(kLabelResume),
    ProcCmdCall(SetChapterStartBlend),
    ProcCmdCall(ResumeChapterFromSuspend),
    ProcCmdYield(),
    ProcCmdCall(SaveChapterInGameCtrl),
    ProcCmdCall(DispatchAfterResume),
    ProcCmdGoto(kLabelAfterChapter),

    ProcCmdLabel(kLabelExtraMap),
    ProcCmdYield(),
    ProcCmdLabel(kLabelTitleAfterResume),
    ProcCmdYield(),
    ProcCmdGoto(kLabelTitle),

    ProcCmdLabel(kLabelPostGameMap),
    ProcCmdGoto(kLabelChapterLoop),

    ProcCmdLabel(kLabelLinkArena),
    ProcCmdCall(StartLinkArena),
    ProcCmdYield(),
    ProcCmdCall(PlayTitleMusicAfterLinkArena),
    ProcCmdGoto(kLabelFileMenu),

    ProcCmdLabel(kLabelGameEnd),
    ProcCmdCall(HideAllPlayerUnitsStep),
    ProcCmdCall(RecordGameClear),
    ProcCmdCall(StartSaveSlotPicker),
    ProcCmdYield(),
    ProcCmdLabel(kLabelEnding),
    ProcCmdCall(BeginEndingAfterClear),
    ProcCmdCall(StartRouteEndingEvent),
    ProcCmdYield(),
    ProcCmdRepeatWhile(IsEventRunningStep),
    ProcCmdCall(StartEndingFinalScreen),
    ProcCmdCall(FinishEndingSaveHeader),
    ProcCmdSleep(30),
    ProcCmdGoto(kLabelTitle),

    ProcCmdLabel(kLabelEraseSave),
    ProcCmdCall(SetupEraseSaveScreen),
    ProcCmdCall(StartFadeFromBlackStep),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(StartEraseSaveEventStep),
    ProcCmdRepeatWhile(IsEventRunningStep),
    ProcCmdYield(),
    ProcCmdCall(StartFadeToBlackStep),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(EndScrollingBackdrop),
    ProcCmdGoto(kLabelBootScreens),

    ProcCmdEnd(),
};

// ---- Entry points ----

void StartGameCtrl() {
  // The main loop and vertical-blank handler go in before the controller is spawned. savedChapter
  // is not set here because each path to RestoreChapterFromGameCtrl runs SaveChapterInGameCtrl
  // first.
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  Proc* controller = ProcSpawn(kGameCtrlScript, 3);
  GameCtrlState* state = StateOf(controller);
  state->nextAction = 0;
  state->nextChapter = 0;
  state->attractCounter = 0;
}

Proc* FindGameCtrl() { return ProcFindByScript(kGameCtrlScript); }

GameCtrlState* GameCtrlStateOf(Proc* controller) { return StateOf(controller); }

// Walks backwards from the current command to the start of the script, so the nearest label at or
// before it wins.
int GetGameCtrlLabel(const Proc* controller) {
  for (const ProcCommand* command = controller->currentCommand; command >= controller->scriptStart;
       --command) {
    if (command->opcode == PROC_LABEL) return command->argument;
  }
  return -1;
}

namespace {

// The live controller's bytes; null, with a log line, when none runs.
GameCtrlState* LiveStateFor(const char* what, int value) {
  // The value serves only the log line. Callers must test for null, as a request made while no
  // controller runs is dropped, not kept for a later one.
  Proc* controller = FindGameCtrl();
  if (!controller) LogWarning("%s %d without a game controller: ignored", what, value);
  return controller ? StateOf(controller) : nullptr;
}

}  // namespace

void SetGameCtrlNextAction(int action) {
  if (GameCtrlState* state = LiveStateFor("next action", action))
    state->nextAction = static_cast<uint8_t>(action);
}

void SetGameCtrlNextChapter(int chapter) {
  if (GameCtrlState* state = LiveStateFor("next chapter", chapter))
    state->nextChapter = static_cast<uint8_t>(chapter);
}

namespace {

// The old controllers end before the new one is spawned, so FindGameCtrl cannot return a stale
// one. The jump passes over the erase-key check, language selection and boot screens.
void RestartGameCtrlAt(uint16_t label) {
  ProcTerminateAllByScript(kGameCtrlScript);
  Goto(ProcSpawn(kGameCtrlScript, 3), label);
}

}  // namespace

void RestartGameCtrlAtLabel8() { RestartGameCtrlAt(kLabelResume); }
void RestartGameCtrlAtLabel18() { RestartGameCtrlAt(kLabelEraseSave); }

// Depends on the tag the controller's script sets near its start; a process without that tag is
// ended, whatever it is.
void EndProcUnlessGameCtrlMark(Proc* proc) {
  if (proc->tag != kGameCtrlTag) ProcTerminate(proc);
}

void EndAllProcsButGameCtrl() {
  for (uint16_t& colour : gPaletteBuffer) colour = 0;
  RequestPaletteUpload();
  ProcForEachLive(EndProcUnlessGameCtrlMark);
  InstallMainLoopRoutine(MainLoopFrame);
}

// ---- Save-progress tier ----

int GetChapterProgressValue(int chapter) {
  // The chapter is narrowed to a signed byte first, so 255 counts as -1 and falls outside the
  // table, giving 0.
  const int index = static_cast<int8_t>(chapter) - kChapterProgressFirst;
  if (index < 0 || index >= kChapterProgressCount) return 0;
  return kChapterProgressTable[index];
}

int GetSaveProgressTier() {
  // A clear mark in the header settles the tier before the slots are read, so it holds even when
  // no slot is valid.
  if (CountHeaderClearMarks() > 0) return kMaxTier;
  int furthest = 0;
  for (int slot = 0; slot < kGameSlotCount; ++slot) {
    PlayState saved;
    // The block is validated before it is read, and saved is used only after a successful read; an
    // empty or damaged slot adds nothing to the result.
    if (!IsSaveBlockValid(slot) || !ReadSavedPlayState(slot, &saved)) continue;
    // One slot with a nonzero clear count is enough for the top tier, however early its current
    // chapter is.
    if (ReadBitField(saved.packedWord, kClearCountFirst, kClearCountWidth) != 0) return kMaxTier;
    const int value = GetChapterProgressValue(saved.chapter);
    if (value > furthest) furthest = value;
  }
  // Tiers 1..8 begin at 4, 6, ... 18.
  for (int tier = 8; tier >= 1; --tier) {
    // Testing from the highest tier down returns the best one reached: a furthest value of 9 fails
    // tier 4, which needs 10, and passes tier 3, which needs 8. Values below 4 give tier 0.
    if (furthest >= 2 * tier + 2) return tier;
  }
  return 0;
}

// ---- Boot and attract steps ----

void CheckBootEraseKeys(Proc* controller) {
  // The comparison is exact, so holding a further key along with these three prevents the jump. It
  // runs before language selection, which the jump skips.
  if (gKeyState->held == kEraseKeys) Goto(controller, kLabelEraseSave);
}

void GameCtrlYieldOneFrame(Proc* controller) { ProcStopRoutine(controller); }

// Runs ahead of the opening, each title variant and the file menu, and clears both bits at once
// while leaving the other options alone.
void ClearSoundOffOptions(Proc*) { GameOptions() &= ~(kOptionMusicOff | kOptionSoundEffectsOff); }

void DispatchAfterTitle(Proc* controller) {
  GameCtrlState* state = StateOf(controller);
  switch (state->nextAction) {
    case 0:
      Goto(controller, kLabelFileMenu);
      StartMusicVolumeFade(kFullVolume, 192, 32, nullptr);
      break;
    case 1:
      // The counter is tested before it is raised, so the first time-out (0) shows the class reel,
      // the second (1) the opening, and so on in turn. Wrapping from 255 to 0 keeps the
      // alternation.
      Goto(controller, state->attractCounter & 1 ? kLabelOpening : kLabelClassReel);
      ++state->attractCounter;
      break;
    case 2: Goto(controller, kLabelTitle); break;
    case 3: Goto(controller, kLabelTitleAnimated); break;
    default: break;
  }
}

int StartAttractClassReel(Proc* controller) {
  StartClassReel(GetSaveProgressTier(), controller);
  return 0;
}

void DispatchAfterClassReel(Proc* controller) {
  switch (StateOf(controller)->nextAction) {
    case 0: Goto(controller, kLabelTitle); break;
    case 1: Goto(controller, kLabelOpening); break;
    default: break;
  }
}

// Only choice 0 resets the world map state; 1 to 3 enter the same loop with the state kept. Choice
// 7 reaches a label that merely yields and goes on to the title.
void DispatchMainMenuChoice(Proc* controller) {
  switch (StateOf(controller)->nextAction) {
    case 0:
      ResetWorldMapState();
      Goto(controller, kLabelChapterLoop);
      break;
    case 1:
    case 2:
    case 3: Goto(controller, kLabelChapterLoop); break;
    case 4: Goto(controller, kLabelResume); break;
    case 5: Goto(controller, kLabelTitleQuiet); break;
    case 6: Goto(controller, kLabelLinkArena); break;
    case 7: Goto(controller, kLabelExtraMap); break;
    case 12: Goto(controller, kLabelPostGameMap); break;
    default: break;
  }
}

// ---- Chapter loop ----

void SaveChapterInGameCtrl(Proc* controller) { StateOf(controller)->savedChapter = gPlayState.chapter; }

void ApplyWarpOrSkipWorldMap(Proc* controller) {
  // The warp is considered only if the first pass through the loop is at chapter 0. The flag is
  // set on either path, so a first pass at a later chapter uses the chance up too.
  if (!gWarpDone && gPlayState.chapter == 0) {
    const int chapter = WarpChapter();
    gWarpDone = 1;
    if (chapter != kNoWarp) {
      WarpToChapter(controller, chapter);
      return;
    }
  }
  gWarpDone = 1;
  // Two chapter-end kinds go directly to the next chapter, without the world map.
  const int kind = ChapterEndKind();
  if (kind == kChapterEndDirect || kind == kChapterEndPreparations) Goto(controller, kLabelChapterDirect);
}

void CheckEndingPending(Proc* controller) {
  // A completed game that has not entered the post-game goes to the ending label, past
  // RecordGameClear, so its clear is not recorded a second time.
  if ((gPlayState.flags & kPlayStateCompleted) && !(gPlayState.flags & kPlayStatePostGame))
    Goto(controller, kLabelEnding);
}

void StartNewGameIntroIfNeeded(Proc* controller) {
  if (!(gPlayState.flags & kPlayStatePostGame) && gPlayState.chapter == 0) StartNewGameIntro(controller);
}

// Darkening by 16, the hardware maximum, on the four backgrounds, sprites and backdrop makes the
// screen black before a chapter starts or resumes.
void SetChapterStartBlend(Proc*) {
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  SetBlendEffect(kBlendDarken, 0, 0, 16);
}

// Moving units are ended before the code is looked at, so this happens on each way out. Codes
// other than 0 and 3 fall through to restoring the chapter and advancing to the next.
void DispatchAfterChapter(Proc* controller) {
  MoveUnitEndAll();
  switch (StateOf(controller)->nextAction) {
    case 0: Goto(controller, kLabelTitle); break;
    case 3: Goto(controller, kLabelGameEnd); break;
    default: break;
  }
}

void RestoreChapterFromGameCtrl(Proc* controller) { gPlayState.chapter = StateOf(controller)->savedChapter; }

void AdvanceToNextChapter(Proc* controller) {
  // The three draws come before the capture, so the monster random state is the one that follows
  // them; changing the order or the count changes that state.
  for (int draw = 0; draw < 3; ++draw) NextRandom();
  CaptureRandomState(&GetWorldMapState().monsterRandom);
  // The clear record and evaluation are made while gPlayState.chapter still names the finished
  // chapter; the assignment from nextChapter has to stay after them.
  if (EventFlagIsSet(kGoalMetFlag)) AppendChapterClearRecord();
  UpdateChapterEvaluation();
  gPlayState.chapter = StateOf(controller)->nextChapter;
  ResetUnitsForNextChapter();
}

void OfferSaveAfterChapter(Proc* controller) {
  // AdvanceToNextChapter has already run, so the number tested is that of the chapter about to
  // start, not the one just finished.
  if (gPlayState.chapter != kNoSaveBetweenChapter) StartSaveSlotPicker(controller);
}

// An extra map ends at the title, while an ordinary resumed chapter joins the normal path and is
// dispatched by DispatchAfterChapter.
void DispatchAfterResume(Proc* controller) {
  Goto(controller, gPlayState.flags & kPlayStateOnExtraMap ? kLabelTitleAfterResume : kLabelAfterChapter);
}

void PlayTitleMusicAfterLinkArena(Proc*) {
  // The song starts first and the fade then brings it from volume 0 up to 192, the same level
  // DispatchAfterTitle fades down to.
  PlaySongNow(kTitleSong, nullptr);
  StartMusicVolumeFade(0, 192, 60, nullptr);
}

// ---- Game end and ending ----

void RecordGameClear(Proc*) {
  AppendChapterClearRecord();
  UpdateChapterEvaluation();
  StoreCompletedGameRecord();
  // Set before the script opens the save slot picker, so that CheckEndingPending can send this
  // play state on to the ending later.
  gPlayState.flags |= kPlayStateCompleted;
}

void BeginEndingAfterClear(Proc* controller) {
  // The ending can also be reached from CheckEndingPending, where nextAction may hold another
  // code; setting 3 makes both ways in alike.
  StateOf(controller)->nextAction = 3;
  RecordGameClearInHeader();
}

void StartRouteEndingEvent(Proc* controller) {
  StartChapter(controller);
  ClearScreenFade();
  const int route = gPlayState.route;
  const uint8_t* script = nullptr;
  // Route 2 takes the first address and route 3 the second. The test also guards the index, and
  // any other route leaves the script null.
  if (route == 2 || route == 3) script = RomData(kRouteEndingEvents[route - 2]);
  if (script) {
    StartEvent(script, kEventKindMap);
  } else {
    // No event would end the chapter, so nothing would release the controller.
    LogWarning("no ending event for route %d: the ending goes on without it", route);
    EndGameCtrlWait();
  }
  RaiseEventFlag(kEndingStartedFlag);
}

void FinishEndingSaveHeader(Proc*) { SetHeaderCompletionBit(); }

// Builds its own screen because the erase path jumps here before the boot screens. The backdrop
// started here runs until the script's EndScrollingBackdrop step, after the fade to black.
void SetupEraseSaveScreen(Proc*) {
  ConfigureBackgrounds(nullptr);
  ResetMapUiGraphics();
  SetTextSpeedOption(1);
  StartScrollingBackdrop(ProcTree(3), nullptr, -1);
}
