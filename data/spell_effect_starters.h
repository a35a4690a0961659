// The effect starter table: one row per effect index 0..71.
#pragma once

#include <cstdint>

#include "battleanim/effects/spell_effects.h"

// Where the family's procs run: main procs and layers in tree 3; palette
// layers carry tag 10.
constexpr uint8_t kSpellEffectTree = 3;
constexpr uint8_t kSpellPaletteLayerTag = 10;

struct EffectStarterRow {
  EffectStarter starter;    // null: no starter (entry 50)
  const char* starterName;  // "BeginFireEffect"
};

extern const EffectStarterRow kEffectStarterTable[kEffectStarterCount];
