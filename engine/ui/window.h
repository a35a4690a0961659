// Windows: the window skins chosen by the window-colour option, framed
// windows painted into the background map buffers from four 4 x 4 frame
// templates, the highlight bar of a menu row, and the animated pointing hand
// that is the cursor of every menu.
#pragma once

#include <cstdint>

constexpr int kFrameStyleCount = 4;
constexpr int kFrameTemplateEntries = 16;

// The ROM palette of each window colour's frame (option order); the sides'
// colours on the battle map reuse them.
constexpr int kWindowColorCount = 4;
constexpr uint32_t kWindowColorPalettes[kWindowColorCount] = {0x087D9428, 0x087D9448, 0x087D9468, 0x087D9488};

// Background tile entries of the window skin (palette bank 1).
constexpr uint16_t kWindowFillEntry = 0x1009;
constexpr uint16_t kHighlightLeftEntry = 0x107A;
constexpr uint16_t kHighlightMiddleEntry = 0x107B;
constexpr uint16_t kHighlightRightEntry = 0x107C;

// The pointing hand's sprite layers.
constexpr int kPointingHandLayer = 2;
constexpr int kStaticPointingHandLayer = 3;

extern const uint16_t kFrameTemplates[kFrameStyleCount][kFrameTemplateEntries];

int WindowColorOption();  // the window-colour option

// Skin loaders; a negative bank means the loader's default bank.
void LoadWindowSkinPrimary();                              // primary tiles, palette A into bank 1
void LoadWindowSkinSecondary();                            // secondary tiles, palette B into bank 1
void LoadWindowSkinSecondaryAt(int vramOffset, int bank);  // secondary tiles at an offset
void LoadWindowSkinByIndex(int color);                     // queued copy; negative: the option's colour
int LoadWindowPaletteA(int bank);                          // default bank 1; returns 32
void LoadWindowPaletteB(int bank);                         // default bank 1
void LoadWindowPaletteC(int bank);                         // default bank 6
void LoadWindowTilesPrimary(void* destination);            // null: 0x06000000
void LoadWindowTilesSecondary(void* destination);          // null: 0x06000000
void LoadExtraWindowGraphics(void* destination, int bank, int bankCount);

// Painting into 32-wide map buffers.
void PaintMenuFrame(uint16_t* map, int x, int y, int width, int height, int tileBase, int style);
void PaintWindowFrame(int x, int y, int width, int height, int style);  // BG1, clearing BG0
void ClearMapRect(uint16_t* map, int x, int y, int width, int height);
// A rectangle of the skin's window body, with no frame: a plate that a text
// stands on in front of what lies behind the layer.
void PaintWindowBody(uint16_t* map, int x, int y, int width, int height, int tileBase);
void HighlightMenuRow(int layer, int tileBase, int x, int row, int width);    // on map row row + 1
void UnhighlightMenuRow(int layer, int tileBase, int x, int row, int width);  // plain fill again
void PaintTitleBar(int x, int row, int width);                                // BG1, base 0
void ClearWindowRow(int x, int row, int width);                               // BG1, base 0
void ClearTextLayers();                                                       // BG0 and BG1 emptied

// The pointing hand: a 16 x 16 sprite whose box a hand drawn at x starts
// kPointingHandReach pixels before x (more while it wobbles right).
constexpr int kPointingHandReach = 14;
// The moving hand's wobble takes it up to 4 pixels right, so that its box
// then ends kPointingHandTip pixels past x: words the hand points at stand
// from x + kPointingHandClearance, beside it at every phase.
constexpr int kPointingHandWobble = 4;
constexpr int kPointingHandTip = 16 - kPointingHandReach - 1 + kPointingHandWobble;
constexpr int kPointingHandClearance = kPointingHandTip + 1;
// Where a moving hand is drawn to point at a word starting at tile column
// `wordColumn`, and whether its box then stays clear of a word of
// `wordTiles` tiles before it, starting at tile column `beforeColumn`.
constexpr int HandXBeforeWord(int wordColumn) { return 8 * wordColumn - kPointingHandClearance; }
constexpr bool HandClearOfWordBefore(int handX, int beforeColumn, int wordTiles) {
  return handX - kPointingHandReach >= 8 * (beforeColumn + wordTiles);
}
// The still hand's box starts kStaticPointingHandReach pixels before x and
// ends 3 past it: its words stand from x + kStaticPointingHandClearance.
constexpr int kStaticPointingHandReach = 12;
constexpr int kStaticPointingHandClearance = 16 - kStaticPointingHandReach;
void DrawPointingHand(int x, int y);  // glides and wobbles; remembers where it was drawn
// The next moving hand drawn stands at its place at once, without a glide:
// for a move whose glide would take it across words.
void StopPointingHandGlide();
void DrawPointingHandAt(int x, int y, int objVramOffset);
void DrawWobblingHand(int x, int y);  // wobbles only; nothing remembered
// The same hand mirrored, pointing left at words that end by
// x - kPointingHandClearance: its box is the moving hand's turned about x,
// from x - kPointingHandTip (as it wobbles) to x + kPointingHandReach.
// It serves where nothing left of the words leaves the hand room on the
// screen. It glides like DrawPointingHand and shares its place.
void DrawLeftPointingHand(int x, int y);
void DrawStaticPointingHand(int x, int y);  // at (x - kStaticPointingHandReach, y), layer 3
void DrawStaticPointingHandAt(int x, int y, int objVramOffset);
int GetPointingHandX();
int GetPointingHandY();
uint32_t GetPointingHandFrame();  // the play frame it was last drawn in
