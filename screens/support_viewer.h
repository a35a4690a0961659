// The support viewer: the conversations seen so far, from the save-file
// menu's extras.
#pragma once

struct Proc;

void StartSupportViewerFromSave(Proc* menu);  // blocking child of the menu
