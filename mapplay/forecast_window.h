// The battle forecast window.
#pragma once

void LoadForecastWindowPalettes();  // both sides' palettes, when the window is open
