// The pages a new game shows before its first chapter: seven full-screen
// text pages of the player's language, faded and cross-faded over music,
// the spinning crest behind the third. Start skips to a quick fade to black.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// One page of the ROM's page lists (12 bytes).
struct NewGameIntroPage {
  uint32_t tiles;      // ROM address of the compressed page tiles
  uint32_t tileBlock;  // ROM address of the compressed tile block (width - 1, height - 1, entries)
  int16_t holdFrames;  // 0 or less holds one frame
  uint16_t unused;
};
static_assert(sizeof(NewGameIntroPage) == 12);

constexpr uint32_t kNewGameIntroPageListsRom = 0x09130E58;   // a page-list address per language
constexpr uint32_t kNewGameIntroPageColorsRom = 0x091310CC;  // 16 colours, palette 3
constexpr int kNewGameIntroPages = 7;

extern const ProcCommand kNewGameIntroScript[];

void StartNewGameIntro(Proc* controller);  // as the controller's blocking child; null: in tree 3
