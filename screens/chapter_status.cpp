#include "screens/chapter_status.h"

#include "flow/world_map.h"

// NOT BUILT YET: the chapter status screen; the call is recorded with the
// game flow's stand-ins and nothing opens.
void StartChapterStatus() { RecordWorldMapCall("StartChapterStatus", {}); }
