#include "link/link_lobby.h"

// NOT BUILT YET: erasing all save data.
void EraseAllSaveData() {}
