#include "rules/map_camera.h"

// NOT BUILT YET: map priorities by weather.
int SetMapBgPriorities() { return 0; }
// NOT BUILT YET: the map cursor's sprites.
void DrawBlinkingMapArrow(int, int) {}
void DrawMapCursorSprite(int, int, int) {}
// NOT BUILT YET: camera scrolls; the camera never has to move.
bool StartCameraScrollTo(Proc*, int, int) { return false; }
// NOT BUILT YET: the map interface sprite sheet.
void LoadMapSpriteGraphics() {}
