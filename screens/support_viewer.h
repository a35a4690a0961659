// The support viewer: the conversations of the supports the save header
// records as seen.
#pragma once

struct Proc;

// From the extras of the file menu; a blocking child.
void StartSupportViewerFromSave(Proc* parent);
// From the preparations' support submenu; a blocking child.
void StartSupportViewerFromPrep(Proc* parent);
