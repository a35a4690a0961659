// The class-change flow ("ccramify"): the screens that promote a unit, run
// as the blocking child of a promotion start process.
#pragma once

#include <cstdint>

#include "data/class_change_tables.h"
#include "engine/core/proc.h"

enum ClassChangeFlowState : uint8_t {
  kClassChangeFlowStarted = 0,
  kClassChangeChoiceStarted = 1,
  kClassChangeChoiceSetUp = 2,
  kClassChangeMessagesDone = 255,
};

struct ClassChangeFlowProc {
  uint8_t state;  // ClassChangeFlowState
  uint8_t character;
  uint8_t value;  // 1, 2 or 15 from the requester; kept, not read
  uint8_t chosenClass;
};

// Flow labels other screens move it to.
constexpr int kClassChangeApplyLabel = 5;
constexpr int kClassChangeMapRefreshLabel = 6;  // from here on the flow gives the map back and ends

extern const ProcCommand kClassChangeFlowScript[];
extern const ProcCommand kClassChangeEventScript[];

// Clears the requester's state and runs the flow as its blocking child; when
// the flow ends the requester's state is 2.
void StartPromotionFromItem(Proc* requester, int character, int value);

// After a screen over the battle map: map graphics, unit and fog maps, the
// map's background and the unit sprites again, and the active unit's
// moving sprite.
void RefreshBattleMapAfterClassChange();

// The trainee row (0, 1, 2) of a character's messages.
int ClassChangeTraineeRow(int character);
// Display configuration of the promotion display in a requester mode.
uint16_t ClassChangeBattleConfig(int mode);

const ClassNameGlyph* FindClassNameGlyph(int character);  // null without a glyph
// Loads the class names' sprite font (its tiles to `vram`, its colours to
// sprite palettes 4 and 5) and answers whether the ROM holds one: a picture
// with data at the font's address. Without one the glyphs' tiles keep what
// another picture put there, so a caller draws no name.
bool LoadClassNameFont(uint32_t vram);
// Queues a class name (at most 20 letters) in the sprite font from x on;
// answers the x after it.
int DrawClassNameGlyphs(const char* name, int x, int y, int tileBase);
