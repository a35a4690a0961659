// The help message box "BB" under the battle map.
#pragma once

struct Proc;

void ShowHelpMessageBox(Proc* parent, int text);  // ends with the parent
void EndHelpMessageBox();                         // ends every "BB"
