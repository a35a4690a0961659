#include "mapplay/phase_display.h"

#include "mapplay/battle_map_main.h"

// NOT BUILT YET: the phase-start camera; it ends at once.
const ProcCommand kPhaseStartCameraScript[] = {ProcCmdEnd()};

// NOT BUILT YET: the phase banner shows nothing; only its music at the end.
static void PlayBannerMusic(Proc*) { PlayPhaseMusic(); }
const ProcCommand kPhaseBannerScript[] = {ProcCmdCall(PlayBannerMusic), ProcCmdEnd()};

// NOT BUILT YET: the chapter-change title shows nothing.
const ProcCommand kChapterChangeTitleScript[] = {ProcCmdEnd()};

// NOT BUILT YET: the camera step after the status screen does nothing.
const ProcCommand kAdjustCameraFromStatusScript[] = {ProcCmdName("ADJUSTSFROMXI"), ProcCmdSleep(1),
                                                     ProcCmdEnd()};
