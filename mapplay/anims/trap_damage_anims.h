// The map animations of trap damage: one unit hit, a unit hit from the
// trap-list work list, and a hit that also sets a status. Each plays the
// strike list the trap's damage display has just written. The second can
// end by replacing an unhurt victim with another unit.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "rules/unit_create.h"

struct MapUnit;

void BeginTrapDamageAnimForUnit();     // the gas strike
void BeginTrapDamageAnimFromList();    // the flash strike, then the replacement
void BeginTrapDamageAnimWithStatus();  // the plain strike

extern const ProcCommand kMapAnimTrapScriptA[];
extern const ProcCommand kMapAnimTrapScriptB[];
extern const ProcCommand kMapAnimTrapScriptC[];
extern const ProcCommand kMapAnimTrapReplaceStep[];
extern const ProcCommand kMapAnimUnitReplaceScript[];

// Unit and fog maps, the map's background 3, the unit sprites; moving
// sprites ended.
void RefreshMapAfterMapAnim(Proc* proc);
// Ends the replacement step while actor 0 is hurt; else starts the effect
// that replaces the struck unit.
void ReplaceUnitIfUnhurt(Proc* proc);
void StartUnitReplaceEffect(MapUnit* unit);  // a battle unit's copy or the record itself
// Builds the replacing unit's definition from `old`, creates the unit and
// wipes `old` (frame 1 of the effect).
void ReplaceUnitByTrapMonster(MapUnit* old);

// The definition the replacement builds; nothing else writes it.
extern UnitDefinition gUnitReplaceDefinition;
constexpr int kUnitReplaceCharacter = 186;
constexpr int kUnitReplaceClass = 97;

// The replacement effect's seven tile-map frames: a table of ROM addresses
// found in the user's ROM at start-up (0 when it was not found).
constexpr int kUnitReplaceFrameCount = 7;
extern uint32_t gUnitReplaceFrames[kUnitReplaceFrameCount];
bool UnitReplaceFrameTableFingerprint(const uint8_t* records, uint32_t address);
void BuildUnitReplaceFrameTable(const uint8_t* records);  // null: no table
