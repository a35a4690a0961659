// Palette cycles: size / 2 colours of a source turned one step into the
// palette buffer every `interval` frames.
#pragma once

#include <cstdint>

struct Proc;

Proc* StartPaletteCycle(const uint16_t* source, int destinationOffset, int size, int interval, Proc* parent);
void StartPaletteRotation(const uint16_t* source, int destinationOffset, int size, int interval,
                          Proc* parent);  // the same, turning the other way
void EndPaletteCycles();
