// Item discard and the item sparkle.
#pragma once

struct Proc;

// The sparkle over a tile, as a blocking child.
void StartItemSparkle(Proc* parent, int x, int y);
