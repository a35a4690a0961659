#!/usr/bin/env bash
# Installs what the build needs, builds the program and runs it. An optional
# first argument names the ROM dump; without one the program looks for it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
# A configured build is only brought up to date (at once when it is current:
# the build tool re-runs the configure step itself when the project changed);
# the set-up checks and the configure step run for a first build, or when
# that fails.
if [ -f "$build/build.ninja" ] && cmake --build "$build" -j "$(nproc)" --target kvd >/dev/null; then
  exec "$build/kvd" "$@"
fi
bash "$here/tools/setup-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target kvd
exec "$build/kvd" "$@"
