#!/usr/bin/env bash
# Makes the small test game with the fixture writer of tests/support and plays
# it: scripts/play_test_game.sh [player options]. The game is written afresh
# into build/testgame/testgame.rpgdir each time; QEL_JOBS sets the build's
# job count (default: every core). Installs missing packages as run.sh does.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/packages.sh"
qel_ensure_packages $QEL_BUILD_PACKAGES

jobs=${QEL_JOBS:-$(nproc)}
cmake -S "$here" -B "$here/build/testgame" -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=ON >/dev/null
cmake --build "$here/build/testgame" -j"$jobs" --target make_test_game
game="$here/build/testgame/testgame.rpgdir"
rm -rf "$game"
"$here/build/testgame/tests/make_test_game" "$game"
exec "$here/run.sh" "$@" "$game"
