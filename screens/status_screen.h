// The unit status screen: a left panel with the unit's portrait, name and
// hit points beside one of three pages (statistics, items and battle
// figures, weapon ranks and supports). The user turns the pages, steps
// through the units of the army the caller's filter lets through, jumps to
// the unit carried or carrying, and browses the help texts.
#pragma once

#include <cstdint>

struct MapUnit;
struct MoveUnit;
struct HelpItem;
struct Proc;
struct ProcCommand;

constexpr int kStatusPageCount = 3;
constexpr int kStatusPageStatistics = 0;
constexpr int kStatusPageItems = 1;
constexpr int kStatusPageRanks = 2;

// Directions of a page change, as the arrows read them.
constexpr uint16_t kStatusSlideRight = 0x10;
constexpr uint16_t kStatusSlideLeft = 0x20;

// Filter bits: a unit with any marked property is skipped when stepping.
constexpr uint16_t kStatusSkipDead = 0x01;
constexpr uint16_t kStatusSkipUndeployed = 0x02;
constexpr uint16_t kStatusSkipState9 = 0x04;
constexpr uint16_t kStatusSkipState7 = 0x08;
constexpr uint16_t kStatusSkipGone = 0x10;
constexpr uint16_t kStatusSkipAbility200 = 0x20;

// The filters the callers pass.
constexpr uint16_t kStatusFilterMap = 0x1F;        // battle map, preparations map, link arena, unit list
constexpr uint16_t kStatusFilterPickUnits = 0x11;  // undeployed units shown
constexpr uint16_t kStatusFilterPrepItems = 0x31;

// The screen's one record.
struct StatusScreenState {
  uint8_t page;  // 0..2; a saved 3 draws the statistics
  uint8_t pageCount;
  uint16_t slideDirection;  // kStatusSlide*, cleared by the arrows
  int16_t offsetX;          // of the screen's sprites; always 0
  int16_t offsetY;          // of the panel, the page and the sprite during a unit switch
  uint8_t changing;         // a page change or unit switch runs
  MapUnit* unit;
  MoveUnit* unitSprite;
  const HelpItem* helpItem;  // where R resumes; null after opening and each page change
};

extern StatusScreenState gStatusScreen;
extern uint8_t gStatusScreenLastUnit;  // id of the unit shown last
extern uint16_t gStatusUnitFilter;

// The process script of the screen.
extern const ProcCommand kStatusScreenScript[];

const MapUnit* StatusScreenUnit();  // the unit the screen shows

// Opens the screen on the unit over the map, as a blocking child of `parent`.
void OpenUnitStatusScreen(MapUnit* unit, Proc* parent);
void SetStatusScreenUnitFilter(int filter);  // which units the screen pages through
MapUnit* GetStatusScreenLastUnit();          // the unit shown when the screen closed; null for none
void SetStatusScreenLastUnit(int id);        // the unit the map turns to afterwards; 0 none
// The next unit of the same army up (-1) or down (+1) that the filter lets
// through; the unit itself when no other qualifies.
MapUnit* FindNextStatusScreenUnit(MapUnit* unit, int step);
bool StatusUnitPassesFilter(const MapUnit* unit);
int NextStatusPage(int page, int direction);  // direction -1 left, +1 right; wraps

// Unit-switch motion: the panel's vertical offset at a frame (0..4) of the
// switch's out or in half, for a direction of -1 (up) or +1 (down).
int StatusSwitchOutOffset(int direction, int frame);
int StatusSwitchInOffset(int direction, int frame);
int StatusSwitchOutStep(int frame);  // alpha step of 16
int StatusSwitchInStep(int frame);
