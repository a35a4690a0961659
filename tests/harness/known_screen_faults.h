// Faults the screen checker finds on the road's screens that are known and
// being mended on their own, each naming its fault; the sweep and the road's
// runs accept these and fail on any other finding. An entry whose fault is
// mended matches nothing and fails nothing: remove it with the mend.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/screen_checker.h"

struct KnownScreenFault {
  // The screens the fault is found on, apart by "|": a screen of the sweep
  // or a start state of the explorer by its name, a road run's screen
  // ("main road", "chapter map", "road preparations"), or a suite of screen
  // tests ("ChapterStatusTest": its tests' findings carry "Suite.Test"). A
  // row excuses its tile on no other screen.
  const char* screens;
  ScreenChecker::Kind kind;
  const char* mentions;  // words the finding's report line holds
  const char* fault;
};

// The known fault a finding (with its report line) is, or null: a row of
// the finding's screen, kind and words. With KVD_KNOWN_FAULTS_LOG naming a
// file, each finding a row excuses is added to it as the row's number, its
// words and the screen, so that rows that excuse nothing over a run of
// every suite show (tools/known_faults_unused.sh).
const KnownScreenFault* KnownScreenFaultOf(const ScreenChecker::Finding& finding, const std::string& line);

// Whether `screen` (a finding's) is one of `screens` ("a|b|Suite").
bool ScreenNamedIn(const std::string& screen, const char* screens);

// Every row, for tools that list them.
const std::vector<KnownScreenFault>& KnownScreenFaults();

// Tiles two pictures share because their screen's own layout places both
// there, with the reason: the sweep and the screen tests of that screen
// allow them.
extern const std::vector<SharedTiles> kAllowedScreenOverlaps;

// Each finding of `checker` must be a known fault of its screen; the
// report's lines, each known one followed by its fault.
std::string ExpectOnlyKnownScreenFaults(const ScreenChecker& checker);
