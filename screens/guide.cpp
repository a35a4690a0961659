#include "screens/guide.h"

// NOT BUILT YET: the guide.
void UnlockAllGuideEntries() {}
