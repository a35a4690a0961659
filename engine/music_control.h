// Background music control.
#pragma once

void UseSevenSoundChannels();  // the channel count songs start with
