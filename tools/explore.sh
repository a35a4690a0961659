#!/usr/bin/env bash
# Explores the road's screens for as long as it is given: every start state
# of tests/game/screen_explore_test.cpp, breadth first one step deeper than
# CI and then on seeded random walks until the time is up, the seconds
# shared among the start states. Prints every finding with its screen, seed
# and keys (cut down to a shortest failing sequence), the known ones with
# their faults; each can be replayed with the same seed.
#   tools/explore.sh SECONDS [FIRST_SEED] [SCREEN_FILTER]
# FIRST_SEED defaults to one drawn from the clock (printed); SCREEN_FILTER is
# a GoogleTest pattern over the start states ("pickunits", "*status*").
# KVD_EXPLORE_PICTURES=FOLDER also writes the two pictures of each
# difference there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
seconds=${1:?"usage: tools/explore.sh SECONDS [FIRST_SEED] [SCREEN_FILTER]"}
seed=${2:-$(( $(date +%s) % 100000 + 1000 ))}
screens=${3:-*}
if [ ! -f "$build/build.ninja" ]; then
  bash "$here/tools/setup-deps.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target game_tests >/dev/null
filter="Screens/ScreenExploreTest.ForAsLongAsGiven/$screens"
count=$("$build/tests/game_tests" --gtest_list_tests --gtest_filter="$filter" | grep -c '^  ' || true)
[ "$count" -gt 0 ] || { echo "no start state matches $screens" >&2; exit 1; }
echo "exploring $count start state(s) for $seconds s, seeds from $seed"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KVD_EXPLORE_SECONDS=$(( seconds / count )) KVD_EXPLORE_SEED=$seed \
  KVD_EXPLORE_REPORT=$report "$build/tests/game_tests" \
  --gtest_filter="$filter" >/dev/null 2>&1 || true
cat "$report"
