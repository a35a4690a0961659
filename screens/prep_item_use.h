// The preparations' item-use screen: a unit uses a booster, the unit-flag
// item, the level-reduction item or a promotion item outside battle, and
// sees the result on its stat page.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

constexpr int kPrepStatCount = 8;  // HP, power, skill, speed, luck, defence, resistance, constitution
constexpr int kPrepGaugePixels = 24;
constexpr int kPrepDescriptionLines = 3;  // of the item's use description
constexpr int kPrepDescriptionTiles = 14;

// The screen's process state; the class change reads the unit and the slot.
struct PrepItemUseProc {
  MapUnit* unit;
  int32_t slotCursor;    // 0..4
  uint8_t chosenSlot;    // 255 none
  uint8_t helpSlot;      // 255 closed
  uint8_t promptChoice;  // 0 use, 1 cancel
  uint8_t savedLockDepth;
  uint8_t promptShown;  // the prompt's box is drawn every frame
};

// A result child: the booster's or the level reduction's.
struct PrepItemResultProc {
  Proc* parent;
  int16_t countdown;
  int16_t message;
  uint8_t levelReduction;
  int8_t oldValues[kPrepStatCount];  // the level alone in [0] for a level reduction
  int8_t newValues[kPrepStatCount];
  uint8_t boxX, boxY, boxWidth, boxHeight;
  uint8_t markers;  // bit per stat given a gain marker
};

enum PrepItemUseLabel : uint16_t {
  kPrepItemUseLabelStart = 0,
  kPrepItemUseLabelList = 1,
  kPrepItemUseLabelPrompt = 2,
  kPrepItemUseLabelDispatch = 3,
  kPrepItemUseLabelLevel = 4,
  kPrepItemUseLabelPromotion = 5,
  kPrepItemUseLabelLeave = 6,
  kPrepItemUseLabelEnd = 7,
};

extern const ProcCommand kPrepItemUseScript[];
extern const ProcCommand kPrepItemResultScript[];

// The Items screen's entry: the screen as a blocking child of parent.
Proc* StartPrepItemUse(MapUnit* unit, Proc* parent);

// The stat page's values and caps, in the page's order.
void ReadPrepStatValues(MapUnit* unit, int8_t values[kPrepStatCount]);
int PrepStatCap(const MapUnit* unit, int stat);
// The gauge's filled pixels; a cap of 0 or below leaves it empty.
int PrepStatGaugeFill(int value, int cap);
void DrawPrepUnitHeader(MapUnit* unit);  // the class name, the unit's name and level
void DrawPrepLevel(MapUnit* unit);
void DrawPrepStatLabels(MapUnit* unit);
void DrawPrepStatPage(MapUnit* unit);  // the values and the gauges

// The result children, started as blocking children of the screen.
Proc* StartPrepBoosterResult(Proc* screen);
Proc* StartPrepLevelReductionResult(Proc* screen);
// After a result: the cursor kept on an item, or the screen leaves.
void FinishItemUseResult(Proc* result);
// After a class change: the unit is remembered for the preparations, and
// the screen ends at once when no item is left.
void ResumeAfterPromotionItem(Proc* screen);
// After a class change: song 56 in the link arena, the world map's song on
// the world map, else song 52.
void RestartPrepMusicAfterPromotion(Proc* screen);
// The use description of an item, grey when the unit cannot use it here;
// nothing for no item or no text.
void DrawPrepItemDescription(const MapUnit* unit, int item);
