// The game's side of the help boxes: the callbacks of the status screen's
// help items, which read the unit the screen shows, and the layouts of the
// item and save-slot boxes with the lines drawn above their text. The
// layouts reach the engine's help box through gHelpBoxHooks, filled at start
// with the routines at the end.
#pragma once

#include <cstdint>

#include "engine/ui/help_box.h"

constexpr uint16_t kHelpItemSaveSlot = 0xFFFE;  // the item value of the save-slot layout

// Callbacks of the status screens' help items.
void HelpItemUnitItem(HelpBoxProc* box);
void HelpItemUnitStatus(HelpBoxProc* box);
void HelpItemPowerOrMagic(HelpBoxProc* box);
void HelpItemMagicVariant(HelpBoxProc* box);
void HelpItemCharacterText(HelpBoxProc* box);
void HelpItemClassText(HelpBoxProc* box);
void HelpItemSkipEmptySlot(Proc* browser);
void HelpItemSkipWithoutSupports(Proc* browser);

// For gHelpBoxHooks.
void HelpItemFromItemValue(HelpBoxProc* box);  // an item value or kHelpItemSaveSlot in the help item's textId
int HelpBoxItemKind(int item);                 // by the item's attributes
void DrawHelpBoxHeaders(int item, TextLine* lines);
void DrawHelpBoxValues(int item, TextLine* lines);
// From the character's help while the unit has no items, and onto the
// supports while it has no support level.
bool StatusHelpBlocksMoveRight(const HelpItem* from);
