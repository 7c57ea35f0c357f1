#!/usr/bin/env bash
# Builds the player (release) and runs it: ./run.sh [options] [game.rpg | game.rpgdir]
# Installs missing Debian packages first (needs root then).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/packages.sh"
qel_ensure_packages $QEL_BUILD_PACKAGES

# QEL_JOBS sets the build's job count, as for ./test.sh (default: every core).
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF >/dev/null
cmake --build "$here/build/release" -j"${QEL_JOBS:-$(nproc)}"
exec "$here/build/release/src/qelmarin" "$@"
