/*
 * Holds 32 signed line values climbing from -256 to 256, the second half mirroring the first
 * negated.
 */
#include "data/raster_band_tables.h"

#include <array>

const int16_t kLevelupBandProfile[] = {
    -256, -238, -221, -204, -187, -170, -153, -136, -119, -102, -85, -68, -51, -34, -34, -17,
    17,   34,   34,   51,   68,   85,   102,  119,  136,  153,  170, 187, 204, 221, 238, 256,
};
static_assert(std::size(kLevelupBandProfile) == kLevelupBandProfileLines);
