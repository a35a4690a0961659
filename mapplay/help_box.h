// The help message box "BB" under the battle map.
#pragma once

void EndHelpMessageBox();  // ends every "BB"
