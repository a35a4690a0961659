// The team name entry: an on-screen keyboard of 81 keys read from the ROM,
// two pages of labels with up to three variants each, on which the player
// names a link arena team before it is stored.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kTeamNameBytes = 15;
constexpr int kNameEntryEndKey = 5;      // the key that stores the team
constexpr int kNameEntryFirstKey = 6;    // where the cursor starts
constexpr int kNameEntryLinkLimit = 9;   // characters in link arena mode
constexpr int kNameEntryOtherLimit = 5;  // characters otherwise

// Key types of the ROM records.
constexpr uint8_t kNameKeyCharacter = 0;
constexpr uint8_t kNameKeyPage0 = 1;
constexpr uint8_t kNameKeyPage1 = 2;
constexpr uint8_t kNameKeyNothing = 3;
constexpr uint8_t kNameKeyDelete = 4;
constexpr uint8_t kNameKeyEnd = 5;

// Script labels.
constexpr uint16_t kNameEntryLabelInput = 0;
constexpr uint16_t kNameEntryLabelPageSwitch = 1;
constexpr uint16_t kNameEntryLabelEnd = 2;
constexpr uint16_t kNameEntryLabelQuitDialog = 3;

// The user area of the name entry's proc. Its first two bytes are the word
// the starters write (0x700: no preset name, preset length 7).
struct TeamNameEntryState {
  uint8_t presetName;    // 1: the name starts from the temporary string buffer
  uint8_t presetLength;  // the preset name's limit
  uint8_t page;          // 0 or 1
  uint8_t labelSet;      // which of the two sets of label lines is shown
  uint16_t cursorKey;
  uint16_t previousKey;  // the cursor key at the start of the frame
  uint8_t position;      // where the next character goes
  uint8_t variant;       // 0..2, last chosen with R
  uint8_t fadeCounter;
  uint8_t quitCursor;  // 0 yes, 1 no
  uint8_t limit;       // characters the name may hold
  char name[kTeamNameBytes];
  uint16_t keyCodes[kTeamNameBytes];  // page << 14 | key per entered character; 0 none
  Proc* cursor;                       // the cursor sprite
  int16_t quitHandX[2];               // the quit dialog's hand at each answer
};

extern const ProcCommand kTeamNameEntryScript[];

// Starts the name entry as a blocking child of the parent (null: in tree 3),
// without a preset name.
Proc* StartTeamNameEntry(Proc* parent);
// The key codes of a character: which key and page it came from.
inline uint16_t NameKeyCode(int page, int key) { return static_cast<uint16_t>(page << 14 | key); }
// The blend of the page switch for the coming line: labels below line 40 fade.
void NameEntryPageSwitchHook();
// The blend level (0..15) the page switch's hook reads.
void SetNameEntryBlendLevel(int level);
