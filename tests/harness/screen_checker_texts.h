// What the screen checker follows of the texts lines are drawn from, and of
// the elements the screens show, for two of its eyes (the code is in
// screen_checker_texts.cpp and screen_checker_elements.cpp):
//   - a text that does not read as its text: a line drawn from a text shows
//     its letters from the first, each where the one before it ended, up to
//     a cut on a whole letter where its room ends. A letter left out before
//     one drawn (the first letters missing, a letter dropped mid-word), the
//     glyphs starting again inside the line (the cursor wrapped), or a cut
//     with room to spare is a finding naming what is wrong, the screen that
//     drew the text (the elements' table's screen showing then), the line
//     and the text. A text's line is the room the screen gives it: a cut
//     where the next letter would pass the line's end ends where the room
//     ends, as it should. A cut short of it has room to spare when the next
//     letter's ink fits in the line's own blank columns and the gap a name
//     keeps before what follows it (kNameFigureGap, or a space of the font
//     where wider: words after it) finds blank ground after
//     it too (the line's blank columns, then blank cells over ground of the
//     colours under the line, with no sprite in front; nothing follows the
//     picture's edge); one where the gap would reach another element or a
//     window's edge ends on a whole letter where the room ends. Texts typed
//     a letter at a time (talk and help boxes) are read letter by letter and
//     never judged cut. A text whose line stands where a screen's layout
//     puts a field (TextField, a table written from the layouts, not from
//     the screens' code) takes that field as its room instead: the room the
//     code gives it (its line, or the room it was drawn within) may be
//     narrower than the field. Shown cut while the letter after the cut
//     would end its ink within the field is a finding naming the text, its
//     field and the room the code gave; a text wider than its field may be
//     cut only where its next letter's ink would pass the field's end. A
//     line of a sprite font is judged so against its field only, placed
//     where a sprite shows its first column. Lines stand where the picture
//     shows them, each line of the picture drawn with its own offsets;
//   - an element never shown: a table names, for each screen by the process
//     that runs while it shows, the portraits, figures and icons it draws;
//     one that no look of a whole check showed while its screen ran is a
//     finding when the check ends. A screen runs for this while its process
//     runs, is not held by a child it waits for (a screen it opened over
//     itself) and opened no other screen of the table that runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/proc.h"

struct TextLine;

// A text drawn on a line, as far as the line shows it.
struct TextRun {
  std::string text;             // from its first letter to the end of its line of text
  const char* next;             // the character a glyph drawn next continues it with
  const char* start = nullptr;  // where its first letter was drawn from
  int startX;
  int glyphs = 0;  // glyphs drawn or left out so far
  int drawn = 0;
  int lastX = -1;
  int lastDrawnGlyph = -1;  // index of the last glyph drawn
  int room = -1;            // the pixels the code gave it to be drawn within, -1: its line
  int firstLeftOut = -1;    // index of the first glyph left out
  int firstLeftOutX = 0;    // and where it was to go
  bool whole = false;       // drawn at once (else typed)
  bool open = false;        // a whole text still being drawn
  bool judged = false;      // a fault found already
};

// A text cut before its end, held until a look shows whether the letter
// after the cut had room to show.
struct TextCut {
  std::string text;
  int at;           // the index of the letter after the cut
  uintptr_t line;   // the line's instance (font base << 16 | first column)
  uint32_t column;  // console address of the line's first column in the half drawn
  int width;        // the line's columns
  int x;            // where the letter after the cut begins in the line
  int ink;          // its pixels from there to the end of its ink
  int room;         // the pixels it needs from there: its advance and the gap after it
  int startX;       // where the text began in the line
  int given;        // the pixels the code gave it from there (its room, or to its line's end)
  bool inLine;      // the letter after the cut would have ended its ink within the line
  int textWidth;    // the whole text's advance, for a text centred in its field
  int frame;
  std::string on;  // the screen that drew it, as the elements' table names it
  // A line of a sprite font: its columns are sprite tiles (kSpriteColumnBytes
  // apart, their lower halves a tile row further), shown by sprites.
  bool sprite = false;
};

