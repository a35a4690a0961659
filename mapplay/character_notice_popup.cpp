#include "mapplay/character_notice_popup.h"

// NOT BUILT YET: the arrival popup; nothing is shown.
void StartCharacterNoticePopup(Proc*, int) {}
