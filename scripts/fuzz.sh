#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for a fixed
# time from its seeds: fuzz.sh [SECONDS per target, default 20]
# A target's log is build-fuzz/<target>.log; what a target found is left in
# build-fuzz/ as crash-*, timeout-* or oom-* (the input that makes it fail).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
clang=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$clang" ] || { echo "no clang: fuzzing skipped"; exit 0; }
# Inside a make jobserver (scripts/test.sh) the build takes its jobs from that pool.
parallel=(-j"$(nproc 2>/dev/null || echo 2)")
[[ ${MAKEFLAGS:-} == *jobserver* ]] && parallel=()
out=$root/build-fuzz
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="$clang" -DGRABETA_FUZZ=ON \
  -DGRABETA_TESTS=OFF -DGRABETA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(read_number_fuzz descifra_texto_fuzz list_reader_fuzz cue_sheet_fuzz playlist_fuzz
  engine_commands_fuzz)
[ -f "$root/tests/plan/reference_search_support.cpp" ] && targets+=(plan_search_fuzz)
cmake --build "$out" "${parallel[@]}" --target "${targets[@]}" >"$out/build.log" 2>&1 || {
  cat "$out/build.log"
  exit 1
}

# What each target starts from, beyond what it finds itself.
options() {
  case $1 in
  list_reader_fuzz)
    # A list file is long-winded JSON: the fuzzer starts from a whole one with a plan.
    echo -max_len=4096
    ;;
  cue_sheet_fuzz)
    # libcue prints every syntax error; the fuzzer's own report still comes through.
    echo -max_len=2048 -dict="$root/fuzz/cue_sheet.dict" -close_fd_mask=2
    ;;
  playlist_fuzz) echo -max_len=1024 ;;
  # A few dozen commands: a run's clock is bounded anyway.
  engine_commands_fuzz) echo -max_len=256 ;;
  *) echo -max_len=256 ;;
  esac
}

# The file-disc targets write their input to a file for every run: in memory where the
# machine has a tmpfs, that goes more than twice as fast.
scratch=$(mktemp -d /dev/shm/grabeta-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pids=()
for target in "${targets[@]}"; do
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  [ "$target" = list_reader_fuzz ] && cp "$root/fuzz/list_seed.json" "$corpus/seed.json"
  seeds=$root/fuzz/seeds/${target%_fuzz}
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus/"
  # shellcheck disable=SC2046
  (cd "$out" && TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=0 exec "$out/fuzz/$target" -max_total_time="$seconds" \
    -print_final_stats=1 $(options "$target") "$corpus" >"$out/$target.log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  result=0
  wait "${pids[$i]}" || result=$?
  echo "== $target, $seconds s"
  grep -E 'stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY' "$out/$target.log" || true
  if [ "$result" -ne 0 ]; then
    tail -n 40 "$out/$target.log"
    echo "$target found a fault"
    status=1
  fi
done
exit $status
