// Placement of the game's globals. Plain .data and .bss of game code are
// gathered by the linker into kvd_data and kvd_bss; globals the console kept
// in external work RAM carry EWRAM_DATA. All are plain data: a restart and a
// quick load copy raw bytes over them.
#pragma once

#define EWRAM_DATA __attribute__((section("ewram_data")))
