#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp with clang (libFuzzer, ASan, UBSan) in
# build/fuzz and runs each for the given seconds (default 30) on a copy of its
# seed corpus tests/fuzz/<name>/. Fails on any crash, leak, hang or excess memory.
#
# The targets run side by side, one per core (QEL_JOBS, default every core),
# so the phase takes about the given time whatever their number, as long as
# there are no more targets than cores; beyond that they run in waves. The
# build uses the same job count.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${QEL_JOBS:-$(nproc)}

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQEL_FUZZ=ON -DQEL_TESTS=OFF -DQEL_BENCH=OFF >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build build/fuzz -j"$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target on a fresh copy of its corpus; its exit status goes to
# build/fuzz/<name>.status.
fuzz_one() {
  local target=$1 name=${1%_fuzz}
  local corpus=build/fuzz/corpus/$name artifacts=build/fuzz/artifacts/$name
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "tests/fuzz/$name" ]; then cp -R "tests/fuzz/$name/." "$corpus/"; fi
  local status=0
  build/fuzz/fuzzers/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" > "build/fuzz/$name.log" 2>&1 || status=$?
  echo "$status" > "build/fuzz/$name.status"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== fuzzing ${target%_fuzz} for ${seconds}s"
  rm -f "build/fuzz/${target%_fuzz}.status"
  fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  if [ "$(cat "build/fuzz/$name.status" 2>/dev/null || echo missing)" != 0 ]; then
    echo "!! $name failed; see build/fuzz/$name.log and build/fuzz/artifacts/$name/" >&2
    tail -n 40 "build/fuzz/$name.log" >&2
    status=1
  fi
done
exit $status
