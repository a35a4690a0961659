#!/usr/bin/env bash
# Installs what the build needs, builds the program and runs it. An optional
# first argument names the ROM dump; without one the program looks for it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/setup-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target kvd
exec "$here/build/kvd" "$@"
