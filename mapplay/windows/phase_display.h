// What every phase opens with: the camera placed where the phase begins, the
// phase banner, and the title shown when play runs straight into another
// chapter; also the camera step after the status screen.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kPhaseStartCameraScript[];
extern const ProcCommand kPhaseBannerScript[];  // plays the phase's music at its end
extern const ProcCommand kChapterChangeTitleScript[];
extern const ProcCommand kAdjustCameraFromStatusScript[];  // "ADJUSTSFROMXI"
