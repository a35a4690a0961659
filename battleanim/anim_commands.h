// The animation command executor: once a frame, right after the script
// interpreter, it turns the command bytes the four battle instances queued
// into strikes, waits, rounds, sheet loads and sounds.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnimInstance;

// roundState bits: the handshake between a battle instance, the executor
// and the effects it starts.
constexpr uint16_t kRoundStateStrikeLanded = 0x0001;  // releases commands 2 and 24
constexpr uint16_t kRoundStateNextRound = 0x0002;     // set by the opponent's command 6
constexpr uint16_t kRoundStateInRound = 0x0004;
constexpr uint16_t kRoundStateStrikeDone = 0x0008;  // lets command 1 finish
constexpr uint16_t kRoundStateHitMark = kRoundStateStrikeLanded | kRoundStateStrikeDone;
constexpr uint16_t kRoundStateActionStarted = 0x0020;
constexpr uint16_t kRoundStateActionDone = 0x0040;  // set by the started effect
constexpr uint16_t kRoundStateOwnSheets = 0x4000;   // no sheet loading for it
constexpr uint16_t kRoundStateFirstRound = 0x8000;

// An action that has started and finished: the executor moves on.
inline constexpr uint16_t kActionStartedAndDone = kRoundStateActionStarted | kRoundStateActionDone;

void ExecuteAnimCommands();

// The executor remembers the sheet last loaded into each side's sprite
// tiles; loading a side's animation makes it forget them.
void ForgetLoadedAnimSheets();
void LoadAnimSheetNow(AnimInstance* anim);    // into its side's sprite tiles
void StartEkrChienChr(AnimInstance* anim);    // the same one frame later
void SkipToStandbyFrame(AnimInstance* anim);  // onto the last frame-with-sheet of a standby start
void StartSpdQuake(AnimInstance* anim);       // shakes the scene while a spell is cast
