// The options screen ("E_config"), opened from the map menu.
#pragma once

void StartOptionsScreen();  // in tree 3
