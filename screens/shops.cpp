#include "screens/shops.h"

// NOT BUILT YET: the shop screens; no shop opens.
void OpenArmoryShop(MapUnit*, const uint16_t*) {}
void OpenVendorShop(MapUnit*, const uint16_t*) {}
void OpenSecretShop(MapUnit*, const uint16_t*) {}

// NOT BUILT YET: the shop screen's pages; there is no shop screen to switch.
void ShowShopFirstPage() {}
void ShowShopSecondPage() {}
