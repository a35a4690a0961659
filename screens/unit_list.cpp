#include "screens/unit_list.h"

// NOT BUILT YET: the unit list's column table; no page has columns.
const UnitListPageColumn kUnitListColumns[kUnitListPages][kUnitListPageColumns] = {};
