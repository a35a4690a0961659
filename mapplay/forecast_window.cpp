#include "mapplay/forecast_window.h"

// NOT BUILT YET: the forecast window; it is never open.
void LoadForecastWindowPalettes() {}
