// The preparations main menu ("AtMenu"): the hub of the preparations before a
// chapter, and of the link arena's team building. Its entries start Pick
// Units, the Items screen, the save-slot picker and the support viewer as
// blocking children; Start begins the chapter, B returns to the map.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Language-dependent sprite graphics (one compressed picture per text
// language): the pictures of the header's animated sprite, the preparation
// screens' shared legend sheet and the header's label sheet.
constexpr uint32_t kAtMenuAnimGfxTable = 0x08ADCC58;
constexpr uint32_t kPrepLanguageGfxTable = 0x08ADCC6C;
constexpr uint32_t kAtMenuLabelGfxTable = 0x08ADCC44;

// What an entry chose; dispatched once the menu has faded out.
enum AtMenuChoice : uint8_t {
  kAtMenuChoiceNone = 0,
  kAtMenuChoicePickUnits = 1,
  kAtMenuChoiceItems = 2,
  kAtMenuChoiceSave = 3,
  kAtMenuChoiceSupport = 4,
  kAtMenuChoiceChapterStatus = 5,  // no entry chooses it
};

// Entry ids, in the list's order.
enum AtMenuEntryId : uint8_t {
  kAtMenuEntryPickUnits = 0,
  kAtMenuEntryItems = 1,
  kAtMenuEntrySave = 2,
  kAtMenuEntryLeaveArena = 3,  // link arena only
  kAtMenuEntrySupport = 4,
  kAtMenuEntryMap = 7,
};

// Labels of the script.
enum AtMenuLabel : uint16_t {
  kAtMenuLabelInput = 1,
  kAtMenuLabelDispatch = 2,
  kAtMenuLabelLeave = 5,
  kAtMenuLabelEnd = 6,
  kAtMenuLabelBackFromSave = 7,
  kAtMenuLabelSaveFadeOut = 8,
  kAtMenuLabelBack = 9,
  kAtMenuLabelFadeOut = 10,
  kAtMenuLabelBegin = 11,
  kAtMenuLabelFeatures = 12,
  kAtMenuLabelFeatureInput = 13,
};

struct AtMenuState {
  uint8_t listLength;     // units listed when the cap was last applied
  uint8_t cap;            // most units deployed at once
  uint8_t deployedCount;  // deployed when the cap was last applied
  uint8_t highlightedId;  // the entry the cursor comes back to
  uint8_t convoyTab;      // the convoy screen's last tab
  uint8_t itemListTab;    // the party item list's last tab
  uint8_t choice;         // AtMenuChoice
  uint8_t headerEntryId;  // the entry whose description the header shows
  uint8_t beginFlag;      // leaving ends the preparations and starts the chapter
  uint8_t featureFlags;   // bit n: preparation feature n available
  uint8_t featureCursor;
  uint8_t featureHelpOpen;
  uint16_t pickUnitsScroll;  // Pick Units' scroll offset, in pixels
};

extern const ProcCommand kAtMenuScript[];

Proc* StartAtMenu();  // in tree 3
// The team terminal's variant: every player unit loses the items the arena
// forbids and the team list is cleared.
Proc* StartLinkArenaAtMenu();
Proc* FindAtMenu();
AtMenuState* AtMenuStateOf(Proc* menu);
// The link arena forbids these items; they leave every inventory, which closes up.
void StripLinkArenaForbiddenItems();

// Features 0 and 2 always; 1 outside hard mode on a chapter that offers it;
// 3 never.
bool IsPrepFeatureAvailable(int feature);
// Saving is allowed on the world map and outside chapters 36..55.
bool IsPrepSaveAllowed();
// The description the header shows for an entry, with the two overrides.
int AtMenuHeaderMessage(int entryId, bool linkArena);
// Fills the menu list with the entries of the mode.
void BuildAtMenuEntries(Proc* menu);

// A submenu as a blocking child; kind 2 runs the support viewer, the others
// end at once.
void StartPrepSubMenu(int kind, Proc* parent);

// The party item list's remembered tab while preparations run (0 without
// the menu).
int GetPrepMenuItemListTab();
void SetPrepMenuItemListTab(int tab);
// The convoy screen's remembered tab while preparations run (0 without the
// menu).
int GetPrepMenuConvoyTab();
void SetPrepMenuConvoyTab(int tab);
