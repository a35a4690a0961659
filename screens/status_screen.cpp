#include "screens/status_screen.h"

// NOT BUILT YET: the status screen; it shows no unit.
const MapUnit* StatusScreenUnit() { return nullptr; }
