#include "flow/world_map.h"

// NOT BUILT YET: the world map.
void ResetWorldMapState() {}
// NOT BUILT YET: world-map nodes; there is no current node, and every
// chapter is a story chapter.
int GetChapterOfCurrentNode() { return -1; }
int GetChapterNodeKind() { return 0; }
