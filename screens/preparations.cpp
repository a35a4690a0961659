#include "screens/preparations.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the preparations screen; it ends at once.
const ProcCommand kSallyCursorScript[] = {
    ProcCmdName("SALLYCURSOR"),
    ProcCmdEnd(),
};

// NOT BUILT YET: no character is fixed in the formation.
bool IsUnitFreeToSwap(int character) {
  return NotBuiltAnswer("preparations screen", "IsUnitFreeToSwap", 1, {character}) != 0;
}
