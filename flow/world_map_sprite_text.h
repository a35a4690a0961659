// The world map's sprite text box: world-map dialogue drawn on two sprite
// text lines, shown at the top or the bottom of the screen. Event command
// 0xC6 opens a text in it; 0xC7, 0xC8 and 0xC9 show it at the bottom, at the
// top, or hide it.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

constexpr int kWorldMapTextTop = 0;
constexpr int kWorldMapTextBottom = 1;

// The box's process's user area.
struct WorldMapTextSprites {
  uint8_t position;  // kWorldMapTextTop or kWorldMapTextBottom
  uint8_t shown;
};

extern const ProcCommand kWorldMapTextSpritesScript[];

// The box's process as a child of the parent: at the bottom, hidden, its
// tiles cleared.
void StartWorldMapTextSprites(Proc* parent);
// Both act on the running box only. Showing clears its tiles first.
void ShowWorldMapTextSprites(int position);
void HideWorldMapTextSprites();
// Opens the dialogue text in the box's two sprite text lines.
void OpenWorldMapSpriteText(int textId);
