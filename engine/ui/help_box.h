// The help box: a sprite-drawn window that grows out of the pointed-at spot,
// types in the help text of a menu command, an item or a status field,
// follows the cursor between help items and shrinks back when dismissed.
// Its calls and steps draw with its own font and leave the caller's
// selected; only loading its graphics selects the default font.
#pragma once

#include <cstdint>

#include "engine/text/font.h"

struct Proc;
struct HelpBoxProc;

// ROM table of the help box's graphics: five rows of one block per language.
constexpr uint32_t kHelpGraphicsTable = 0x08A90AE4;

using HelpItemRedirect = void (*)(Proc* browser);
using HelpItemPopulate = void (*)(HelpBoxProc* box);

// A help item of a screen's list.
struct HelpItem {
  const HelpItem* up;
  const HelpItem* down;
  const HelpItem* left;
  const HelpItem* right;
  uint8_t x;  // anchor in pixels
  uint8_t y;
  uint16_t textId;  // or a parameter of the populate callback
  HelpItemRedirect redirect;
  HelpItemPopulate populate;
  // 1: the hand stands right of what it points at, mirrored (where the
  // screen's edge leaves it no room on the left).
  uint8_t handPointsLeft;
};

constexpr int kHelpBoxSteps = 12;
constexpr int kHelpTextLineCount = 3;

// A box's size when it starts to open, and the tiles of its frame (the talk
// box shares them).
constexpr int kBoxStartWidth = 32;
constexpr int kBoxStartHeight = 16;
constexpr int kBoxTileTopEdge = 27;
constexpr int kBoxTileBottomEdge = 59;
constexpr int kBoxTileLeftEdge = 95;
constexpr int kBoxTileRightEdge = 31;
constexpr int kBoxTileTopLeft = 91;
constexpr int kBoxTileTopRight = 92;
constexpr int kBoxTileBottomLeft = 93;
constexpr int kBoxTileBottomRight = 94;

// Layouts of a help box, from the box's item: the size of the box and the
// lines above the text (weapon 2, staff 1, save slot 1).
constexpr int kHelpKindPlain = 0;
constexpr int kHelpKindWeapon = 1;
constexpr int kHelpKindStaff = 2;
constexpr int kHelpKindSaveSlot = 3;

// Arrival directions of the browser.
constexpr uint16_t kHelpArrivedRight = 0x10;
constexpr uint16_t kHelpArrivedLeft = 0x20;
constexpr uint16_t kHelpArrivedUp = 0x40;
constexpr uint16_t kHelpArrivedDown = 0x80;

// The state of a help-box process.
struct HelpBoxProc {
  const HelpItem* helpItem;
  int16_t x, y, width, height;  // as drawn
  int16_t startX, startY, targetX, targetY;
  int16_t startWidth, startHeight, targetWidth, targetHeight;
  int16_t step;
  int16_t stepCount;
  uint16_t textId;
  uint16_t item;      // ItemValue; 0 plain text
  uint8_t quiet;      // no sounds; the close shrinks towards where it grew from
  uint8_t holdsHint;  // 1 from the box's open step until its close step
};

// The state of the browser process.
struct HelpBrowserState {
  const HelpItem* current;
  uint16_t arrival;
};

// A box whose item is not 0 (an item, or a save slot) takes its layout and
// the lines above its text from the game, and the status screen keeps the
// browser from some of its links. The game installs these at start. Without
// them every box is plain text, PopUpItemHelpBox opens no box and the browser
// follows every link.
struct HelpBoxHooks {
  HelpItemPopulate itemValue;  // PopUpItemHelpBox's box, from the item value in its help item's textId
  int (*itemKind)(int item);   // kHelpKind* of a nonzero item
  void (*drawHeaders)(int item, TextLine* lines);  // the help font selected, glyph set 0
  void (*drawValues)(int item, TextLine* lines);   // the same, a frame later
  bool (*blocksMoveRight)(const HelpItem* from);   // true keeps the browser where it is
};
extern HelpBoxHooks gHelpBoxHooks;

// What DrawHelpTextInstant draws.
constexpr int kInstantTextLines = 6;
struct HelpTextInstant {
  const char* text;
  GlyphFont* font;
  TextLine* lines[kInstantTextLines];  // null after the last one
};

// Graphics and text.
void LoadHelpBoxGfx(void* objVram, int palette);  // null: 0x06013000; negative palette: 5
void LoadHelpBoxGfxTwoLines(void* objVram, int palette);
void CloseHelpBox();  // text lines emptied, text processes ended; the frame stays
void StartHelpBoxOpen(int item, int textId);
void DrawHelpTextInstant(HelpTextInstant* state);  // each line centred
void DrawHelpBoxFrame(int x, int y, int width, int height, int noLabel);
int HelpItemKind(int item);  // kHelpKind*; plain for 0

// Opening and closing.
void PopUpHelpBox(int x, int y, int textId);
void PopUpItemHelpBox(int x, int y, int item);     // filled by gHelpBoxHooks.itemValue
void PopUpHelpBoxQuiet(int x, int y, int textId);  // both negative: at the hand
void PopUpHelpBoxAt(int x, int y, int textId);     // a new box in place; both negative: at the hand
void OpenHelpBoxForItem(const HelpItem* item, int quiet);
void DismissHelpBox();  // animated close
void RemoveHelpBox();   // at once
void DismissHelpBoxAndEnd(Proc* proc);
HelpBoxProc* FindHelpBox();
void ResetHelpBoxRectSize(HelpBoxProc* box);
void SetHelpBoxAnchorScrolled(HelpBoxProc* box, int x, int y);
void HelpBoxTargetSize(HelpBoxProc* box, int textWidth, int textHeight);
void HelpBoxTargetPosition(HelpBoxProc* box, int x, int y);
void HelpBoxAnimate(HelpBoxProc* box, int curveKind);

// The R-button browser over a screen's help items.
Proc* StartHelpItemBrowser(const HelpItem* first, Proc* parent);
Proc* StartHelpItemBrowserScrolled(const HelpItem* first, Proc* parent, int scrollX, int scrollY);
int HelpBrowserMoveUp(Proc* browser);  // 1 when moved
int HelpBrowserMoveDown(Proc* browser);
int HelpBrowserMoveLeft(Proc* browser);
int HelpBrowserMoveRight(Proc* browser);
const HelpItem* LastHelpItemShown();
// While a browser runs: 1, and the screen box its hand covers on its way
// from where it was last drawn to its item's anchor, across its wobble
// (right and bottom inclusive), for a screen whose own sprites keep clear
// of it. 0 when no browser runs.
int HelpBrowserHandSweep(int* left, int* top, int* right, int* bottom);

// A help box that waits for a key, and the help-hint icon.
Proc* ShowModalHelpBox(int x, int y, int textId, Proc* parent);
void ShowHelpHintIcon(int x, int y, int palette, Proc* parent);
void ShowHelpHintIconInTree(int x, int y, int tree);
void ShowHelpHintIconBlocking(int x, int y, Proc* parent);
void MoveHelpHintIcon(int x, int y);
void HideHelpHintIcon();
