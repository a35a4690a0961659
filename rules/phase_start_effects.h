// The effects that fall due when a phase starts (status expiry, terrain
// healing and cures, poison, the transformation tile) and the timed traps
// of the trap phase. Each process walks the target-candidate list {x, y,
// unit id, extra}, shows every visible unit in turn and then changes it.
#pragma once

struct Proc;
struct ProcCommand;
struct MapUnit;

// Started as blocking children, in this order, at every phase start.
extern const ProcCommand kStatusExpiryProcScript[];
extern const ProcCommand kTerrainRecoveryProcScript[];
extern const ProcCommand kPoisonDamageProcScript[];
extern const ProcCommand kTransformTileProcScript[];
// The trap phase's effects, over the list the trap phase built: markers
// (unit id 0, extra the effect) and the units hit (extra the damage).
extern const ProcCommand kTimedTrapProcScript[];

// The work lists of the side whose phase it is (extra: the HP change, 255
// for a cure).
void MakeTerrainRecoveryList();
void MakePoisonDamageList();
void MakeTransformTileList();

// Records every listed unit the listed damage will fell, before it is shown.
void RecordFatalListDamage(int cause);

// The cure display: the unit glows in its side's colours.
void StartStatusRecoveryEffect(Proc* parent, MapUnit* unit);
