// The convoy (100 item values, the items kept at the front) and the party's
// gold.
#pragma once

#include <cstdint>

struct MapUnit;

constexpr int kConvoySize = 100;
constexpr int kMaxPartyGold = 999999;

extern uint16_t gConvoy[kConvoySize];

uint16_t* GetConvoyItems();
void ClearConvoy();
int AddToConvoy(uint16_t item);  // the entry used, -1 when full (the item is kept as the overflow item)
int CountConvoyItems();
int FindInConvoy(uint16_t item);  // the first entry of the same kind, -1 when none
bool CanAccessConvoy();
MapUnit* FindLordUnit();  // the first player unit with ability 0x200

int GetPartyGold();  // 0 while the chapter is 5
void SetPartyGold(int value);
void AddPartyGold(int amount);
