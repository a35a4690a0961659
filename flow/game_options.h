// Options read through the game flow.
#pragma once

// 1 until the game has been completed once; then 0 on an extra map, else
// option bit 12. Moving units take the A button's speed-up only while it is
// 0.
int IsOptionBit12Set();

// Frames per character of the text engines by the text-speed option
// (options bits 5-6: 8, 4, 1, 0).
int GetTextSpeedFrames();
