#!/usr/bin/env bash
# Installs what the build needs, then builds and runs the tests in two
# builds: a plain one and one under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
jobs=$(nproc)

# Each stage's wall time, printed as it ends, so a slow run shows where,
# and again in the report at the end.
stage_name="" stage_start=$SECONDS stage_report=""
stage() {
  if [ -n "$stage_name" ]; then
    echo "stage: $stage_name took $((SECONDS - stage_start)) s"
    stage_report+=$(printf '  %-28s %5d s' "$stage_name" $((SECONDS - stage_start)))$'\n'
  fi
  stage_name=$1 stage_start=$SECONDS
}

# Every test runs within a limit of its own: a ctest test within its
# TIMEOUT (tests/CMakeLists.txt gives each group of end-to-end tests the
# limit its measured time calls for; ctest_timeout for any other), a
# suite's process within the limit run_suites_shuffled is given, so that a
# hang fails as a hang. The tests' times and limits are kept in `times`;
# the report at the end shows the stages and the slowest tests and
# processes beside their limits, so that a test growing towards its limit
# shows before it fails. A test should take at most a third of its limit
# on a busy two-core machine.
ctest_timeout=600
# The suites' processes' limits, three times and more the slowest's time
# on a busy two-core machine: a game suite's shard (of four in the plain
# build, of two in the sanitizer build) took up to 240 s there, any other
# suite's process up to 100 s (the battle animations' suite, sanitized).
game_shard_limit=900
suite_limit=360
times=$(mktemp -d)
report() {
  [ -n "$stage_report" ] || return 0
  echo
  echo "stages:"
  printf '%s' "$stage_report"
  echo "the five slowest tests (seconds, limit, share of the limit):"
  cmake -DTIMES_DIR="$times" -P tools/test_times.cmake
  sort -t $'\t' -k1,1 -g -r "$times/tests.tsv" | head -n 5 |
    awk -F '\t' '{ printf "  %7.1f s of %4d s %3.0f%%  %s\n", $1, $2, 100 * $1 / $2, $3 }'
  if [ -s "$times/processes.tsv" ]; then
    echo "the five slowest suite processes (seconds, limit, share of the limit):"
    sort -t $'\t' -k1,1 -g -r "$times/processes.tsv" | head -n 5 |
      awk -F '\t' '{ printf "  %7.1f s of %4d s %3.0f%%  %s\n", $1, $2, 100 * $1 / $2, $3 }'
  fi
}
finish() {
  local status=$?
  if [ -n "$stage_name" ] && [ "$stage_name" != done ]; then stage "stopped"; fi
  report || true
  rm -rf "$times"
  exit "$status"
}
trap finish EXIT

# ctest with the given arguments, its tests' times and limits kept for the
# report as those of `label`'s build.
run_ctest() {
  local label=$1 run
  shift
  run=$(mktemp -u "$times/ctest.XXXXXX")
  ctest "$@" --show-only=json-v1 >"$run.ctest.json"
  printf '%s\n%s\n' "$label" "$ctest_timeout" >"$run.label"
  ctest "$@" --output-on-failure --timeout "$ctest_timeout" --output-junit "$run.junit.xml"
}

