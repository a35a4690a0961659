// Options read through the game flow.
#pragma once

// 1 until the game has been completed once; then 0 on an extra map, else
// option bit 12. Moving units take the A button's speed-up only while it is
// 0.
int IsOptionBit12Set();
