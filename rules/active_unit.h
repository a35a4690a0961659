// The unit being commanded and where its move began.
#pragma once

#include <cstdint>

#include "port/core/console_cell.h"

struct MapUnit;

// Every subsystem reads the active unit at this internal-RAM address.
constexpr uint32_t kActiveUnitAddress = 0x03004E60;
inline constexpr ConsolePointerCell<MapUnit> kActiveUnitCell{kActiveUnitAddress};

inline MapUnit* ActiveUnit() { return kActiveUnitCell.Get(); }
inline void SetActiveUnitPointer(MapUnit* unit) { kActiveUnitCell.Set(unit); }

// The active unit's id and the cell it started its move from.
struct MoveOrigin {
  uint16_t unitId;
  uint16_t x;
  uint16_t y;
};
extern MoveOrigin gMoveOrigin;
