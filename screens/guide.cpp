#include "screens/guide.h"

#include "flow/world_map.h"

namespace {

// NOT BUILT YET: the guide's table; it ends at once.
constexpr uint8_t kEmptyGuideTable[kGuideEntryBytes] = {kGuideTableEnd};

}  // namespace

const uint8_t* GuideEntryTable() { return kEmptyGuideTable; }

// NOT BUILT YET: the guide.
void UnlockAllGuideEntries() {}

// NOT BUILT YET: the guide keeps no read marks; every entry counts as read.
bool AreAllGuideEntriesRead() { return true; }

// NOT BUILT YET: the guide screen; the call is recorded with the game
// flow's stand-ins and nothing opens.
void StartGuideScreen() { RecordWorldMapCall("StartGuideScreen", {}); }
