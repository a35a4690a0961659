// Event commands that change the battle map and bring units onto it:
// another chapter's map, the camera, map changes, weather, fog vision, the
// units' sprite colours, loading units from unit definitions (with random
// subsets, difficulty levelling, a following camera and walks along paths)
// and moving single units (bank 1, opcodes 0x25-0x29, 0x2B-0x2D, 0x2F, 0x30
// and 0x32).
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct UnitDefinition;

int EvLoadMap(Proc* proc);
int EvCamera(Proc* proc);
int EvMapChange(Proc* proc);
int EvWeather(Proc* proc);
int EvFogVision(Proc* proc);
int EvLoadUnitsParams(Proc* proc);
int EvLoadUnits(Proc* proc);
int EvUnitPalette(Proc* proc);
int EvMoveUnit(Proc* proc);
int EvWaitMove(Proc* proc);
int EvLoadOneUnit(Proc* proc);

// The working list that unit loading builds and places from: its own
// buffer, so that no list overruns the areas beside it; longer lists are cut.
constexpr int kEventUnitListCapacity = 64;
extern UnitDefinition gEventUnitList[kEventUnitListCapacity + 1];  // ends with character 0

// Placement modes of a load.
constexpr int kPlaceNormal = 0;
constexpr int kPlaceForced = 1;
constexpr int kPlaceReturning = 2;

// Map routines of the commands; `event` is the process a fade holds.
void SetEventFogVision(int vision, bool fade, Proc* event);  // bit 15: the chapter's own vision
void EnableMapChange(int id, bool fade, Proc* event);        // nothing when already applied
void DisableMapChange(int id, bool fade, Proc* event);       // nothing when not applied
void SetCameraToTile(int x, int y, bool centre);

// Unit loading.
int CountUnitDefinitions(const UnitDefinition* list);  // up to character 0 or the end of memory
// Fills the working list from the first `count` definitions; returns the
// entries it holds.
int BuildEventUnitList(const UnitDefinition* list, int count, int percent, bool deployable, bool dropPaths);
bool ShouldPlaceUnitDefinition(const UnitDefinition* definition, int mode);
MapUnit* PlaceEventUnit(const UnitDefinition* definition, int moveFlags, bool atOnce, bool returning);
void PlaceEventUnitsStep(Proc* event);  // the wait routine of a load that is not at once
