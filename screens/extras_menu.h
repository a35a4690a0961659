// The extras of the save-file menu: the extras list, its slot chooser and
// the unlock notices (labels 8 to 14 of "savemenu").
#pragma once

struct Proc;

// Runs the extras as a blocking child of the menu. When it ends the menu
// goes back to its main list, unless the extras moved the menu's script on
// (to label 18 to end the menu with the extras' choice).
void StartExtrasMenu(Proc* menu);
