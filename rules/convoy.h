// The convoy (100 item values, the items kept at the front) and the party's
// gold.
#pragma once

#include <cstdint>

constexpr int kConvoySize = 100;

extern uint16_t gConvoy[kConvoySize];

int GetPartyGold();
