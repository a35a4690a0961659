/*
 * Keeps one constant row of ROM addresses for each direction a map sprite can fly in.
 */
#include "data/map_sprite_flight_table.h"

#include <array>

// Odd rows hold 0 in all three near columns, so test for 0 before using one. Rows 1-3 share their
// side scripts, rows 5-7 another set. The right scripts lie below the left ones in the ROM (row 0:
// 0x08813D64 against 0x08813D88), so don't reorder columns by address.
const MapSpriteFlightRow kMapSpriteFlightRows[] = {
    // graphics near, far; scripts near in, out; left in, out; right in, out
    {0x080DC280, 0x080DC70C, 0x088134B4, 0x0881351C, 0x08813D88, 0x08813DD0, 0x08813D64, 0x08813DAC},  // 0
    {0, 0x080DCB64, 0, 0, 0x08814BEC, 0x08814C7C, 0x08814BA4, 0x08814C34},                             // 1
    {0x080DC280, 0x080DCB64, 0x088134D4, 0x0881353C, 0x08814BEC, 0x08814C7C, 0x08814BA4, 0x08814C34},  // 2
    {0, 0x080DCB64, 0, 0, 0x08814BEC, 0x08814C7C, 0x08814BA4, 0x08814C34},                             // 3
    {0x080DBD7C, 0x080DD098, 0x08812824, 0x08812848, 0x088153F0, 0x08815438, 0x088153CC, 0x08815414},  // 4
    {0, 0x080DCB64, 0, 0, 0x08814C10, 0x08814CA0, 0x08814BC8, 0x08814C58},                             // 5
    {0x080DC280, 0x080DCB64, 0x088134F8, 0x08813560, 0x08814C10, 0x08814CA0, 0x08814BC8, 0x08814C58},  // 6
    {0, 0x080DCB64, 0, 0, 0x08814C10, 0x08814CA0, 0x08814BC8, 0x08814C58},                             // 7
};
static_assert(std::size(kMapSpriteFlightRows) == kMapSpriteFlightDirections);
