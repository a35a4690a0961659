#pragma once

#include <cstdint>

struct MapUnit;
struct UnitDefinition;

void MoveUnitClearSlots();  // all four moving-unit slots free

// A moving-unit sprite standing on the unit's cell, linked to it; null when
// none could start.
struct MoveUnit;
MoveUnit* MoveUnitSpawnForUnit(MapUnit* unit);
void MoveUnitEndAll();                               // ends every moving-unit sprite
bool IsMoveUnitDeathFadeActive();                    // a defeated unit is fading out
MoveUnit* MoveUnitFindForUnit(const MapUnit* unit);  // the first busy slot's of the unit; null none
void MoveUnitRunScript(MoveUnit* moveUnit, const uint8_t* script);
void MoveUnitRunScriptOnActive(const uint8_t* script);  // on the first live moving unit
bool MoveUnitIsAnyMoving();
void MoveUnitStartDeathFade(MoveUnit* moveUnit);
void MoveUnitEnd(MoveUnit* moveUnit);

// Where a definition's unit stands: its x and y without path points, else
// the end of its path.
void GetUnitDefinitionDestination(const UnitDefinition* definition, int* x, int* y, int flag);
void MoveUnitFaceDefault();  // the first live moving unit faces its class's default way
