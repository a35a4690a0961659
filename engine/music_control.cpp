#include "engine/music_control.h"

// NOT BUILT YET: the channel count.
void UseSevenSoundChannels() {}
