#include "screens/preparations.h"

// NOT BUILT YET: the preparations screen; it ends at once.
const ProcCommand kSallyCursorScript[] = {
    ProcCmdName("SALLYCURSOR"),
    ProcCmdEnd(),
};
