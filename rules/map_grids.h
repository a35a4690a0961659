// The chapter's map grids: unit ids, terrain, movement, range, fog.
#pragma once

int TerrainAt(int x, int y);  // terrain id of a map cell
