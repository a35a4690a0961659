// Faults the screen checker finds on the road's screens that are known and
// being mended on their own, each naming its fault; the sweep and the road's
// runs accept these and fail on any other finding. An entry whose fault is
// mended matches nothing and fails nothing: remove it with the mend.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/screen_checker.h"

struct KnownScreenFault {
  const char* screen;  // the sweep's screen name; empty: any
  ScreenChecker::Kind kind;
  const char* mentions;  // words the finding's report line holds
  const char* fault;
};

// The known fault a finding (with its report line) is, or null. With
// `anyScreen`, entries match findings of any screen (runs that name no
// screens of the sweep).
const KnownScreenFault* KnownScreenFaultOf(const ScreenChecker::Finding& finding, const std::string& line,
                                           bool anyScreen = false);

// Tiles two pictures share because their screen's own layout places both
// there, with the reason: the sweep and the screen tests of that screen
// allow them.
extern const std::vector<SharedTiles> kAllowedScreenOverlaps;

// Each finding of `checker` must be a known fault (of any screen with
// `anyScreen`); the report's lines, each known one followed by its fault.
std::string ExpectOnlyKnownScreenFaults(const ScreenChecker& checker, bool anyScreen = false);
