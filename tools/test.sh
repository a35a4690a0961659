#!/usr/bin/env bash
# Installs what the build needs, then builds and runs the tests in two
# builds: a plain one and one under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
jobs=$(nproc)

# Each stage's wall time, printed as it ends, so a slow run shows where.
stage_name="" stage_start=$SECONDS
stage() {
  [ -n "$stage_name" ] && echo "stage: $stage_name took $((SECONDS - stage_start)) s"
  stage_name=$1 stage_start=$SECONDS
}

# Each test executable runs as one process per seed, in shuffled order, so
# that a test which leans on what another left behind fails (the end-to-end
# tests, which start processes or windows of their own, run through ctest
# instead); the executables run side by side. Arguments: the build, a
# GoogleTest filter for every suite, the suites to split into shards (each
# shard shuffled in a process of its own, so that one long suite does not
# hold a core while the others have ended), their number of shards, and the
# suites to run (all of the build's but the end-to-end ones when empty).
# Output is shown only when a run fails.
shuffle_seeds=${SHUFFLE_SEEDS:-1}
run_suites_shuffled() {
  local build=$1 filter=${2:-*} sharded=${3:-} shards=${4:-2} only=${5:-} suites runs suite shard
  if [ -n "$only" ]; then
    suites=""
    for suite in $only; do suites+="$build/tests/$suite"$'\n'; done
  else
    suites=$(find "$build/tests" -maxdepth 1 -type f -perm -u+x -name '*_tests' ! -name '*e2e_tests' | sort)
  fi
  if [ -z "$suites" ]; then
    echo "no test executables in $build/tests" >&2
    return 1
  fi
  runs=""
  for suite in $suites; do
    if [[ " $sharded " == *" $(basename "$suite") "* ]]; then
      for ((shard = 0; shard < shards; shard++)); do runs+="$suite $shard $shards"$'\n'; done
    else
      runs+="$suite 0 1"$'\n'
    fi
  done
  SHUFFLE_SEEDS=$shuffle_seeds FILTER=$filter xargs -P "$jobs" -L 1 bash -c '
    suite=$1 shard=$2 shards=$3
    log=$(mktemp)
    for seed in $SHUFFLE_SEEDS; do
      if ! GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$suite" --gtest_filter="$FILTER" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
        >"$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        echo "FAILED: $suite (shard $shard of $shards) in one process, shuffled with seed $seed" >&2
        exit 255
      fi
    done
    rm -f "$log"' _ <<<"${runs%$'\n'}"
}

# Every benchmark of a build runs once, briefly, in a process of its own (the
# processes side by side), so that one which aborts, stops with an error or
# leans on what another benchmark left behind fails the gate. Names are
# matched whole, as regular expressions with their special characters
# escaped. BENCH_MIN_TIME is in seconds (this version of the library takes a
# plain number).
bench_min_time=${BENCH_MIN_TIME:-0.01}
run_benchmarks_alone() {
  local build=$1 exe names
  for exe in "$build/bench/kvd_bench" "$build/bench/kvd_desktop_bench"; do
    if ! names=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" --benchmark_list_tests=true); then
      echo "FAILED: $exe --benchmark_list_tests" >&2
      return 1
    fi
    sed -e 's/[][\\.*^$+?(){}|]/\\&/g' -e 's/^/^/' -e 's/$/$/' <<<"$names" |
      BENCH=$exe BENCH_MIN_TIME=$bench_min_time xargs -d '\n' -P "$jobs" -I{} bash -c '
        log=$(mktemp)
        if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
          "$BENCH" --benchmark_filter="$1" --benchmark_min_time="$BENCH_MIN_TIME" >"$log" 2>&1; then
          cat "$log"
          rm -f "$log"
          echo "FAILED: $BENCH --benchmark_filter=\"$1\", alone" >&2
          exit 255
        fi
        rm -f "$log"' _ {}
  done
}

# Every C++ file is formatted as .clang-format says.
stage format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Both builds keep line tables only (-g1): a failure's stack still names its
# lines, and the compile takes markedly less time than with full debug
# information.
line_tables_flags="-O2 -g1 -DNDEBUG"

