#include "tests/harness/expected_screen_elements.h"

#include "events/text/face_slots.h"
#include "link/link_lobby.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "screens/bonus_items.h"
#include "screens/chapter_status.h"
#include "screens/class_change.h"
#include "screens/convoy.h"
#include "screens/party_item_list.h"
#include "screens/pick_units.h"
#include "screens/prep_item_use.h"
#include "screens/prep_items.h"
#include "screens/prep_trade.h"
#include "screens/sell_screen.h"
#include "screens/shops.h"
#include "screens/status_screen.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/text_fields.h"

namespace {

constexpr int kFaceSheetTiles = 128;
// The portraits the screens draw into a layer, by their first tile: the
// status pages' and the support viewer's pair view's whole sheets, the sell
// screen's title's small 4 x 4 portrait.
constexpr int kStatusPortraitTile = 0x4E0;
constexpr int kSupportPairPortraitTile = 0x200;
constexpr int kSellTitlePortraitTile = 0x200;
constexpr int kSmallPortraitTiles = 16;

int FaceSlotOf(int tile, int bank) {
  for (int slot = 0; slot < kFaceSlotCount; ++slot) {
    const int first = static_cast<int>(gFaceSlotLayout[slot].vramOffset / 32);
    if (tile >= first && tile < first + kFaceSheetTiles && bank == gFaceSlotLayout[slot].palette) return slot;
  }
  return -1;
}

// The map sprites' idle frames, and the bands of the moving units' slots
// in use (a unit's figure on its status page walks in one): eight tiles
// across, four tile rows of 32 down.
bool InFigureSheet(int tile) {
  if (tile >= kMapSpriteVramTile && tile < kMapSpriteVramTile + kMapSpriteFrameBytes / 32) return true;
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    const int into = tile - slot.tileBase;
    if (slot.inUse && into >= 0 && into < 4 * 32 && into % 32 < 8) return true;
  }
  return false;
}

using K = ScreenElementKind;

}  // namespace

const ExpectedScreenElements& ExpectedScreenElementsTable() {
  static const ExpectedScreenElements kTable{
      {
          // The Items screen: the unit under the cursor, or the chosen one,
          // in face slot 0 (the grid, the command panel); the grid's map
          // sprites. (The partner's portrait in face slot 1 shows only in
          // the partner choice, which not every check reaches; the item
          // panel's icons only for a unit that holds items, and a check may
          // see only one whose items went to the convoy.)
          {"the Items screen", kPrepItemsScript, K::kSlotFace, 0, "the unit's portrait in face slot 0"},
          {"the Items screen", kPrepItemsScript, K::kFigure, 0, "the units' map sprites"},
          // The party's item list: its unit's portrait in face slot 0.
          {"the party item list", kPartyItemListScript, K::kSlotFace, 0,
           "the unit's portrait in face slot 0"},
          {"the party item list", kPartyItemListScript, K::kIcon, 0, "the item icons"},
          // The trade: both units' portraits.
          {"the trade", kPrepTradeScript, K::kSlotFace, 0, "the left unit's portrait in face slot 0"},
          {"the trade", kPrepTradeScript, K::kSlotFace, 1, "the right unit's portrait in face slot 1"},
          {"the trade", kPrepTradeScript, K::kIcon, 0, "the item icons"},
          // Item use: the unit's portrait and its class's map sprite.
          {"the item use screen", kPrepItemUseScript, K::kSlotFace, 0, "the unit's portrait in face slot 0"},
          {"the item use screen", kPrepItemUseScript, K::kFigure, 0, "the class's map sprite"},
          {"the item use screen", kPrepItemUseScript, K::kIcon, 0, "the item icons"},
          // The sell screen: the unit's portrait in face slot 0 and the
          // title's portrait drawn into the background.
          {"the sell screen", kSellScreenScript, K::kSlotFace, 0, "the unit's portrait in face slot 0"},
          {"the sell screen", kSellScreenScript, K::kLayerFace, 0, "the title's portrait on the background",
           kSellTitlePortraitTile, kSmallPortraitTiles},
          {"the sell screen", kSellScreenScript, K::kIcon, 0, "the item icons"},
          // Pick Units: the highlighted unit's portrait, the list's map
          // sprites, the items panel's icons.
          {"Pick Units", kPickUnitsScript, K::kSlotFace, 0, "the highlighted unit's portrait in face slot 0"},
          {"Pick Units", kPickUnitsScript, K::kFigure, 0, "the units' map sprites"},
          {"Pick Units", kPickUnitsScript, K::kIcon, 0, "the item icons"},
          // The shops: the shopkeeper's portrait, the items' icons.
          {"the shop", kShopScript, K::kFace, 0, "the shopkeeper's portrait"},
          {"the shop", kShopScript, K::kIcon, 0, "the item icons"},
          // The unit status: the portrait on the background, the unit's map
          // sprite (the pages' icons depend on the unit and the page).
          {"the unit status", kStatusScreenScript, K::kLayerFace, 0, "the unit's portrait on the background",
           kStatusPortraitTile, kFaceSheetTiles},
          {"the unit status", kStatusScreenScript, K::kFigure, 0, "the unit's map sprite"},
          // The chapter status: the leader's and the boss's map sprites.
          {"the chapter status", kChapterStatusScript, K::kFigure, 0,
           "the leader's and the boss's map sprites"},
          {"the chapter status", kChapterStatusPrepScript, K::kFigure, 0,
           "the leader's and the boss's map sprites"},
          // The support viewer: the list's class map sprites; the pair
          // view's portrait on the background (its partners' affinity
          // icons show only for partners met).
          {"the support viewer's list", kSupportListScript, K::kFigure, 0, "the characters' map sprites"},
          {"the support viewer's pair view", kSupportPairScript, K::kLayerFace, 0,
           "the character's portrait on the background", kSupportPairPortraitTile, kFaceSheetTiles},
          // The class change's talk: the unit's portrait in face slot 0.
          {"the class change", kClassChangeEventScript, K::kSlotFace, 0,
           "the unit's portrait in face slot 0"},
          // The link arena's lobby: its portrait in face slot 3.
          {"the link arena's lobby", kArenaLobbyScript, K::kSlotFace, 3,
           "the lobby's portrait in face slot 3"},
          // The unit list: the units' map sprites and the icons of its pages.
          {"the unit list", kUnitListMapScript, K::kFigure, 0, "the units' map sprites"},
          {"the unit list", kUnitListPrepScript, K::kFigure, 0, "the units' map sprites"},
          {"the unit list", kUnitListWorldMapScript, K::kFigure, 0, "the units' map sprites"},
          // The convoy: the items' icons.
          {"the convoy", kConvoyPrepScript, K::kIcon, 0, "the item icons"},
          {"the convoy", kConvoyMapScript, K::kIcon, 0, "the item icons"},
          // Bonus items: the items' icons.
          {"bonus items", kBonusClaimScript, K::kIcon, 0, "the item icons"},
      },
      FaceSlotOf,
      InFigureSheet,
      &TextFieldsTable()};
  return kTable;
}
