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
ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 300
