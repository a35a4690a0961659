// The frame driver: one call plays out a whole console frame.
#pragma once

#include <cstdint>

void Port_RunFrame();
void BindPpuToConsoleMemory();
void ClearInFrameFlag();
