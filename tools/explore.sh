#!/usr/bin/env bash
# Explores the road's screens for as long as it is given: every start state
# of tests/game/screen_explore_test.cpp in turn, each in a run of its own
# with its share of the time left (its reach included): breadth first, one
# step deeper than CI when the share allows, then seeded random walks, then
# the findings cut down to a shortest failing sequence while time is left.
# Prints a line per start state as it ends, every finding with its screen,
# seed and keys (the known ones with their faults) and the command that
# replays it alone, and a summary line.
#   tools/explore.sh [--full] SECONDS [FIRST_SEED] [SCREEN_FILTER]
#   KVD_EXPLORE_KEYS='KEYS[; KEYS]' tools/explore.sh [--full] replay SCREEN
# --full explores the same start states on the full road (names, numbers
# and lists at their limits, every picture sheet inked), instead of the
# main road.
# FIRST_SEED defaults to one drawn from the clock (printed); SCREEN_FILTER is
# a GoogleTest pattern over the start states ("pickunits", "*status*",
# "worldmap:base*").
# A replay plays the keys (as the report writes them: "A, Select, Up held";
# a second path after a semicolon) from the start state SCREEN and prints
# what they find. KVD_EXPLORE_PICTURES=FOLDER also writes the two pictures
# of each difference there, and the picture each path's keys end on
# (path-N.ppm).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
usage="usage: tools/explore.sh [--full] SECONDS [FIRST_SEED] [SCREEN_FILTER]
       KVD_EXPLORE_KEYS='KEYS' tools/explore.sh [--full] replay SCREEN"
prefix="Screens/ScreenExploreTest.ForAsLongAsGiven/"
if [ "${1:-}" = --full ]; then
  prefix="FullRoad/FullRoadScreenExploreTest.ForAsLongAsGiven/"
  shift
fi
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
begun=$(date +%s)
if [ "$1" = replay ]; then
  [ $# -eq 2 ] && [ -n "${KVD_EXPLORE_KEYS:-}" ] || { echo "$usage" >&2; exit 2; }
else
  [[ "$1" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
  unset KVD_EXPLORE_KEYS
fi
if [ ! -f "$build/build.ninja" ]; then
  bash "$here/tools/setup-deps.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "building game_tests ..."
cmake --build "$build" -j "$(nproc)" --target game_tests >/dev/null
tests="$build/tests/game_tests"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

report=$(mktemp)
trap 'rm -f "$report" "$report.one"' EXIT

if [ "$1" = replay ]; then
  echo "replaying from $2: $KVD_EXPLORE_KEYS"
  KVD_EXPLORE_REPORT=$report "$tests" --gtest_filter="$prefix$2" >"$report.one" 2>&1 || true
  if [ ! -s "$report" ]; then
    grep -A2 -E 'Failure' "$report.one" >&2 ||
      echo "no start state $2; the start states:" $("$tests" --gtest_list_tests --gtest_filter="$prefix*" |
        sed -n 's/^  ForAsLongAsGiven\/\([^ ]*\).*/\1/p') >&2
    exit 1
  fi
  cat "$report"
  exit 0
fi

seconds=$1
seed=${2:-$(( $(date +%s) % 100000 + 1000 ))}
screens=${3:-*}
filter=$(echo "$screens" | sed "s|[^:]*|$prefix&|g")
mapfile -t names < <("$tests" --gtest_list_tests --gtest_filter="$filter" | sed -n 's/^  ForAsLongAsGiven\/\([^ ]*\).*/\1/p')
count=${#names[@]}
[ "$count" -gt 0 ] || { echo "no start state matches $screens" >&2; exit 1; }
deadline=$(( begun + seconds ))
echo "exploring $count start state(s) in $seconds s all told, about $(( (deadline - $(date +%s)) / count )) s each" \
  "(its reach included: a few seconds more where the share is shorter), seeds from $seed"
for (( i = 0; i < count; ++i )); do
  now=$(date +%s)
  share=$(( (deadline - now) / (count - i) ))
  (( share > 0 )) || share=1
  : > "$report.one"
  KVD_EXPLORE_SECONDS=$share KVD_EXPLORE_SEED=$seed KVD_EXPLORE_REPORT="$report.one" \
    "$tests" --gtest_filter="$prefix${names[$i]}" >/dev/null 2>&1 || true
  if [ -s "$report.one" ]; then
    echo "[$(( i + 1 ))/$count] $(date +%s | awk -v b="$begun" '{print $1 - b}') s: $(head -n 1 "$report.one")"
  else
    echo "[$(( i + 1 ))/$count] ${names[$i]}: the start state was not reached (run its test for the cause)"
  fi
  cat "$report.one" >> "$report"
  rm -f "$report.one"
done
echo
cat "$report"
echo "explored $count start state(s) in $(( $(date +%s) - begun )) s of $seconds s given:" \
  "new $(grep -c '^  \[new\]' "$report" || true), known $(grep -c '^  \[known\]' "$report" || true)"
