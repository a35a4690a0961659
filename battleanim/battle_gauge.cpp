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

// NOT BUILT YET: the gauge; only recorded.
void StartEkrGauge() { NotBuilt("battle gauge", "StartEkrGauge", {}); }

// NOT BUILT YET: the gauge; only recorded.
void EndEkrGauge() { NotBuilt("battle gauge", "EndEkrGauge", {}); }

// NOT BUILT YET: the gauge panels; only recorded.
void HideEkrGaugeLeftPanel() { NotBuilt("battle gauge", "HideEkrGaugeLeftPanel", {}); }

// NOT BUILT YET: the gauge panels; only recorded.
void HideEkrGaugeRightPanel() { NotBuilt("battle gauge", "HideEkrGaugeRightPanel", {}); }

// NOT BUILT YET: the gauge's sprites; only recorded.
void SetEkrGaugePriority(int priority) { NotBuilt("battle gauge", "SetEkrGaugePriority", {priority}); }
