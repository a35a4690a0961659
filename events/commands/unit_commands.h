// Event commands that look at or change single units: the unit on a tile,
// questions about a unit, hiding, showing, killing, removing and moving
// units between armies, class changes, area tests, range display, the
// player phase's selected unit and the computer players' scripts (bank 1,
// opcodes 0x2E, 0x31, 0x33-0x36, 0x38 and 0x39).
#pragma once

struct Proc;
struct MapUnit;

int EvUnitAt(Proc* proc);
int EvShowRanges(Proc* proc);
int EvUnitQuery(Proc* proc);
int EvUnitState(Proc* proc);
int EvChangeClass(Proc* proc);
int EvUnitInArea(Proc* proc);
int EvSelectUnit(Proc* proc);
int EvChangeAi(Proc* proc);

// Script index that leaves a unit's action script, and one that leaves its
// movement script, as they are.
constexpr int kAiKeepAction = 21;
constexpr int kAiKeepMovement = 19;
// Movement script that heads for the chapter's exit points.
constexpr int kAiToExitPoints = 12;

void ChangeUnitAi(MapUnit* unit, int ai1, int ai2);         // nothing for a hidden or dead unit
void ChangeAiByCharacter(int character, int ai1, int ai2);  // slots 1-191, hidden and dead left out
void HideAllVisibleUnits();                                 // living player units hidden
