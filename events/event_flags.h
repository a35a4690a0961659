// Event flags: chapter flags 1..99 and permanent flags 101..300, one bit
// each in internal RAM; flags 0 and 100 are never set. Game slots and
// suspend saves keep the permanent flags and the first 5 bytes of the
// chapter flags byte for byte.
#pragma once

#include <cstdint>

constexpr uint32_t kPermanentEventFlagsAddress = 0x03005260;
constexpr int kPermanentEventFlagsSize = 25;
constexpr uint32_t kChapterEventFlagsAddress = 0x03005280;
constexpr int kChapterEventFlagsSize = 5;

// Flags with a fixed meaning.
constexpr int kFlagChapterGoalReached = 3;
constexpr int kFlagNoEnemyLeft = 6;
constexpr int kFlagGameLost = 101;
constexpr int kFlagBattleSound = 130;
constexpr int kFlagHideUnitSprites = 132;
constexpr int kFlagNormalModeOnly = 135;

bool EventFlagIsSet(int flag);
bool IsPermanentEventFlagSet(int flag);  // false below 101
void RaiseEventFlag(int flag);
void LowerEventFlag(int flag);
uint8_t* PermanentEventFlagsBase();
uint8_t* ChapterEventFlagsBase();
void ClearPermanentEventFlags();
void ClearChapterEventFlags();  // the saved part: flags 1..40
int ChapterEventFlagsSize();
int PermanentEventFlagsSize();
void SetPermanentFlag130();
bool IsPermanentFlag130Set();
// Flag 135, outside hard mode and while GameOptions bit 21 is clear.
bool IsPermanentFlag135SetInNormalMode();
// A permanent flag's bit in a saved 25-byte copy; false below 101.
bool IsPermanentFlagSetInBuffer(int flag, const uint8_t* buffer);
void StartFixedEventDirect();  // the fixed event script, without the event queue
bool IsRunningEventFlagged();  // a running event has marked itself busy
// True while no flag that unlocks a guide entry is set.
bool AllListedEventFlagsClear();

// The event counter, kept behind the suspend block.
constexpr uint32_t kEventCounterAddress = 0x03000568;
uint32_t GetEventCounter();
void SetEventCounter(uint32_t value);
