// The bonus items screen: the bonuses received into save memory, listed for
// the game loaded from a slot; an item bonus goes once per saved game to a
// lord or to the convoy, a gold bonus adds gold, and each claim is saved
// into the slot at once.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// One bonus record: status, kind, item, then a label of up to 17 bytes.
constexpr int kBonusRecordCount = 16;
constexpr int kBonusRecordSize = 20;
constexpr int kBonusLabelBytes = 17;
constexpr uint8_t kBonusStatusMask = 0x03;
constexpr uint8_t kBonusStatusEmpty = 0;
constexpr uint8_t kBonusStatusNew = 1;
constexpr uint8_t kBonusStatusSeen = 2;

enum BonusKind : uint8_t {
  kBonusKindItem = 0,
  kBonusKindGatedItem = 1,  // listed only in a game whose play state byte 0x2B has bit 0
  kBonusKindNoRecipient = 2,
  kBonusKindSongA = 3,
  kBonusKindSongB = 4,
};

constexpr int kBonusGoldItemSmall = 159;  // adds 3,000
constexpr int kBonusGoldItemLarge = 160;  // adds 5,000

constexpr int kBonusMaxRecipients = 3;  // the two lords and the convoy

struct BonusListEntry {
  uint8_t record;
  uint8_t claimable;
};

struct BonusRecipient {
  uint8_t unitId;  // 0: the convoy
  uint8_t usable;
};

// The user area of the screen.
struct BonusClaimState {
  uint8_t row;
  uint8_t recipient;
  uint8_t rowsInPicker;
  int8_t scrollStep;
  uint16_t scroll;
  uint32_t noticeTimer;
  Proc* pickerDrawProc;
};

extern BonusListEntry gBonusList[kBonusRecordCount];
extern uint32_t gBonusListLength;
extern BonusRecipient gBonusRecipients[kBonusMaxRecipients];
extern uint8_t gBonusRecipientCount;

extern const ProcCommand kBonusClaimScript[];

void StartBonusClaim(Proc* parent);  // a blocking child
// The list from the bonus block; new records are marked seen and written
// back. False (nothing listed) when nothing is listed or the block fails
// its check.
bool LoadBonusList();
const uint8_t* BonusRecordOf(int row);  // the record bytes as read; null past the list
// The record's label, at most 17 bytes, ended by a zero.
void CopyBonusLabel(const uint8_t* record, char out[kBonusLabelBytes + 1]);
void MarkBonusClaimed(int row);
void BuildRecipientList(BonusClaimState* screen);
// The bonus of the chosen row to the chosen recipient; false when the
// recipient is full and nothing changed.
bool GiveBonusToRecipient(BonusClaimState* screen);
// A recipient-free bonus of the chosen row: gold added, the record claimed.
void ClaimBonusWithoutRecipient(BonusClaimState* screen);
int BonusRowColor(int row);  // 4 new, 0 seen, 1 claimed
