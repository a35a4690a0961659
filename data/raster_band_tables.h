// The program's profile of the level-up band that opens up line by line.
#pragma once

#include <cstdint>

constexpr int kLevelupBandProfileLines = 32;  // lines 40-71
extern const int16_t kLevelupBandProfile[kLevelupBandProfileLines];
