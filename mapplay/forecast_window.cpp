#include "mapplay/forecast_window.h"

// NOT BUILT YET: the forecast window; the process only has to exist (the
// second screen reads its marks) and it waits.
const ProcCommand kForecastWindowScript[] = {ProcCmdName("BKSEL"), ProcCmdHalt(), ProcCmdEnd()};

// NOT BUILT YET: the forecast window's palettes.
void LoadForecastWindowPalettes() {}
