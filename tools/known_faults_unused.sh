#!/usr/bin/env bash
# Lists the known-fault rows (tests/harness/known_screen_faults.cpp) that
# excuse nothing: runs every suite whose screen checker holds its findings
# against the rows (the screen and link tests, the battle scenes, the
# headless end-to-end runs, the sweep, the explorer's CI start states on
# both roads and the road runs), each finding a row excuses logged, and
# prints each row no finding used. A row found only by longer explorations
# (tools/explore.sh) shows here too: say so in its comment or remove it.
#   tools/known_faults_unused.sh
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
cmake --build "$build" -j "$(nproc)" --target screens_tests link_tests battleanim_tests headless_e2e_tests \
  game_tests >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
log=$(mktemp)
rows=$(mktemp)
trap 'rm -f "$log" "$rows"' EXIT
export KVD_KNOWN_FAULTS_LOG=$log
for suite in screens link battleanim; do "$build/tests/${suite}_tests" >/dev/null 2>&1 || true; done
"$build/tests/headless_e2e_tests" >/dev/null 2>&1 || true
KVD_KNOWN_FAULTS_LIST=$rows "$build/tests/game_tests" \
  --gtest_filter='*ScreenSweepTest.*:*ScreenExploreTest.FindsOnlyTheKnownFindings/*:MainRoad*:RoadPreparations*:KnownScreenFaultsTest.*' \
  >/dev/null 2>&1 || true
unused=0
while IFS=$'\t' read -r row mentions; do
  if ! cut -f1 "$log" | grep -qx "$row"; then
    echo "row $row excuses nothing: \"$mentions\""
    unused=$((unused + 1))
  fi
done <"$rows"
echo "$(wc -l <"$rows") rows, $unused excuse nothing"
