#include "flow/world_map_cursor.h"

#include "engine/core/proc.h"

// NOT BUILT YET: the cursor.
constexpr ProcCommand kGmapCursorScript[] = {ProcCmdName("GmapCursor"), ProcCmdHalt(), ProcCmdEnd()};
constexpr ProcCommand kGmapMoveCursorScript[] = {ProcCmdName("Gmap Move Cursor"), ProcCmdEnd()};

// NOT BUILT YET: the cursor.
Proc* StartGmapCursor(int, int, int, Proc*) { return nullptr; }
// NOT BUILT YET: the cursor.
void WorldMapCursorInit(Proc*) {}
// NOT BUILT YET: the cursor.
void DrawWorldMapCursor(Proc*) {}
// NOT BUILT YET: the glide.
Proc* StartWorldMapCursorGlide(const WorldMapPoint*, WorldMapPoint, int, int, Proc*) { return nullptr; }
// NOT BUILT YET: the glide.
bool IsWorldMapCursorGliding() { return false; }
// NOT BUILT YET: the glide.
void EndWorldMapCursorGlide() {}
