#!/usr/bin/env bash
# Installs what the build needs, builds the program and runs it. An optional
# first argument names the ROM dump; without one the program looks for it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
# A current build starts at once: the set-up checks and the configure step
# run only when something is to be built.
if [ -x "$build/kvd" ] && [ -f "$build/build.ninja" ] && command -v ninja >/dev/null &&
  ninja -C "$build" -n kvd 2>/dev/null | grep -q '^ninja: no work to do'; then
  exec "$build/kvd" "$@"
fi
bash "$here/tools/setup-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kvd
exec "$build/kvd" "$@"