# Each test executable runs as one process per seed, in shuffled order, so
# that a test which leans on what another left behind fails (the end-to-end
# tests, which start processes or windows of their own, run through ctest
# instead); the executables run side by side. Arguments: the build, a
# GoogleTest filter for every suite, the suites to split into shards (each
# shard shuffled in a process of its own, so that one long suite does not
# hold a core while the others have ended), their number of shards and each
# shard's limit in seconds, the other processes' limit, and the suites to
# run (all of the build's but the end-to-end ones when empty). A process
# that outlives its limit is ended and fails the run. Output is shown only
# when a run fails.
shuffle_seeds=${SHUFFLE_SEEDS:-1}
run_suites_shuffled() {
  local build=$1 filter=$2 sharded=$3 shards=$4 shard_limit=$5 limit=$6 only=${7:-} suites runs suite shard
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
      for ((shard = 0; shard < shards; shard++)); do runs+="$suite $shard $shards $shard_limit"$'\n'; done
    else
      runs+="$suite 0 1 $limit"$'\n'
    fi
  done
  SHUFFLE_SEEDS=$shuffle_seeds FILTER=$filter TIMES=$times BUILD=$build xargs -P "$jobs" -L 1 bash -c '
    suite=$1 shard=$2 shards=$3 limit=$4
    log=$(mktemp)
    for seed in $SHUFFLE_SEEDS; do
      label="$(basename "$suite") shard $((shard + 1))/$shards, seed $seed ($BUILD)"
      run=$(mktemp -u "$TIMES/suite.XXXXXX")
      echo "$limit $label" >"$run.limit"
      start=$EPOCHREALTIME status=0
      GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 10 "$limit" "$suite" --gtest_filter="$FILTER" --gtest_shuffle --gtest_random_seed="$seed" \
        --gtest_brief=1 --gtest_output="xml:$run.gtest.xml" >"$log" 2>&1 || status=$?
      awk -v from="$start" -v to="$EPOCHREALTIME" -v limit="$limit" -v label="$label" \
        '"'"'BEGIN { printf "%.1f\t%s\t%s\n", to - from, limit, label }'"'"' >>"$TIMES/processes.tsv"
      if [ "$status" -ne 0 ]; then
        cat "$log"
        rm -f "$log"
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
          echo "TIMED OUT: $suite (shard $shard of $shards, seed $seed) outlived its limit of $limit s" >&2
        else
          echo "FAILED: $suite (shard $shard of $shards) in one process, shuffled with seed $seed" >&2
        fi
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
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 64 -P "$jobs" clang-format --dry-run --Werror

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
run_ctest build --test-dir build -j 2 -R "$road_windows" &
road_windows_run=$!
others_status=0
run_ctest build --test-dir build -j "$jobs" -L e2e -E "$road_windows" || others_status=$?
# The game suite, shuffled, in twice as many shards as there are cores:
# most of its time is the roads' walks, which differ in length, and smaller
# shards end closer together.
game_shards=$((2 * jobs))
run_suites_shuffled build "*" game_tests "$game_shards" "$game_shard_limit" "$suite_limit" "$plain_suites" ||
  others_status=$?
road_windows_status=0
wait "$road_windows_run" || road_windows_status=$?
if [ "$others_status" -ne 0 ] || [ "$road_windows_status" -ne 0 ]; then
  echo "FAILED: plain tests" >&2
  exit 1
fi
# The roads' walks that check their pictures and words, on the main road and
# the full road (the screen sweep, the screen explorer's fixed runs, the
# preparations', the opening's, the status pages' and the options screen's
# readings) and the
# explorer's own proofs (a small screen drawn straight into console memory,
# almost no game code) run in the plain build only; under the sanitizers the
# game code they reach runs in the road's headless twin and in the screens'
# own suites.
road_readings='Screens/ScreenSweepTest.*:Screens/ScreenExploreTest.*:FullRoad/FullRoadScreenSweepTest.*:FullRoad/FullRoadScreenExploreTest.*:ScreenExplorerProofTest.*:RoadPreparationsTest.*:Roads/RoadReadingTest.*:RoadStatusPagesTest.*:Roads/RoadOptionsTest.*'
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
fuzz_log=$times/fuzz.log
FUZZ_BUILD=build-asan FUZZ_RUNS=${FUZZ_RUNS:-10000} bash fuzz/run.sh >"$fuzz_log" 2>&1 &
fuzz_run=$!
suites_status=0
# Every test but the roads' walks, shuffled; the game suite, the longest,
# in two shards.
run_suites_shuffled build-asan "-$road_readings" game_tests 2 "$game_shard_limit" "$suite_limit" ||
  suites_status=$?
fuzz_status=0
wait "$fuzz_run" || fuzz_status=$?
cat "$fuzz_log"
if [ "$suites_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  echo "FAILED: sanitizer suites or fuzz" >&2
  exit 1
fi
stage "sanitizer end-to-end tests"
run_ctest build-asan --test-dir build-asan -j "$jobs" -L e2e -E "$road_windows"
stage done
