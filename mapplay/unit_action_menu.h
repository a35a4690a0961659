// The unit action menu that opens where a unit's move ends.
#pragma once

// Opens on the side of the screen away from the cursor.
void OpenActionMenu();
