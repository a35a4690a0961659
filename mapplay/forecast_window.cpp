#include "mapplay/forecast_window.h"

#include "port/core/log.h"

// NOT BUILT YET: the forecast window; the process only has to exist (the
// second screen reads its marks) and it waits.
const ProcCommand kForecastWindowScript[] = {ProcCmdName("BKSEL"), ProcCmdHalt(), ProcCmdEnd()};

// NOT BUILT YET: the forecast window's palettes.
void LoadForecastWindowPalettes() {}

// NOT BUILT YET: the forecast window; the call is noted and nothing opens.
void OpenBattleForecast(Proc*) { LogWarning("forecast window: not built yet, not opened"); }

// NOT BUILT YET: the forecast window; nothing to refresh.
void SignalForecastRefresh() {}

// NOT BUILT YET: the forecast window; nothing to close.
void CloseBattleForecast() {}

// NOT BUILT YET: the forecast window's help; the call is noted and nothing
// is shown.
MenuAction ShowForecastHelp(Proc*) {
  LogWarning("forecast help: not built yet");
  return 0;
}
