// The trap list: ballistas, walls, timed traps and other map objects.
#pragma once

int BallistaEntryDataByte(int entry);  // the item kind byte of trap entry `entry`
