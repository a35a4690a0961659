#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test twice: a
# plain build and one under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
jobs=$(nproc)

# ctest starts every test in a process of its own, which hides state that one
# test leaves to the next. So each test executable of a build also runs once
# as a single process per seed, in shuffled order (the end-to-end tests start
# their own processes and stay out). Output is shown only when a run fails.
shuffle_seeds=${SHUFFLE_SEEDS:-"1 2"}
run_suites_shuffled() {
  local build=$1 suite seed log suites
  suites=$(find "$build/tests" -maxdepth 1 -type f -perm -u+x -name '*_tests' ! -name e2e_tests | sort)
  if [ -z "$suites" ]; then
    echo "no test executables in $build/tests" >&2
    return 1
  fi
  log=$(mktemp)
  while IFS= read -r suite; do
    for seed in $shuffle_seeds; do
      if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$suite" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        echo "FAILED: $suite in one process, shuffled with seed $seed" >&2
        return 1
      fi
    done
  done <<<"$suites"
  rm -f "$log"
}

# Every C++ file is formatted as .clang-format says.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
run_suites_shuffled build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVD_SANITIZE=ON -DKVD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600
run_suites_shuffled build-asan

# A short libFuzzer run over the file readers (settings, ROM check, quick saves).
FUZZ_SECONDS=${FUZZ_SECONDS:-10} bash fuzz/run.sh
