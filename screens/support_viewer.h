// The support viewer: the characters who have support partners, three to a
// row, and for one of them a page of its partners with the pair's levels.
// Game mode (from the preparations) shows the running game's units and
// their current levels; save mode (from the file menu's extras) shows what
// the save header records as seen and viewed, and replays any viewed
// conversation.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kSupportViewerSaveMode = 0;
constexpr int kSupportViewerGameMode = 1;
constexpr int kSupportListCapacity = 255;
constexpr int kSupportPartnerSlots = 7;
constexpr int kSupportListColumns = 3;
constexpr int kSupportListVisibleRows = 6;

// One listed character.
struct SupportListEntry {
  uint8_t character;
  uint8_t klass;  // shown as the map sprite
  uint8_t levels[kSupportPartnerSlots];
  uint8_t partnerClasses[kSupportPartnerSlots];
  uint8_t partnerSeen[kSupportPartnerSlots];  // save mode
};
static_assert(sizeof(SupportListEntry) == 23);

extern SupportListEntry gSupportList[kSupportListCapacity];
extern int gSupportListCount;

// The user area of the list process.
struct SupportListState {
  uint8_t mode;
  int16_t cursor;
  int16_t scroll;  // pixels; a multiple of 16 at rest
  int8_t scrollDir;
  uint8_t scrollSpeed;
  uint8_t helpOpen;
  int16_t returnIndex;  // -1 none; set by the pair view as it ends
};
static_assert(sizeof(SupportListState) <= kProcUserAreaSize);

// The user area of the pair-view process.
struct SupportPairState {
  Proc* list;
  uint8_t mode;
  uint8_t index;  // into the list
  uint8_t partnerCount;
  uint8_t available[kSupportPartnerSlots];  // save: 1 seen; game: 1 present, 2 dead, 0 none
  uint8_t levels[kSupportPartnerSlots];
  uint8_t classes[kSupportPartnerSlots];
  uint8_t cursor;  // bits 0-1 level column, bits 2-4 partner row
  uint8_t viewableSum;
  uint8_t remaining;
  uint16_t song;  // of the conversation being played, 0 none
  int16_t slide;  // pixels
  uint8_t frame;
};
static_assert(sizeof(SupportPairState) <= kProcUserAreaSize);

constexpr int kSupportListInputLabel = 1;
constexpr int kSupportPairInputLabel = 1;

extern const ProcCommand kSupportListScript[];
extern const ProcCommand kSupportPairScript[];
extern const ProcCommand kSupportTitleScript[];

void StartSupportViewerFromPrep(Proc* parent);  // game mode; a blocking child
void StartSupportViewerFromSave(Proc* parent);  // save mode; a blocking child
void BuildSupportList(Proc* list);
void BuildSupportListOfMode(int mode);
void StartSupportPairView(Proc* list);

// 0 nothing, 1 some, 2 all of the entry's levels; and its name's colour.
int SupportRowState(int index, int mode);
int SupportRowColor(int index, int mode);

// The list cursor after this frame's direction keys.
int StepSupportListCursor(int index, int count, uint16_t keys);
// The cursor restored from the return index, scrolled so its row shows.
void RestoreSupportListCursor(SupportListState* list, int count);

int NextSupportListIndex(int index);  // wraps to 0
int PreviousSupportListIndex(int index);

// Every pair of the conversation table viewed at its highest level, and
// both of its characters seen, in the saved header.
void MarkAllSupportsViewed();

// The pair view's partners, levels, sums and first selectable cursor.
void BuildSupportPartnerList(SupportPairState* pair);
// Save mode's cursor keys; true when the cursor moved.
bool MoveSupportPairCursor(SupportPairState* pair, uint16_t keys);
