#include "screens/preparations.h"

// NOT BUILT YET: the preparations screen; it ends at once.
const ProcCommand kSallyCursorScript[] = {
    ProcCmdName("SALLYCURSOR"),
    ProcCmdEnd(),
};

// NOT BUILT YET: no character is fixed in the formation.
bool IsUnitFreeToSwap(int) { return true; }
