// The help message box over the battle map.
#pragma once

struct Proc;

// A message in the box, as a child of the parent proc; none while help
// messages are switched off.
void ShowHelpMessageBox(Proc* parent, int text);
void EndHelpMessageBox();  // ends every box
