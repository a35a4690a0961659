/*
 * Defines the single hardware state object, placed in the section kvd_state.
 */
#include "port/core/hardware_state.h"

__attribute__((section("kvd_state"))) HardwareState gHardwareState;
