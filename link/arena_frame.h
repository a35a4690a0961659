// The arena screens' shared frame: background layout, blend, the screen-title
// picture and the small sprite widgets.
#pragma once

struct Proc;

void ResetLinkArenaDisplay();  // the arena background layout
void SetArenaBlend();          // backgrounds 2 over 3, weights 16 and 4
void StartArenaTitlePicture(Proc* parent, int picture, int tileOffset);  // tile offset 0: 0x5C00
Proc* StartNameEntryCursor(Proc* parent, int x, int y);
void SetNameEntryCursor(Proc* cursor, int x, int y, int caretOffset, int highlightSize, int page);
void LoadArenaWindowGraphics();      // the small confirmation window's tiles and palette
void DrawArenaWindow(int x, int y);  // the confirmation window sprite
