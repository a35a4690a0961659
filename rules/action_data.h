// The record of the action in progress.
#pragma once

#include <cstdint>

struct ActionData {
  uint16_t savedRandomState[2][3];  // the second state's first word names the item of code 0x80 0x22
  uint8_t rest[52];
};
static_assert(sizeof(ActionData) == 64);

extern ActionData gActionData;
