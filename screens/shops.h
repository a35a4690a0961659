// The shops: the armory, the vendor and the secret shop share one screen, on
// which a shopkeeper talks in the dialogue box and a list window shows the
// stock or the customer's items beside the party's gold. Item lists are
// 16-bit item kinds ended by 0; a null list is the default stock.
#pragma once

#include <cstdint>

#include "data/shop_data.h"
#include "engine/text/messages.h"
#include "screens/kit/scroll_grid.h"
#include "screens/shop_helpers.h"

struct MapUnit;
struct Proc;
struct ProcCommand;

// The shop process's user area.
struct ShopProc {
  MapUnit* unit;                      // the customer; null: browse only
  uint16_t stock[kShopStockMax + 1];  // full items, then 0 entries; the last is always 0
  uint8_t stockCount;                 // entries before the first 0
  uint8_t unitItemCount;
  uint8_t cursor;    // row under the hand in the shown list
  uint8_t firstRow;  // first row shown in the window
  uint8_t savedBuyCursor;
  uint8_t savedBuyFirstRow;
  uint8_t shownList;  // ShopShownList
  uint8_t shopType;   // ShopType
  uint8_t helpOpen;   // 1 while the item help box is open
};

enum ShopShownList : uint8_t { kShopShowsStock, kShopShowsUnitItems };

// The list the window shows: a smooth-follow scrolling list whose first row
// moves at once while the view glides after it.
struct ShopListState {
  ScrollGridState grid;  // cursor, scroll position in pixels, first row
  int16_t count;
  int16_t rowsShown;                         // 5
  int16_t rowHeight;                         // 16 pixels
  int16_t scrollStep;                        // 4 pixels a frame
  int32_t displayOffset;                     // added to the scroll position for background 2's offset
  void (*rowCallback)(Proc* user, int row);  // draws a row as it comes into view
  Proc* user;                                // the shop
};

extern ShopListState gShopListState;
extern int16_t gShopListPrevCursor;  // the cursor before this frame's keys

// What the shopkeeper last said.
extern KeeperSpeech gShopSpeech;

extern const ProcCommand kShopScript[];

// Starts the shop as a blocking child of the parent, or in tree 3 without
// one; the stock is copied from the list (at most 20 kinds).
Proc* OpenShop(MapUnit* unit, const uint16_t* items, int shopType, Proc* parent);

void OpenArmoryShop(MapUnit* unit, const uint16_t* items);
void OpenVendorShop(MapUnit* unit, const uint16_t* items);
void OpenSecretShop(MapUnit* unit, const uint16_t* items);
Proc* OpenArmoryShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);
Proc* OpenVendorShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);
Proc* OpenSecretShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);
void OpenArmoryShopUnused(MapUnit* unit, const uint16_t* items);
void OpenShopNoParent(MapUnit* unit, Proc* parent);  // the default stock at the armory

// The buy/sell choice's highlight: the list window follows it.
void ShopShowBuyList();
void ShopShowSellList();

// Prices at their full width; the gold cap bounds what they do.
int ShopBuyPrice(const ShopProc* shop, int item);
bool IsItemSellable(int item);
