// The battle map's main process "E_BMAPMAIN": the chapter's opening, then
// the three phases of every turn for as long as the chapter lasts, and the
// labels a resumed suspend save re-enters. The phase processes it runs are
// declared here too.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

extern const ProcCommand kBattleMapMainScript[];  // "E_BMAPMAIN"
extern const ProcCommand kPlayerPhaseScript[];    // "E_PLAYERPHASE"

// User area of "E_BMAPMAIN": the game controller the chapter holds; the
// chapter's end releases it.
struct BattleMapMainState {
  Proc* controller;
};

// Labels of "E_BMAPMAIN".
enum BattleMapMainLabel : int {
  kBattleMapMainIntro = 0,
  kBattleMapMainOpening = 1,
  kBattleMapMainChapterChange = 2,  // play moves on to another chapter map
  kBattleMapMainNextPhase = 3,
  kBattleMapMainResumeIdle = 4,
  kBattleMapMainPhaseController = 5,
  kBattleMapMainResumeAction = 6,
  kBattleMapMainResumeComputerPlayer = 7,
  kBattleMapMainResumePhaseStart = 8,
  kBattleMapMainPhaseStart = 9,
  kBattleMapMainResumeArena = 10,
  kBattleMapMainOpeningDone = 11,
};

// The label a suspend save's point re-enters; -1: the loop stays at its start.
int BattleMapMainResumeLabel(int suspendPoint);

// PlayState byte 0x4A bit 0: the chapter's preparations were finished.
constexpr uint8_t kPlayPreparationsFinished = 0x01;

// The opening event of a chapter on a skirmish node.
constexpr uint32_t kSkirmishOpeningEvent = 0x090B9DBC;

// Cross-fades to the current phase's song.
void PlayPhaseMusic();
