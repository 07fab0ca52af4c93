#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time:
# fuzz.sh [SECONDS per target, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
clang=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$clang" ] || { echo "no clang: fuzzing skipped"; exit 0; }
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER="$clang" -DGRABETA_FUZZ=ON \
  -DGRABETA_TESTS=OFF -DGRABETA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(read_number_fuzz descifra_texto_fuzz list_reader_fuzz)
[ -f "$root/tests/plan/reference_search_support.cpp" ] && targets+=(plan_search_fuzz)
cmake --build "$root/build-fuzz" -j"$jobs" --target "${targets[@]}"
for target in "${targets[@]}"; do
  corpus="$root/build-fuzz/corpus-$target"
  mkdir -p "$corpus"
  max_len=256
  if [ "$target" = list_reader_fuzz ]; then
    # A list file is long-winded JSON: the fuzzer starts from a whole one with a plan.
    max_len=4096
    cp "$root/fuzz/list_seed.json" "$corpus/seed.json"
  fi
  echo "== $target, $seconds s"
  log="$root/build-fuzz/$target.log"
  status=0
  ASAN_OPTIONS=detect_leaks=0 "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" \
    -max_len="$max_len" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "$target found a fault"
    exit 1
  fi
done
