// The map overview opened from the idle cursor.
#pragma once

struct Proc;

void StartMinimap();
void StartMinimapBlocking(Proc* parent);
