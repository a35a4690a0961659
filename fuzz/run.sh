#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/, or in the build FUZZ_BUILD
# names when it was configured with KVD_FUZZ, and runs each for about
# FUZZ_SECONDS (default 20). Corpora stay in <build>/corpus/<target>; a target
# that writes its own seeds (KVD_FUZZ_SEEDS=<directory>) fills an empty one.
# FUZZ_JOBS (default 2) caps the build's parallel jobs.
#
# With FUZZ_RUNS set, each target instead runs that many inputs from its own
# seeds alone (fewer when its source names its own KVD_FUZZ_GATE_RUNS), with
# a fixed random seed: the same inputs on every machine, so a gate that
# passed once passes again. Searching for new faults is the timed run's work.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

# The targets fuzz/CMakeLists.txt makes: one per fuzz/*_fuzz.cpp, named as
# CMake's NAME_WE names it (the file name up to its first dot).
shopt -s nullglob
targets=()
for source in fuzz/*_fuzz.cpp; do
  name=${source##*/}
  targets+=("${name%%.*}")
done
if ((${#targets[@]} == 0)); then
  echo "no fuzz/*_fuzz.cpp to build" >&2
  exit 1
fi

build=${FUZZ_BUILD:-build-fuzz}
if [ -z "${FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVD_FUZZ=ON -DKVD_SANITIZE=ON -DKVD_BUILD_TESTS=OFF -DKVD_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j "${FUZZ_JOBS:-2}" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export KVD_FUZZ_TMP=$scratch
runs=${FUZZ_RUNS:-}

# One target's run; its log is kept in the scratch folder and shown whole
# only when the target fails.
run_target() {
  local target=$1 corpus limit log
  corpus="$build/corpus/$target"
  limit=(-max_total_time="$seconds")
  if [ -n "$runs" ]; then
    corpus="$scratch/corpus-$target"
    # A target whose inputs each play many frames names a smaller count for
    # the gate in a "KVD_FUZZ_GATE_RUNS=<n>" line of its source.
    local own
    own=$(sed -n 's/.*KVD_FUZZ_GATE_RUNS=\([0-9]*\).*/\1/p' "fuzz/$target.cpp" | head -n 1)
    limit=(-runs="$runs" -seed=1)
    if [ -n "$own" ] && [ "$own" -lt "$runs" ]; then limit=(-runs="$own" -seed=1); fi
  fi
  mkdir -p "$corpus"
  if grep -q KVD_FUZZ_SEEDS "fuzz/$target.cpp" && [ -z "$(ls -A "$corpus")" ]; then
    KVD_FUZZ_SEEDS="$corpus" "$build/fuzz/$target"
  fi
  log="$scratch/$target.log"
  if ! "$build/fuzz/$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build/$target-" "$corpus" >"$log" 2>&1; then
    echo "== $target (${limit[*]})"
    cat "$log"
    echo "$target failed; the input that did it is in $build/$target-*"
    return 1
  fi
  echo "== $target (${limit[*]})"
  grep -E '^(#[0-9]+ +DONE|Done |stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
}

# The fixed-input gate runs the targets side by side (FUZZ_PARALLEL, default
# the number of cores): each input list is the same whatever runs beside it.
# A timed search runs them one after another, each with the whole machine.
parallel=1
[ -n "$runs" ] && parallel=${FUZZ_PARALLEL:-$(nproc)}
export build seconds runs scratch
export -f run_target
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target "$1"' _ {}
