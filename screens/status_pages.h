// What the unit status screen draws for its unit: the left panel and the
// three pages (statistics, items and battle figures, weapon ranks and
// supports), each drawn into two page buffers that the screen copies, or
// slides, into its page area.
#pragma once

#include <cstdint>

struct MapUnit;
struct HelpItem;
struct Proc;

constexpr int kStatusPageBufferRows = 20;
constexpr int kStatusPageColumns = 18;  // of a page buffer shown
constexpr int kStatusPageRows = 18;
constexpr int kStatusPageScreenColumn = 12;
constexpr int kStatusPageScreenRow = 2;
// The left panel's class name: its line's first column and its columns.
// Like the level's, the experience's and the hit points' lines it starts
// at column 3, leaving its help hand the screen's first 20 pixels.
constexpr int kStatusPanelClassColumn = 3;
constexpr int kStatusPanelClassColumns = 8;
// Where the unit's walking figure is drawn on the panel: its foot cell from
// x 64, y 128, a taller figure up to y 112, a wider one from x 56 to 87,
// right of the level's and the experience's lines.
constexpr int kStatusFigureX = 72;
constexpr int kStatusFigureY = 144;
// The items page's right column (range, critical, avoid) ends at this page
// column, a column short of its frame's last: its help hand stands past it.
constexpr int kStatusItemsRightEndColumn = 14;

// Background palette 2 of the portrait: for a face with a portrait, and for
// one shown as a card.
constexpr uint32_t kStatusFacePaletteRom = 0x08A91458;
constexpr uint32_t kStatusCardPaletteRom = 0x08A91478;

// Text colours of the figures.
constexpr int kStatusColorPlain = 0;
constexpr int kStatusColorGrey = 1;
constexpr int kStatusColorValue = 2;
constexpr int kStatusColorLabel = 3;
constexpr int kStatusColorMax = 4;

// The two page buffers, 32 entries a row: text (background 0) and frames
// and gauges (background 2).
extern uint16_t gStatusPageText[kStatusPageBufferRows * 32];
extern uint16_t gStatusPageFrames[kStatusPageBufferRows * 32];

// A gauge in pixels: the frame's length, the filled part and the bonus part.
struct StatusGauge {
  int length;
  int filled;
  int extra;
  bool operator==(const StatusGauge&) const = default;
};

// One of the six gauged figures of the statistics page.
enum StatusFigure : uint8_t {
  kStatusPower,
  kStatusSkill,
  kStatusSpeed,
  kStatusLuck,
  kStatusDefense,
  kStatusResistance,
  kStatusFigureCount,
};

struct StatusFigureValues {
  int base;
  int total;
  int cap;
  int color;  // of the base
  StatusGauge gauge;
};

// The figure as the statistics page shows it (halved skill and speed while
// carrying, luck capped at 30).
StatusFigureValues StatusFigureOf(const MapUnit* unit, StatusFigure figure);
StatusGauge StatusFigureGauge(int base, int total, int cap);
// Movement and constitution: the bonus part stops at 30 points.
StatusGauge StatusBonusGauge(int fullLength, int value, int bonus);
// A weapon rank: its letter's colour and its 34-pixel gauge.
int StatusRankColor(int exp);
StatusGauge StatusRankGauge(int exp);
// Support rows: the name's and the letter's colours.
int StatusSupportNameColor(int total);
int StatusSupportLetterColor(int level, int total);
// Whether the statistics page shows the play-record line.
bool StatusShowsPlayRecord(const MapUnit* unit);

// Draws the panel and the current page, and starts the unit's map sprite.
void DrawStatusScreenUnit(Proc* proc);
// Clears the page buffers and draws the page into them.
void RedrawStatusPage(int page);
// Clears the page area and copies the page buffers into it, `shift` tile
// columns to the side; columns outside the area are left out.
void CopyStatusPageToScreen(int shift);
// The help entry the browser starts at on a page.
const HelpItem* StatusPageFirstHelpItem(int page);
