#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test. Installs missing Debian packages first (needs root then).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
qel_ensure_packages $QEL_BUILD_PACKAGES $QEL_TEST_PACKAGES

# One job count for every phase (QEL_JOBS overrides it, e.g. on a shared machine).
jobs=${QEL_JOBS:-$(nproc)}
export QEL_JOBS=$jobs
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_TESTS=ON >/dev/null
cmake --build build/test -j"$jobs"

# The benchmarks are built (not run) in release mode so that they keep compiling.
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF -DQEL_BENCH=ON >/dev/null
cmake --build build/bench -j"$jobs"

# The readers of outside files run under libFuzzer for a short fixed time,
# side by side.
scripts/fuzz.sh 30

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The tests run with a home and a temporary folder that start empty and must
# be empty again at the end: a test writes only into folders of its own,
# never into the home or the settings of whoever runs it. Open to all users,
# as the system's temporary folder is, for the tests that drop to an
# unprivileged user.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qelmarin-tests.XXXXXX")
chmod 755 "$scratch"
status=0
env -u XDG_CONFIG_HOME HOME="$scratch" TMPDIR="$scratch" \
    ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 300 || status=$?
left=$(cd "$scratch" && find . -mindepth 1 -maxdepth 2 | sed 's|^\./||' | sort)
if [ -n "$left" ]; then
    echo "test.sh: the tests left these in their HOME and TMPDIR ($scratch):" >&2
    printf '%s\n' "$left" | head -n 40 | sed 's/^/  /' >&2
    [ "$(printf '%s\n' "$left" | wc -l)" -le 40 ] || echo "  ..." >&2
    exit 1
fi
rmdir "$scratch"
exit "$status"
