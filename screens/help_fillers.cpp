/*
 * Supplies help boxes with text about the unit that StatusScreenUnit returns, and draws the header
 * and value lines above item and save-slot descriptions. The populate callbacks write box->textId,
 * and box->item too where an item is described. The layout routines branch on HelpBoxItemKind of
 * the value they are given, so headers and values always agree on the layout. The two skip
 * callbacks send the browser on from an entry that has nothing to show, using the direction it
 * arrived from where the path depends on it.
 */
#include "screens/help_fillers.h"

#include <array>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/supports.h"
#include "rules/unit_table.h"
#include "screens/save_menu.h"
#include "screens/status_screen.h"

namespace {

// Item attribute bits that choose the layout.
constexpr uint32_t kItemPlainHelp = 0x400;

// Message ids of the layouts and of the status screen's help.
constexpr uint16_t kTextRange = 0x4E2;
constexpr uint16_t kTextWeight = 0x4E4;
constexpr uint16_t kTextMight = 0x4E5;
constexpr uint16_t kTextHit = 0x4D6;
constexpr uint16_t kTextCritical = 0x4E3;
constexpr uint16_t kTextStaffRank = 0x4EB;
constexpr uint16_t kTextSaveLocation = 0x129;
constexpr uint16_t kTextSaveLevel = 0x12A;
constexpr uint16_t kTextNoLocation = 0x51A;
constexpr uint16_t kTextNoLeader = 0x517;
constexpr uint16_t kTextNoCharacterHelp = 0x6A0;
constexpr uint16_t kTextPower = 0x528;
constexpr uint16_t kTextMagic = 0x529;
constexpr uint8_t kHeaderColor = 8;
constexpr uint8_t kFillerValueColor = 7;

// Indexed by UnitStatusKind, 0 to 8. Entries 3 and 4 are 0x538 and 0x537, so an id cannot be
// computed from the status number.
constexpr uint16_t kStatusTexts[] = {0x534, 0x535, 0x536, 0x538, 0x537, 0x53A, 0x53B, 0x53C, 0x53D};
// Two runs of four: the first for units that do not use magic, the second for those that do.
constexpr uint16_t kMagicVariantTexts[] = {0x543, 0x544, 0x545, 0x546, 0x547, 0x548, 0x549, 0x54A};

void DrawMessageAt(TextLine* lines, int line, int x, int color, int textId) {
  DrawTextAt(&lines[line], x, color, GetMessageText(textId));
}

HelpBrowserState* BrowserOf(Proc* browser) { return ProcUserArea<HelpBrowserState>(browser); }

// Slot 0 stands for the whole inventory, and having no unit counts as having no items.
bool ShownUnitHasNoItems() {
  const MapUnit* unit = StatusScreenUnit();
  return !unit || UnitItemAt(unit, 0) == 0;
}

}  // namespace

// The help item's textId holds a slot number here, not a message id.
void HelpItemUnitItem(HelpBoxProc* box) {
  box->item = UnitItemAt(StatusScreenUnit(), box->helpItem->textId);
  box->textId = ItemSheetOf(box->item)->descriptionTextId;
}

void HelpItemUnitStatus(HelpBoxProc* box) {
  const int status = UnitStatusKind(StatusScreenUnit());
  // Kinds 0 to 8 come from the table, and 11 and 13 share one text. Other kinds, such as 9, 10 and
  // 12, leave box->textId as it was.
  if (status < static_cast<int>(std::size(kStatusTexts))) {
    box->textId = kStatusTexts[status];
  } else if (status == 11 || status == 13) {
    box->textId = 0x539;
  }
}

void HelpItemPowerOrMagic(HelpBoxProc* box) {
  box->textId = UnitUsesMagic(StatusScreenUnit()) ? kTextMagic : kTextPower;
}

void HelpItemMagicVariant(HelpBoxProc* box) {
  // The help item's textId is a position within a run of four. Position 2 gives index 2 (0x545)
  // without magic and index 6 (0x549) with it; the modulo keeps the index inside the table.
  const int index = box->helpItem->textId + (UnitUsesMagic(StatusScreenUnit()) ? 4 : 0);
  box->textId = kMagicVariantTexts[index % std::size(kMagicVariantTexts)];
}

void HelpItemCharacterText(HelpBoxProc* box) {
  const int text = UnitCharacterDescriptionId(StatusScreenUnit());
  box->textId = static_cast<uint16_t>(text ? text : kTextNoCharacterHelp);
}

void HelpItemClassText(HelpBoxProc* box) {
  box->textId = static_cast<uint16_t>(UnitClassDescriptionId(StatusScreenUnit()));
}

// With slot 0 empty the browser first leaves to the left, and s->current is then read afresh
// because the move may have changed it. After that a call makes at most one step up or down, so
// passing several empty slots depends on this callback running again for the next entry.
void HelpItemSkipEmptySlot(Proc* browser) {
  const MapUnit* unit = StatusScreenUnit();
  HelpBrowserState* s = BrowserOf(browser);
  if (UnitItemAt(unit, 0) == 0) HelpBrowserMoveLeft(browser);
  // Only an item slot names a slot; the left neighbour has answered for itself.
  if (s->current->redirect != HelpItemSkipEmptySlot) return;
  if (UnitItemAt(unit, s->current->textId) != 0) return;
  // Down moves on down; up, and a row reached sideways, go up to the last item.
  if (s->arrival == kHelpArrivedDown) {
    HelpBrowserMoveDown(browser);
  } else {
    HelpBrowserMoveUp(browser);
  }
}

