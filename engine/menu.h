// The menu engine.
#pragma once

void FreezeMenu();  // flag 0x40 of the first menu proc
void UnfreezeMenu();
