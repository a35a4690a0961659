// Chapter event triggers and the run list.
#pragma once

#include <cstdint>

void ArmScriptedEvent(const uint8_t* script, int triggerPoint);
int GetRunListFlag(const uint8_t* script);  // 0 when the script is not in the run list
