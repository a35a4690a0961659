// Options read through the game flow.
#pragma once

// 1 until the game has been completed once; then 0 on an extra map, else
// option bit 12.
int IsOptionBit12Set();

// Frames per character of the text engines by the text-speed option
// (options bits 5-6: 8, 4, 1, 0).
int GetTextSpeedFrames();
