#include "data/save_menu_data.h"

#include <array>

const uint32_t kSaveMenuPromptWords[8] = {
    0,    // resume: no prompt
    293,  // continue
    294,  // copy (not shown)
    290,  // erase
    293,  // new game
    293,  // extras
    295,  // save
    0,    // load: no prompt
};
static_assert(std::size(kSaveMenuPromptWords) == 8);

const SaveMenuPaletteLoad kSaveMenuPalettes[4] = {
    {kSaveBackdropColorsRom, 256, 256},
    {kSaveFrameColorsRom, 224, 32},
    {0x08AFA174, 576, 256},
    {0x08B00340, 64, 32},
};
static_assert(std::size(kSaveMenuPalettes) == 4);

const ModeCursorSpot kModeCursorSpots[3] = {{0, 32}, {0, 64}, {0, 96}};
static_assert(std::size(kModeCursorSpots) == 3);

const uint16_t kNewGameModeTexts[3] = {299, 300, 301};
static_assert(std::size(kNewGameModeTexts) == 3);
