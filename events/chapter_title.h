// The chapter title card: the picture of a chapter's name (one per title id
// and language), its palette and the plate it stands on, the tile maps that
// show them, and which title a save or the running game shows. The intro,
// the save screens, the chapter status screen, the link arena and the
// phase-start camera share these.
#pragma once

#include <cstdint>

struct PlayState;

constexpr int kTitleIdCount = 265;      // ids from here up show the empty title
constexpr int kTitleIdNone = 84;        // no data
constexpr int kTitleIdEnding = 85;      // the game-ending state
constexpr int kTitleIdPostGame = 87;    // the post-game state
constexpr int kTitleIdFirstPlace = 70;  // 70..78: the world map's places

constexpr int kTitleImageTiles = 64;   // tiles a title map shows
constexpr int kTitlePlateTiles = 128;  // tiles a plate map shows

// Palette source flags (tested in this order).
constexpr int kTitlePaletteFixed = 0x80;
constexpr int kTitlePaletteAlt = 0x08;
constexpr int kTitlePaletteFixedToo = 0x10;
constexpr int kTitlePaletteSecondSet = 0x04;  // with bits 5-6 choosing one of four
constexpr int kTitlePaletteEarlier = 0x01;    // 384 bytes back
constexpr int kTitlePaletteNext = 0x02;       // the next 16 colours

// The tiles the last title image and the last plate were loaded at
// (0..1023); the map builders use them.
extern uint16_t gChapterTitleBaseTile;
extern uint16_t gChapterTitlePlateBaseTile;

// 16 colours into palette bank `bank` (0..31) from the ROM source `flags`
// chooses.
void LoadChapterTitlePalette(int flags, int bank);
// The title's image into video RAM at `tile` (32 bytes a tile); ids outside
// 0..264, compared unsigned, show the empty title.
void LoadChapterTitleImage(int tile, int titleId);
void LoadChapterTitlePlate(int tile);
// Consecutive map entries of the last loaded image or plate in `bank`.
void BuildChapterTitleTilemap(uint16_t* map, int bank);
void BuildTitlePlateTilemap(uint16_t* map, int bank);

// The title a save shows: the post-game and ending states have their own.
int ChapterTitleIdForSave(const PlayState* state);
// The title a save or the running game shows: a chapter at one of the
// world map's places shows the place, except the story's current
// destination outside the post-game.
int GetSaveChapterTitleId(const PlayState* state);