struct TextReading {
  std::map<uintptr_t, TextRun> runs;  // the latest text of each line
  std::vector<TextCut> cuts;
};

// A text's field as a screen's layout gives it: its line of N tiles, or up
// to the place the layout puts the next element. A text is matched to its
// field by where its line stands while the screen's process runs:
//   - kMapCell: its line's first cell on background `layer`, map column
//     `column`, its top on a map row from `top` to `bottom`, the text begun
//     in [from, to) of the line's pixels; its room runs to pixel `to`;
//   - kPicture: its first letter on the picture from x `from` up to `to`,
//     its line's top from y `top` to `bottom`; its room runs to the
//     picture's x `to`, or with `tiles` over the line's first N tiles (the
//     layout gives the line, not its place);
//   - kCentred: placed as kPicture, its room the `tiles` x 8 pixels it is
//     centred in (ending where its centring began, plus the room).
struct TextField {
  enum Place : uint8_t { kMapCell, kPicture, kCentred };
  const char* screen;         // the screen's name in the findings
  const ProcCommand* script;  // a process that runs while the screen shows
  const char* text;           // what the text is, in the findings
  Place place;
  int layer, column;  // kMapCell
  int top, bottom;    // map rows (kMapCell) or the picture's y (the others)
  int from, to;
  const char* origin;  // where the field ends, in the findings ("its line of 5 tiles")
  int tiles = 0;
  // The field ends sooner where the line shows the next element's ink (a
  // number right-aligned to `to`, as wide as its own digits).
  bool toNextInk = false;
  // The screen's data allows a word wider than the field (cut on a whole
  // letter at its end); else such a word is the test data's own fault.
  bool wider = false;
};

// An element a screen's layout shows at some point.
enum class ScreenElementKind : uint8_t {
  kFace,       // a portrait: a face slot's sprites, or one drawn on a layer
  kSlotFace,   // the portrait of face slot `slot`
  kLayerFace,  // a portrait drawn into a layer
  kFigure,     // a unit's figure (a map sprite)
  kIcon,       // an item, affinity or other icon of the icon sheet
};

struct ExpectedScreenElement {
  const char* screen;         // the screen's name in the findings
  const ProcCommand* script;  // a process that runs while the screen shows
  ScreenElementKind kind;
  int slot;          // kSlotFace: the face slot
  const char* what;  // the element, in the findings
  // kLayerFace: the tiles the screen draws its portrait from (numbered from
  // the start of video RAM), `faceTiles` of them from `firstFaceTile`. A
  // layer pixel from there whose tile was there before the checker began
  // (an explorer's path starts at a screen already drawn) counts as the
  // portrait. None: 0 tiles.
  int firstFaceTile = 0;
  int faceTiles = 0;
};

struct ExpectedScreenElements {
  std::vector<ExpectedScreenElement> rows;
  // The face slot whose sheet holds sprite tile `tile` in palette bank
  // `bank`, -1: none. A sprite there counts as the slot's portrait when a
  // face load wrote its tile, or when the tile was there before the
  // checker began (an explorer's path starts at a screen already drawn).
  int (*faceSlotOf)(int tile, int bank);
  // Whether sprite tile `tile` lies in the units' map sprites' sheet: a
  // sprite whose tile was there before the checker began counts there as a
  // unit's figure. Null: none does.
  bool (*inFigureSheet)(int tile) = nullptr;
  // The texts' fields the screens' layouts give (TextField). Null: none.
  const std::vector<TextField>* textFields = nullptr;
};

// What a whole check reached and showed, row by row of its table; shared by
// every checker of one check.
struct ElementsShown {
  const ExpectedScreenElements* table = nullptr;
  std::vector<uint8_t> reached;
  std::vector<uint8_t> shown;
  std::vector<std::string> reachedOn;  // the check's screen when the row's screen first ran
  std::vector<std::string> reachedIn;  // and its state
};
