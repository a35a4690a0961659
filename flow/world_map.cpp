#include "flow/world_map.h"

// NOT BUILT YET: the world map.
void ResetWorldMapState() {}
// NOT BUILT YET: world-map nodes; every chapter is a story chapter.
int CurrentWorldMapNodeKind() { return 0; }
