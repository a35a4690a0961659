// The world map's state, locations and routes.
#pragma once

void ResetWorldMapState();      // the starting world map
int GetChapterOfCurrentNode();  // for the current route; -1 without one
int GetChapterNodeKind();       // 0 story, 1 special, 2 skirmish
