// The console's picture: the renderer run over the visible lines with the
// layers the display mode selects.
#pragma once

#include <cstdint>

// Renders the 160 visible lines at `width` pixels (the output's stride too)
// and returns the renderer's output buffer.
uint32_t* RenderConsoleFrame(int width);
