// The preparations' small menu list (entries with select callbacks and help
// texts), the main menu's header sprites, the backdrop behind the
// preparation screens, the chapter-title sprite text and the Items screen's
// line scroll.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kPrepMenuCapacity = 8;

// A sprite palette of the preparation screens' labels (one bank).
constexpr uint32_t kPrepLabelSpritePalette = 0x08AE34CC;

// Callbacks get the menu's parent. B and Start answer non-zero to accept.
using PrepMenuSelect = void (*)(Proc* parent);
using PrepMenuAnswer = int (*)(Proc* parent);

// List states.
constexpr uint8_t kPrepMenuIdle = 0;    // the hand is placed, no input
constexpr uint8_t kPrepMenuActive = 1;  // input
constexpr uint8_t kPrepMenuFrozen = 2;  // a still hand

void StartPrepMenuList(Proc* parent);  // ends a running one first
// Updates the entry of that id in place; else adds one (at most eight).
void AddPrepMenuEntry(int id, PrepMenuSelect select, bool greyed, int nameId, int helpId);
void SetPrepMenuCancel(PrepMenuAnswer callback);
void SetPrepMenuStart(PrepMenuAnswer callback);
void SetPrepMenuOnEnd(PrepMenuSelect callback);
void SelectPrepMenuEntry(int id);  // unchanged when absent
int GetPrepMenuEntry();            // the highlighted id, 0 without a list
int CountPrepMenuEntries();
// The id of the entry at a list index, -1 past the end; its greyed flag.
int GetPrepMenuEntryAt(int index, bool* greyed);
void PlacePrepMenu(int column, int row);   // frame and names; BG0 and BG1
void RedrawPrepMenu(int column, int row);  // names only; BG0
void ClearPrepMenuArea();
void ClosePrepMenu();  // clears its area and ends it
bool IsPrepMenuOpen();
void ActivatePrepMenu();
void FreezePrepMenu();
void IdlePrepMenu();

// The chapter label the header shows: 0 none, 1..3 a label with the number,
// 4 a label alone.
struct PrepHeaderSprite {
  uint8_t shape;  // kPrepHeader*
  uint8_t glyph;  // digits: 0..9, kPrepHeaderBlankDigit for a blank tens place
  int16_t x;
  int16_t y;
};
constexpr uint8_t kPrepHeaderLabel = 0;  // glyph: the chapter kind
constexpr uint8_t kPrepHeaderHalfMark = 1;
constexpr uint8_t kPrepHeaderDigit = 2;
constexpr uint8_t kPrepHeaderBlankDigit = 10;
constexpr int kPrepHeaderLabelSpriteMax = 4;

// The label, half-chapter mark and digits for chapter kind `kind` and the
// chapter number byte n (twice the number, plus 1 for the half mark).
int ComputePrepChapterLabel(int kind, int n, PrepHeaderSprite out[kPrepHeaderLabelSpriteMax]);
int PrepHeaderChapterKind(int chapter);  // by the chapter, normal mode

// The main menu's header: the chapter label and number, the chapter title in
// three sprites, the Start and B legends (steady until told to blink), a
// final sprite, and an animated sprite beside them.
//
// Its pictures come from two of the sheets the main menu loads (one per text
// language, sprite tiles in rows of 32): the shared legend sheet, whose
// Start and B legends show in the legend palette, and the label sheet,
// whose chapter labels, digits, half-chapter mark and final sprite show in
// the label palette.
constexpr int kPrepHeaderLegendObjOffset = 0x6000;
constexpr int kPrepHeaderLabelObjOffset = 0x7000;
constexpr int kPrepHeaderLegendPalette = 4;
constexpr int kPrepHeaderLabelPalette = 6;
constexpr int kPrepHeaderLayer = 4;

// Where each picture lies within the shared legend sheet: 32 x 16 pictures,
// four tiles apart on its first two tile rows. Pick Units shows the key row
// (three pictures side by side), the list key and the Start legend (another
// one in link-arena mode); the main menu's header the Start and B legends.
// The sheet does not say; the order is ours.
constexpr int kPrepLegendKeyRow = 0;  // three pictures: tiles 0, 4 and 8
constexpr int kPrepLegendListKey = 12;
constexpr int kPrepLegendStart = 16;
constexpr int kPrepLegendStartLinkArena = 20;
constexpr int kPrepLegendCancel = 24;
constexpr int kPrepLegendSheetTiles = 64;  // two rows of 32

// Where each picture lies within the label sheet, whose layout is ours as
// well: the chapter labels of kinds 1 to 4, 64 x 16 each, along its first
// two tile rows (a label with a number leaves its last 16 pixels clear for
// the digits); below them the digits 0 to 9 and the half-chapter mark, 8 x 16
// each, and beside those the final sprite, a 128 x 8 rule.
constexpr int kPrepLabelFirst = 0;    // kind k at 8 (k - 1)
constexpr int kPrepLabelDigits = 64;  // digit d at 64 + d
constexpr int kPrepLabelHalfMark = 74;
constexpr int kPrepLabelFinal = 80;
constexpr int kPrepLabelSheetTiles = 128;  // four rows of 32
constexpr uint8_t kPrepHeaderTitle = 3;    // glyph: the piece 0..2
constexpr uint8_t kPrepHeaderStartLegend = 4;
constexpr uint8_t kPrepHeaderCancelLegend = 5;
constexpr uint8_t kPrepHeaderFinal = 6;
constexpr int kPrepHeaderSpriteMax = kPrepHeaderLabelSpriteMax + 6;

struct PrepHeaderState {
  Proc* anim;  // the animated sprite's process, or null
  uint8_t kind;
  uint8_t number;  // the chapter number byte
  uint8_t startSteady;
  uint8_t cancelSteady;
  uint16_t frame;
};

// The sprites of one frame: in link-arena mode the Start legend while
// `deployedCount` is non-zero, else the label, the title and the legends.
int ComposePrepHeaderSprites(const PrepHeaderState& state, bool linkArena, int deployedCount,
                             PrepHeaderSprite out[kPrepHeaderSpriteMax]);
void StartPrepHeaderSprites(Proc* parent);  // ends a running one first
void EndPrepHeaderSprites();
void BlinkPrepStartLegend();
void BlinkPrepCancelLegend();
const PrepHeaderState* GetPrepHeaderState();  // null when none runs

// The Items screen's first horizontal-blank hook: BG0's vertical offset is
// -8 down to line 71 and -4 below it.
void PrepItemsHBlankScroll();

// The chapter's title (message 384 on a node of kind 2) as sprite text,
// centred in 96 pixels: glyphs at the sprite VRAM offset, the font palette in
// the sprite palette bank.
void DrawPrepChapterTitle(int objVramOffset, int paletteBank);
// The palette and tile of the title line's first column, as a sprite's
// tile word; -1 before a title is drawn. The header's pieces show it.
int PrepChapterTitleTiles();

void StartDefaultBackdrop();
void EndDefaultBackdrop();
