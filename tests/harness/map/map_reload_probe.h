// Sees whether a screen gave the battle map back through ReloadMapGraphics:
// the reload reserves the weather's head of the sprite table, which these
// screens leave alone. Under the glow weather that head is 16 entries.
#pragma once

#include "engine/core/play_state.h"
#include "engine/display/sprite_buffer.h"
#include "rules/chapter_data.h"

class MapReloadProbe {
 public:
  static constexpr int kGlowWeather = 5;
  static constexpr int kGlowHead = 16;

  // The reload reads the chapter's record; the built-in one of chapter 0
  // (all zero) serves.
  void Arm() {
    gChapterAvailable[gPlayState.chapter] = 1;
    gPlayState.weather = kGlowWeather;
    SplitSpriteBuffer(0);
  }
  bool Reloaded() const { return GetSpriteHeadCount() == kGlowHead; }
};
