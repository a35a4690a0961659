#include "screens/guide.h"

#include "port/core/not_built.h"

namespace {

// NOT BUILT YET: the guide's table; it ends at once.
constexpr uint8_t kEmptyGuideTable[kGuideEntryBytes] = {kGuideTableEnd};

}  // namespace

const uint8_t* GuideEntryTable() { return kEmptyGuideTable; }

// NOT BUILT YET: the guide; no entry is locked.
void UnlockAllGuideEntries() { NotBuilt("guide", "UnlockAllGuideEntries"); }

// NOT BUILT YET: the guide keeps no read marks; every entry counts as read.
bool AreAllGuideEntriesRead() { return NotBuiltAnswer("guide", "AreAllGuideEntriesRead", 1) != 0; }

// NOT BUILT YET: the guide screen; nothing opens.
void StartGuideScreen() { NotBuilt("guide", "StartGuideScreen"); }

// NOT BUILT YET: the guide screen over the world map; nothing opens.
void StartGuideScreenFromWorldMap(Proc*) { NotBuilt("guide", "StartGuideScreenFromWorldMap"); }
