#include "battleanim/battle_gauge.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the gauge; only recorded.
void EnableEkrGauge() { NotBuilt("battle gauge", "EnableEkrGauge", {}); }

// NOT BUILT YET: the gauge; only recorded.
void DisableEkrGauge() { NotBuilt("battle gauge", "DisableEkrGauge", {}); }

// NOT BUILT YET: the gauge panels; only recorded.
void HideEkrGaugePanels() { NotBuilt("battle gauge", "HideEkrGaugePanels", {}); }

// NOT BUILT YET: the gauge panels; only recorded.
void ShowEkrGaugeLeftPanel() { NotBuilt("battle gauge", "ShowEkrGaugeLeftPanel", {}); }
