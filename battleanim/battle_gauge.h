// The battle gauge: the HP numbers and bars of both sides under the scene.
#pragma once

void EnableEkrGauge();
void DisableEkrGauge();
void HideEkrGaugePanels();
void ShowEkrGaugeLeftPanel();
void StartEkrGauge();
void EndEkrGauge();
void HideEkrGaugeLeftPanel();
void HideEkrGaugeRightPanel();
void SetEkrGaugePriority(int priority);
