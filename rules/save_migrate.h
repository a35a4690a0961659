// Migration of save memory written by an earlier version of the game.
#pragma once

void SaveMigrate();  // rewrites an old layout in the current one
