// The shop screens a location opens for a unit: the armory, the vendor and
// the secret shop, each with its item list (16-bit item kinds ended by 0).
#pragma once

#include <cstdint>

struct MapUnit;

void OpenArmoryShop(MapUnit* unit, const uint16_t* items);
void OpenVendorShop(MapUnit* unit, const uint16_t* items);
void OpenSecretShop(MapUnit* unit, const uint16_t* items);

struct Proc;
// The same as blocking children of the parent; each returns the shop.
Proc* OpenArmoryShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);
Proc* OpenVendorShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);
Proc* OpenSecretShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent);

// The shop screen's pages, shown as the dialogue's shop choice highlights
// its first or second option.
void ShowShopFirstPage();
void ShowShopSecondPage();
