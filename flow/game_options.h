// Options read through the game flow.
#pragma once

// 1 until the game has been completed once; then 0 on an extra map, else
// option bit 12.
int IsOptionBit12Set();
