#include "screens/shops.h"

// NOT BUILT YET: the shop screens; no shop opens.
void OpenArmoryShop(MapUnit*, const uint16_t*) {}
void OpenVendorShop(MapUnit*, const uint16_t*) {}
void OpenSecretShop(MapUnit*, const uint16_t*) {}
