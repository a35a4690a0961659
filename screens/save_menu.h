// The title's save-file menu "savemenu": the three game slots as panels, the
// entries save memory allows (resume, continue, copy, erase, new game,
// extras), the file operations and the action handed to the game
// controller. The save-slot picker runs the same process with a shorter
// script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"
#include "screens/extras_menu.h"  // the extras' bits, slot marks, kNoSlot and NthEntryBit

struct SpriteAnimHandle;

// Entries of the main list: bit values, listed in ascending order.
enum TitleMenuEntry : uint16_t {
  kEntryResume = 1,
  kEntryContinue = 2,
  kEntryCopy = 4,
  kEntryErase = 8,
  kEntryNewGame = 16,
  kEntryExtras = 32,
  kEntrySave = 64,   // the slot picker's only entry
  kEntryLoad = 128,  // a picker variant nothing starts
  kEntryBack = 0x100,
};

// Labels of the "savemenu" scripts; a state number doubles as its label.
enum SaveMenuLabel : uint8_t {
  kSaveMenuLabelNewGame = 1,
  kSaveMenuLabelMainList = 2,
  kSaveMenuLabelSlideToSlots = 3,
  kSaveMenuLabelSlideBack = 4,
  kSaveMenuLabelSlotList = 5,
  kSaveMenuLabelSlotAction = 6,
  kSaveMenuLabelConfirmLater = 7,
  kSaveMenuLabelExtras = 8,  // labels 8 to 14: the extras (screens/extras_menu.h)
  kSaveMenuLabelExtrasBack = 9,
  kSaveMenuLabelExtrasList = 10,
  kSaveMenuLabelExtrasSlots = 11,
  kSaveMenuLabelExtrasSlide = 12,
  kSaveMenuLabelExtrasSlideBack = 13,
  kSaveMenuLabelExtrasDispatch = 14,
  kSaveMenuLabelEnd = 15,
  kSaveMenuLabelFadeOutFast = 17,
  kSaveMenuLabelFadeOutSlow = 18,
  kSaveMenuLabelSlowPickerFade = 20,
  kSaveMenuLabelHalt = 21,
};

constexpr uint16_t kResumeOffered = 256;
constexpr uint16_t kResumeDropped = 240;
constexpr uint8_t kSlotEmptyTitle = 255;
constexpr uint16_t kSlideWidth = 220;  // the slot view's slide

// The menu process's user area; its order is kept (screenState doubles as
// the label EnterSaveMenuState jumps to).
struct SaveMenuState {
  uint8_t animCounter;
  uint8_t newGameMode;  // 0..2; 3 cancelled
  uint8_t cursor;
  uint8_t slot;  // kNoSlot: none
  uint8_t copySource;
  uint8_t screenState;
  uint8_t viewSlide;
  uint8_t entryBits;
  uint8_t entryCount;
  uint8_t extrasBits;
  uint8_t extrasCount;
  uint8_t extrasCursor;
  uint8_t extrasChoice;
  uint8_t prompt;  // 0 closed, 1 first word, 2 second word
  uint8_t slotTitle[3];
  uint8_t slotMarks[3];
  uint8_t modeExtra;
  uint8_t warningShown;
  uint8_t suspendSlot;
  uint8_t infoPopup;
  uint16_t chosenEntry;
  uint16_t resumeState;
  uint16_t extrasListOffset;
  uint32_t slotClock[3];
  uint32_t suspendClock;
  Proc* drawProc;
  SpriteAnimHandle* resumeMarker;
};
static_assert(offsetof(SaveMenuState, screenState) == 5);
static_assert(offsetof(SaveMenuState, slotTitle) == 14);
static_assert(offsetof(SaveMenuState, chosenEntry) == 24);
static_assert(offsetof(SaveMenuState, slotClock) == 32);
static_assert(sizeof(SaveMenuState) <= kProcUserAreaSize);

// One record per game slot, read by the drawing: all zero for an empty slot.
struct SaveSlotPanelInfo {
  uint8_t flags;
  uint8_t route;
  uint32_t options;
  uint8_t afterOptions[4];
};
extern SaveSlotPanelInfo gSaveSlotPanelInfo[3];

// The leader of the slot last asked about.
struct SaveSlotLeaderInfo {
  uint8_t character;  // 0: none
  uint8_t level;      // 255: none
  uint8_t location;   // bit 7: none
};
extern SaveSlotLeaderInfo gSaveSlotLeaderInfo;

extern const ProcCommand kTitleSaveMenuScript[];
extern const ProcCommand kSaveSlotPickerScript[];

SaveMenuState* SaveMenuStateOf(Proc* menu);
Proc* FindTitleSaveMenu();  // the running "savemenu" of either script; null when none

void StartTitleSaveMenu(Proc* controller);  // blocking child; text speed 2
void StartSaveSlotPicker(Proc* parent);     // pick a slot and save; blocking child (null: in tree 3)
void EndSaveMenu(Proc* menu);               // hands the controller its action

// Entries and slots.
void BuildTitleMenuEntries(SaveMenuState* menu);
int FindSaveSlotWithState(int slot, bool valid, int direction);  // 255: none
bool MoveSlotCursor(SaveMenuState* menu, int direction);
void ConfirmSlotAction(Proc* menu);
void CreateNewGameInSlot(SaveMenuState* menu);
void ShowSlotPrompt(SaveMenuState* menu, bool show);
void ShowSuspendWarningIfNeeded(SaveMenuState* menu);
bool SlotInfoPopupStep(SaveMenuState* menu);
void ReadSaveSlotHeader(int slot, SaveMenuState* menu);
int ReadSaveSlotLeaderInfo(int slot);  // 0 for an empty slot, else 2
void ClearSaveSlotLeaderInfo();
int NthEntryPosition(int bits, int bit);
int EntryBitIndex(int bit);  // 255: none
int CountEntryBitsBelow(int bit, const SaveMenuState* menu);
bool IsChosenEntryOffered(const SaveMenuState* menu);
int SlotPromptWord(int entry);  // the prompt's first word for an entry

// Set-up steps of both scripts.
void ResetSaveMenuDisplay(Proc* menu);
void SaveMenuInit(Proc* menu);
void SetupSaveMenuEntries(Proc* menu);
void EnterSaveMenuState(Proc* menu);
void LoadSaveMenuEntryLabels();

// The slot list (label 5) and the slot action (label 6) of both scripts.
void ShowSlotHint(Proc* menu);
void SaveSlotListInput(Proc* menu);
void BeginSlotAction(Proc* menu);
void SaveSlotActionLoop(Proc* menu);

// The picker's own steps.
void InitSlotPickerForSave(Proc* menu);
void InitSlotPickerForLoad(Proc* menu);
void PrepareSaveSlotPicker(Proc* menu);
void UseSlowPickerFade(Proc* menu);
int FixSavedChapter(int chapter);  // the chapter a picker save records

// The leader-info help box.
const char* GetSaveSlotLocationName();  // null when none
int GetSaveSlotLeaderLevel();           // -1 when no leader is recorded
const char* GetSaveSlotLeaderName();    // null when none
