#include "mapplay/map_popups.h"

// NOT BUILT YET: notice windows; nothing is shown.
Proc* StartMapNoticeWithIcon(Proc*, int, const char*) { return nullptr; }
Proc* ShowValueNoticeWindow(Proc*, int, const char*, int, const char*) { return nullptr; }
void StartCharacterNoticePopup(Proc*, int) {}