stage "plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVD_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$line_tables_flags" >/dev/null
# The plain build makes what runs only there: the program with its window
# tests, the headless end-to-end runs, the game suite (whose roads' walks
# check the screens' pictures and words, too slow to run under the
# sanitizers) and the benchmarks. The other suites run in the sanitizer
# build alone: the same game code, under both sanitizers.
plain_suites="game_tests"
cmake --build build -j "$jobs" --target kvd kvd_test_rom $plain_suites e2e_tests headless_e2e_tests \
  second_screen_e2e_tests kvd_bench kvd_desktop_bench
stage "plain tests"
# The synthetic road's window tests play in real time and leave much of a
# core idle: they run beside the other tests, not after them. Listing the
# tests first lets ctest find each executable's tests once, before the two
# runs share the build.
road_windows='^e2e\.(MainRoad|Road[A-Za-z]+)EndToEndTest\.'
ctest --test-dir build -N -L e2e >/dev/null
ctest --test-dir build -j 2 --output-on-failure --timeout 600 -R "$road_windows" &
road_windows_run=$!
others_status=0
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600 -L e2e -E "$road_windows" || others_status=$?
# The game suite, shuffled, in twice as many shards as there are cores:
# most of its time is the roads' walks, which differ in length, and smaller
# shards end closer together.
game_shards=$((2 * jobs))
run_suites_shuffled build "*" game_tests "$game_shards" "$plain_suites" || others_status=$?
road_windows_status=0
wait "$road_windows_run" || road_windows_status=$?
if [ "$others_status" -ne 0 ] || [ "$road_windows_status" -ne 0 ]; then
  echo "FAILED: plain tests" >&2
  exit 1
fi
# The roads' walks that check their pictures and words, on the main road and
# the full road (the screen sweep, the screen explorer's fixed runs, the
# preparations', the opening's and the status pages' readings) and the
# explorer's own proofs (a small screen drawn straight into console memory,
# almost no game code) run in the plain build only; under the sanitizers the
# game code they reach runs in the road's headless twin and in the screens'
# own suites.
road_readings='Screens/ScreenSweepTest.*:Screens/ScreenExploreTest.*:FullRoad/FullRoadScreenSweepTest.*:FullRoad/FullRoadScreenExploreTest.*:ScreenExplorerProofTest.*:RoadPreparationsTest.*:Roads/RoadReadingTest.*:RoadStatusPagesTest.*'
stage "plain benchmarks"
run_benchmarks_alone build

# The sanitizer build is Clang's, with libFuzzer's coverage, so the fuzz
# targets come from it too. It builds every suite: here they run whole,
# shuffled, and the end-to-end tests through ctest, but for the synthetic
# road's window tests: they play in real time, and the game code they reach
# is the road's headless twin's, which the suites run.
stage "sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVD_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$line_tables_flags" \
  -DKVD_SANITIZE=ON -DKVD_FUZZ=ON -DKVD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# The sanitizer build's suites run beside the fuzz gate, which fills the
# core one long suite leaves idle towards their end; the fuzz gate's output
# shows once it ends. It is a short libFuzzer run over the file, save and
# script readers: a fixed number of inputs from fixed seeds, so that it
# gives the same answer on every machine, whatever runs beside it. Longer
# searches: FUZZ_SECONDS=600 bash fuzz/run.sh. The end-to-end runs follow
# alone: some of them are timed.
stage "sanitizer suites and fuzz"
fuzz_log=$(mktemp)
trap 'rm -f "$fuzz_log"' EXIT
FUZZ_BUILD=build-asan FUZZ_RUNS=${FUZZ_RUNS:-10000} bash fuzz/run.sh >"$fuzz_log" 2>&1 &
fuzz_run=$!
suites_status=0
# Every test but the roads' walks, shuffled; the game suite, the longest,
# in two shards.
run_suites_shuffled build-asan "-$road_readings" game_tests 2 || suites_status=$?
fuzz_status=0
wait "$fuzz_run" || fuzz_status=$?
cat "$fuzz_log"
if [ "$suites_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  echo "FAILED: sanitizer suites or fuzz" >&2
  exit 1
fi
stage "sanitizer end-to-end tests"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L e2e -E "$road_windows"
stage done
