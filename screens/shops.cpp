#include "screens/shops.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the armory; it does not open.
void OpenArmoryShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenArmoryShop"); }
// NOT BUILT YET: the vendor; it does not open.
void OpenVendorShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenVendorShop"); }
// NOT BUILT YET: the secret shop; it does not open.
void OpenSecretShop(MapUnit*, const uint16_t*) { NotBuilt("shops", "OpenSecretShop"); }

// NOT BUILT YET: the shop screen's pages; there is no shop screen to switch.
void ShowShopFirstPage() { NotBuilt("shops", "ShowShopFirstPage"); }
// NOT BUILT YET: the shop screen's pages; there is no shop screen to switch.
void ShowShopSecondPage() { NotBuilt("shops", "ShowShopSecondPage"); }