void HelpItemSkipWithoutSupports(Proc* browser) {
  if (GetTotalSupportLevels(StatusScreenUnit()) != 0) return;
  // On in the arrival direction; the entry has nothing to its right, so a
  // move right goes back left.
  switch (BrowserOf(browser)->arrival) {
    case kHelpArrivedDown: HelpBrowserMoveDown(browser); break;
    case kHelpArrivedLeft:
    case kHelpArrivedRight: HelpBrowserMoveLeft(browser); break;
    default: HelpBrowserMoveUp(browser); break;
  }
}

void HelpItemFromItemValue(HelpBoxProc* box) {
  box->item = box->helpItem->textId;
  // The save-slot value is no item, so it must be caught before the sheet lookup; it gets text id
  // 0.
  box->textId = box->item == kHelpItemSaveSlot ? 0 : ItemSheetOf(box->item)->descriptionTextId;
}

int HelpBoxItemKind(int item) {
  if (item == kHelpItemSaveSlot) return kHelpKindSaveSlot;
  const uint32_t attributes = ItemSheetOf(item)->attributes;
  // Tested before the weapon and staff bits, so an item carrying both this bit and kItemWeapon
  // still gets the plain box without header lines.
  if (attributes & kItemPlainHelp) return kHelpKindPlain;
  if (attributes & kItemWeapon) return kHelpKindWeapon;
  if (attributes & kItemStaff) return kHelpKindStaff;
  return kHelpKindPlain;
}

// The x positions pair with those in DrawHelpBoxValues: in the weapon box, range has its header at
// 47 and its value at 67, weight at 97 and 129. Move both together.
void DrawHelpBoxHeaders(int item, TextLine* lines) {
  switch (HelpBoxItemKind(item)) {
    case kHelpKindWeapon:
      DrawMessageAt(lines, 0, 0, kHeaderColor, WeaponTypeNameText(ItemSheetOf(item)->weaponType));
      DrawMessageAt(lines, 0, 47, kHeaderColor, kTextRange);
      DrawMessageAt(lines, 0, 97, kHeaderColor, kTextWeight);
      DrawMessageAt(lines, 1, 0, kHeaderColor, kTextMight);
      DrawMessageAt(lines, 1, 47, kHeaderColor, kTextHit);
      DrawMessageAt(lines, 1, 97, kHeaderColor, kTextCritical);
      break;
    // The staff box is finished here, values included, since DrawHelpBoxValues has no case for it.
    case kHelpKindStaff:
      DrawMessageAt(lines, 0, 0, kHeaderColor, kTextStaffRank);
      DrawMessageAt(lines, 0, 30, kFillerValueColor, ItemRankText(item));
      DrawMessageAt(lines, 0, 48, kHeaderColor, kTextRange);
      DrawMessageAt(lines, 0, 70, kFillerValueColor, ItemRangeText(item));
      break;
    case kHelpKindSaveSlot:
      DrawMessageAt(lines, 0, 0, kHeaderColor, kTextSaveLocation);
      DrawMessageAt(lines, 0, 90, kHeaderColor, kTextSaveLevel);
      break;
    default: break;
  }
}

void DrawHelpBoxValues(int item, TextLine* lines) {
  switch (HelpBoxItemKind(item)) {
    case kHelpKindWeapon: {
      // Rank and range are message ids drawn as text; the other four values are plain numbers.
      DrawMessageAt(lines, 0, 32, kFillerValueColor, ItemRankText(item));
      DrawMessageAt(lines, 0, 67, kFillerValueColor, ItemRangeText(item));
      const ItemSheet* sheet = ItemSheetOf(item);
      DrawNumberAt(&lines[0], 129, kFillerValueColor, sheet->weight);
      DrawNumberAt(&lines[1], 32, kFillerValueColor, sheet->might);
      DrawNumberAt(&lines[1], 81, kFillerValueColor, sheet->hit);
      DrawNumberAt(&lines[1], 129, kFillerValueColor, sheet->critical);
      break;
    }
    case kHelpKindSaveSlot: {
      const char* location = GetSaveSlotLocationName();
      DrawTextAt(&lines[0], 26, kFillerValueColor, location ? location : GetMessageText(kTextNoLocation));
      const int level = GetSaveSlotLeaderLevel();
      // A negative level means there is no leader to show. The message starts 8 pixels further
      // left than the number would.
      if (level < 0) {
        DrawMessageAt(lines, 0, 108, kFillerValueColor, kTextNoLeader);
      } else {
        DrawNumberAt(&lines[0], 116, kFillerValueColor, level);
      }
      break;
    }
    default: break;
  }
}

// Asked with the entry being left, which is recognised by its populate callback rather than by
// position. The support test matches the one in HelpItemSkipWithoutSupports, so keep the two
// alike.
bool StatusHelpBlocksMoveRight(const HelpItem* from) {
  if (from->populate == HelpItemCharacterText && ShownUnitHasNoItems()) return true;
  // Onto the supports of a unit without any: the browser stays where it is.
  return from->right != nullptr && from->right->redirect == HelpItemSkipWithoutSupports &&
         GetTotalSupportLevels(StatusScreenUnit()) == 0;
}
