// Chapter event triggers and the run list.
#pragma once

#include <cstdint>

void ArmScriptedEvent(const uint8_t* script, int triggerPoint);
int GetRunListFlag(const uint8_t* script);  // 0 when the script is not in the run list

// The location event of a tile, run only when the tile is a chest, or a door.
void RunTileEventIfChest(int x, int y);
void RunTileEventIfKind18(int x, int y);
