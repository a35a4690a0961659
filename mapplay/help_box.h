// The help message box: a line of help text scrolling along the bottom of
// the battle map while a target or tile is picked.
#pragma once

struct Proc;

void ShowHelpMessageBox(Proc* parent, int messageId);  // ends with the parent
void EndHelpMessageBox();                              // every box shown
