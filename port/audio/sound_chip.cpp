#include <cstring>

#include "port/core/hardware_state.h"

// NOT BUILT YET: the synthesis itself; resetting the record is all a restart needs.
void ResetSoundChipState() { std::memset(&gHardwareState.sound, 0, sizeof gHardwareState.sound); }

// NOT BUILT YET: tone channels, direct sound, filtering and the audio stream.
void MixSoundChipFrame() {}
