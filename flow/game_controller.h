// The top-level game controller "GAMECTRL": boot screens, the attract loop,
// the title's file menu, new game, the chapter loop and the ending. Every
// screen runs as its blocking child and hands back a next-action code that
// the controller's dispatch steps turn into a jump to one of its labels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"

void StartGameCtrl();         // installs the main loop and vertical-blank routines, starts "GAMECTRL"
char* GetTempStringBuffer();  // the player's chosen name in the play state
void EndGameCtrlWait();       // the controller goes on after a game-control event
void SetGameCtrlNextAction(int action);  // what the controller does when its wait ends
void ReloadMapGraphics();                // the map's BG3 and unit sprites after a full-screen screen
void SwitchChapterMap();                 // rebuilds the battle map for the chapter in the play state

// Chapter moves an event asks for (game control).
void SetGameCtrlNextChapter(int chapter);  // the chapter the controller goes to next

constexpr uint8_t kGameCtrlTag = 11;  // the tag that EndAllProcsButGameCtrl spares

// The controller's own bytes, at the start of its user area.
struct GameCtrlState {
  uint8_t nextAction;      // written by the screens, read by the dispatch steps
  uint8_t nextChapter;     // the chapter after the current one
  uint8_t attractCounter;  // title time-outs so far; bit 0: class reel or opening
  uint8_t savedChapter;    // the chapter as it was when it started
};
static_assert(sizeof(GameCtrlState) == 4);
static_assert(offsetof(GameCtrlState, nextChapter) == 1);
static_assert(offsetof(GameCtrlState, attractCounter) == 2);
static_assert(offsetof(GameCtrlState, savedChapter) == 3);

extern const ProcCommand kGameCtrlScript[];  // "GAMECTRL", tree 3

Proc* FindGameCtrl();  // the live controller; null when none runs
GameCtrlState* GameCtrlStateOf(Proc* controller);
// The label whose part of the script holds the controller's next command
// (a label command counts as its own part); -1 before the first label.
int GetGameCtrlLabel(const Proc* controller);

// The development menus' restarts: a new controller at label 8 (resume) or
// 18 (erase save) in place of every running one.
void RestartGameCtrlAtLabel8();
void RestartGameCtrlAtLabel18();
// Ends every process but the controller (tag 11), blacks the palette out
// and reinstalls the main loop.
void EndAllProcsButGameCtrl();
void EndProcUnlessGameCtrlMark(Proc* proc);

// The class reel's choice of classes: 9 after any clear mark, otherwise by
// the furthest chapter of the valid game slots (0..8).
int GetSaveProgressTier();
int GetChapterProgressValue(int chapter);  // 0 outside chapters 2..62

// The script's steps, each on the controller.
void CheckBootEraseKeys(Proc* controller);
void GameCtrlYieldOneFrame(Proc* controller);
void ClearSoundOffOptions(Proc* controller);
void DispatchAfterTitle(Proc* controller);
int StartAttractClassReel(Proc* controller);
void DispatchAfterClassReel(Proc* controller);
void DispatchMainMenuChoice(Proc* controller);
void SaveChapterInGameCtrl(Proc* controller);
void ApplyWarpOrSkipWorldMap(Proc* controller);
void CheckEndingPending(Proc* controller);
void StartNewGameIntroIfNeeded(Proc* controller);
void SetChapterStartBlend(Proc* controller);
void DispatchAfterChapter(Proc* controller);
void RestoreChapterFromGameCtrl(Proc* controller);
void AdvanceToNextChapter(Proc* controller);
void OfferSaveAfterChapter(Proc* controller);
void DispatchAfterResume(Proc* controller);
void PlayTitleMusicAfterLinkArena(Proc* controller);
void RecordGameClear(Proc* controller);
void BeginEndingAfterClear(Proc* controller);
void StartRouteEndingEvent(Proc* controller);
void FinishEndingSaveHeader(Proc* controller);
void SetupEraseSaveScreen(Proc* controller);
