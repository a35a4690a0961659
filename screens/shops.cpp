#include "screens/shops.h"

#include "port/core/not_built.h"
#include "rules/unit_table.h"

namespace {

// What a blocking shop stand-in records: the unit's character (0 without a
// unit), the list's first item and its length.
Proc* RecordBlockingShop(const char* routine, const MapUnit* unit, const uint16_t* items) {
  int32_t length = 0;
  while (items != nullptr && items[length] != 0) ++length;
  NotBuilt("shops", routine,
           {unit != nullptr ? UnitCharacterNumber(unit) : 0, items != nullptr ? items[0] : 0, length});
  return nullptr;
}

}  // namespace

// NOT BUILT YET: the armory; it does not open.
void OpenArmoryShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenArmoryShop"); }
// NOT BUILT YET: the vendor; it does not open.
void OpenVendorShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenVendorShop"); }
// NOT BUILT YET: the secret shop; it does not open.
void OpenSecretShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenSecretShop"); }

// NOT BUILT YET: the armory as a blocking child; it records its unit and list
// and ends at once.
Proc* OpenArmoryShopBlocking(MapUnit* unit, const uint16_t* items, Proc*) {
  return RecordBlockingShop("OpenArmoryShopBlocking", unit, items);
}
// NOT BUILT YET: the vendor as a blocking child, likewise.
Proc* OpenVendorShopBlocking(MapUnit* unit, const uint16_t* items, Proc*) {
  return RecordBlockingShop("OpenVendorShopBlocking", unit, items);
}
// NOT BUILT YET: the secret shop as a blocking child, likewise.
Proc* OpenSecretShopBlocking(MapUnit* unit, const uint16_t* items, Proc*) {
  return RecordBlockingShop("OpenSecretShopBlocking", unit, items);
}

// NOT BUILT YET: the shop screen's pages; there is no shop screen to switch.
void ShowShopFirstPage() { NotBuilt("shops", "ShowShopFirstPage"); }
// NOT BUILT YET: the shop screen's pages; there is no shop screen to switch.
void ShowShopSecondPage() { NotBuilt("shops", "ShowShopSecondPage"); }
