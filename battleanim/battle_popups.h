// The small centred windows shown after the experience stage of a battle
// scene: a weapon level rose, a weapon broke, or (in the one-sided scenes)
// a new kind of weapon can now be used. Each shows a line of text and an
// icon for a fixed time with a sound while the music is turned down.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct AnimInstance;

// Popup kinds of DrawBattlePopupWindow.
constexpr int kPopupWeaponRankUp = 0;   // value: the weapon
constexpr int kPopupWeaponBroke = 1;    // value: the weapon
constexpr int kPopupNewWeaponType = 2;  // value: the weapon type
constexpr int32_t kPopupNoNewType = -1;

// The user area of both popup procs.
struct BattlePopupState {
  uint16_t counter;  // frames of the current wait
  uint16_t limit;    // frames the current popup stays
  // "ekrPopup": the four weapons (0: no popup). "ekrPopup2": the first and
  // second new weapon types in the first two (kPopupNoNewType: none).
  int32_t leftRankUpItem;  // or firstNewType
  int32_t leftBrokenItem;  // or secondNewType
  int32_t rightRankUpItem;
  int32_t rightBrokenItem;
  AnimInstance* iconAnim;
};

extern const ProcCommand kEkrPopupScript[];
extern const ProcCommand kEkrPopup2Script[];
extern Proc* gBattlePopupProc;      // the running popup proc, null when none
extern uint32_t gBattlePopupsDone;  // 1 once the popups have finished or there were none

void BeginBattlePopups();  // decides what to show and starts the popup proc
bool IsBattlePopupDone();
void EndBattlePopups();  // ends the popup proc if there is one
void DrawBattlePopupWindow(Proc* proc, int kind, int value);
