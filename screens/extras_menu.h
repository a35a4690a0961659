// The extras of the title's file menu: the list of extras (link arena,
// sound room, support viewer, post-game map, bonus items, extra map), the
// slot chooser of the extras that need a game, the bonus-song notice, and
// the child screens they start. It runs as a blocking child of the file
// menu and leaves what it decided in gExtrasMenuResult.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Extras, as bits; the list shows them in ascending order.
constexpr uint8_t kExtraLinkArena = 1;
constexpr uint8_t kExtraSoundRoom = 2;
constexpr uint8_t kExtraSupportViewer = 4;
constexpr uint8_t kExtraPostGameMap = 16;
constexpr uint8_t kExtraBonusItems = 32;
constexpr uint8_t kExtraMap = 64;

// A game slot's marks.
constexpr uint8_t kSlotMarkProgress = 1;
constexpr uint8_t kSlotMarkFlag138 = 2;  // permanent event flag 138 set in the slot
constexpr uint8_t kSlotMarkCleared = 4;

constexpr uint8_t kNoSlot = 255;

// The user area of the extras process.
struct ExtrasMenuState {
  uint8_t animCounter;
  uint8_t screenState;  // label of the state whose routine ran last
  uint8_t extrasBits;
  uint8_t extrasCount;
  uint8_t extrasCursor;
  uint8_t extrasChoice;
  uint8_t slot;    // 0..2
  uint8_t prompt;  // 0 closed, 1 the first word (yes), 2 the second (no)
  uint8_t slotMarks[3];
  uint8_t warningShown;
  uint8_t suspendSlot;  // 255: no valid suspend
  uint8_t viewSlide;
  uint16_t extrasListOffset;  // 0..440
};

// What the file menu does when the extras end.
enum ExtrasOutcome : uint8_t {
  kExtrasBack,     // back to the main list
  kExtrasEndMenu,  // the menu ends with entry 32 and `choice`: link arena or post-game map
};

struct ExtrasMenuResult {
  uint8_t outcome;
  uint8_t choice;
  uint8_t cursor;  // kept for the next visit
  uint8_t slot;
};
extern ExtrasMenuResult gExtrasMenuResult;

extern const ProcCommand kExtrasMenuScript[];
extern const ProcCommand kBonusSongNoticeScript[];
extern const ProcCommand kExtrasMessageBoxScript[];
extern const ProcCommand kExtraMapStarterScript[];

// The extras list as a blocking child of the file menu.
void StartExtrasMenu(Proc* menu);
ExtrasMenuState* FindExtrasMenu();  // null when the extras do not run

// The extras offered, and their number.
uint8_t BuildExtrasBits(int* count);
bool AnySlotHasClearedGame();
uint8_t ReadSlotMarks(int slot);   // 0 for an empty slot
uint8_t ReadSuspendOwnerSlot();    // 255 without a valid suspend, or with an owner byte past the slots
int NthEntryBit(int bits, int n);  // the n-th set bit from bit 1 upwards; 255 for none
// The slot the chooser starts on: `slot` when valid, else the next valid
// one upwards; 255 when none.
int NextValidSlot(int slot);
// The mark a slot needs for the extra, and the refusal's text and place.
struct ExtrasSlotRule {
  uint8_t extra;
  uint8_t mark;
  uint16_t refusalText;
  uint8_t x, y;
};
const ExtrasSlotRule* ExtrasSlotRuleFor(int extra);  // null for an extra without a slot

void StartBonusSongUnlockCheck(Proc* menu);  // the notice when the choice is bonus items
void StartBonusSongNotice(Proc* menu);
void StartSaveMenuMessageBox(int x, int y, int text, Proc* parent);
void StartExtraMap(Proc* menu);

// Pictures the extras screens read from the ROM: each one missing or too
// large is logged once and left out (false).
bool LoadExtrasRomTiles(uint32_t address, void* destination, uint32_t room, const char* what);
bool LoadExtrasRomColors(uint32_t address, int byteOffset, int bytes, const char* what);
bool LoadExtrasRomBlock(uint32_t address, uint16_t* map, int added, const char* what);
const uint8_t* ExtrasRomBlock(uint32_t address,
                              const char* what);  // a tile block checked whole; null: missing
bool LoadExtrasLanguageTiles(uint32_t table, void* destination, uint32_t room, const char* what);
