#!/usr/bin/env bash
# Everything CI checks, in stages that run side by side wherever one does not wait for
# another (.ci/run runs this):
#   style        clang-format over every .cpp and .h
#   build        warnings as errors, tests and benchmarks (build/)
#   tidy         clang-tidy over src/ (needs build/ configured, not built)
#   tests        every ctest test of build/
#   pipewire-tests  the sound suites of build/ once more, on a PipeWire stack
#   package      the Debian package of build/, checked (and installed, as root)
#   asan-build   AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)
#   asan-tests   every ctest test there
#   tsan-build   ThreadSanitizer, the suites of the reader, ring, source, renderer,
#                players and device (build-tsan/)
#   tsan-tests   their tests
#   fuzz         the libFuzzer targets (build-fuzz/), GRABETA_FUZZ_SECONDS each (20)
# Each stage writes build-logs/<stage>.log; the summary gives each stage's wall time and
# CPU time, then the log of every stage that failed, then ctest's closing lines. Fails
# when any stage fails. The builds share one pool of compile jobs (the machine's CPUs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
# The sound tests start a sound server each (scripts/with-sound-server.sh); the others
# find none, as on a machine without sound, or the one of the session.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/grabeta-runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc 2>/dev/null || echo 2)
logs=$root/build-logs
rm -rf "$logs"
mkdir -p "$logs"

# GNU make's jobserver: every make below (the CMake builds) takes its jobs from this one
# pool of $jobs tokens (one each is its own) instead of starting $jobs of its own.
pool=$(mktemp -u)
mkfifo "$pool"
exec 3<>"$pool"
rm -f "$pool"
[ "$jobs" -gt 1 ] && printf "%$((jobs - 1))s" "" >&3
export MAKEFLAGS="-j$jobs --jobserver-auth=3,3"
# The tests play and record in real time: the builds, clang-tidy and the fuzzers yield
# the CPU to them, and as root the tests also go before anything else on the machine.
background=(nice -n 10)
idle=(nice -n 19)
urgent=()
[ "$(id -u)" -eq 0 ] && urgent=(nice -n -10)

seconds_of() { # "1m2.500s" -> 62.5
  awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); printf "%.1f", p[1] * 60 + p[2] }'
}

# stage NAME COMMAND...: runs one stage, its output in build-logs/NAME.log, and notes its
# exit status, wall time and CPU time (its own and its children's) in NAME.result.
stage() {
  local name=$1
  shift
  local started=$SECONDS
  echo "-- $name started"
  local status=0
  (
    status=0
    "$@" || status=$?
    # The CPU time of everything the stage ran and waited for (times's second line).
    times >"$logs/$name.times"
    read -r user sys < <(tail -n 1 "$logs/$name.times")
    echo "$status $((SECONDS - started)) $(seconds_of "$user") $(seconds_of "$sys")" >"$logs/$name.result"
    exit "$status"
  ) >"$logs/$name.log" 2>&1 </dev/null || status=$?
  echo "-- $name $([ $status -eq 0 ] && echo passed || echo FAILED) after $((SECONDS - started)) s"
  return $status
}

configure_folder() { # FOLDER OPTIONS...
  local folder=$1
  shift
  cmake -S "$root" -B "$root/$folder" "$@" >/dev/null
}

# The suites that play sound, on the server Debian's desktop runs: PipeWire, with
# WirePlumber and its PulseAudio service (scripts/with-sound-server.sh). Side by side with
# the tests stage, on half the CPUs: nearly all of it is the tapes recording in real time.
# ctest runs them from a folder of their own, so that its logs and its record of each
# test's time are not those of the tests stage.
# (A command, not a function: the stage may run it through nice.)
pipewire_folder=$root/build/pipewire-ctest
pipewire_tests=(env GRABETA_SOUND_SERVER=pipewire ctest --test-dir "$pipewire_folder"
  --output-on-failure -j"$(((jobs + 1) / 2))" -L '^(core|widgets)-(cdaudio|backends|app)$')

normal_chain() {
  stage configure configure_folder build -DGRABETA_WERROR=ON -DGRABETA_TESTS=ON -DGRABETA_BENCH=ON \
    -DGRABETA_SANITIZE=OFF -DGRABETA_TSAN=OFF || return 1
  # It needs the configured folder only, and takes what CPU the builds leave.
  TIDY_JOBS=$(((jobs + 1) / 2)) stage tidy "${idle[@]}" bash scripts/tidy.sh build &
  local tidy=$!
  if stage build "${background[@]}" cmake --build build; then
    stage tests "${urgent[@]}" ctest --test-dir build --output-on-failure -j"$jobs" &
    local tests=$!
    mkdir -p "$pipewire_folder"
    echo "subdirs(\"$root/build\")" >"$pipewire_folder/CTestTestfile.cmake"
    stage pipewire-tests "${urgent[@]}" "${pipewire_tests[@]}" &
    local pipewire=$!
    GRABETA_INSTALL_CHECK=${GRABETA_INSTALL_CHECK:-$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)} \
      stage package "${background[@]}" bash scripts/package-check.sh build || true
    wait $tests || true
    wait $pipewire || true
  fi
  wait $tidy || true
}

asan_chain() {
  stage asan-build "${background[@]}" bash -c 'cmake -S . -B build-sanitize -DGRABETA_WERROR=ON \
    -DGRABETA_SANITIZE=ON -DGRABETA_TSAN=OFF -DGRABETA_TESTS=ON -DGRABETA_BENCH=OFF >/dev/null &&
    cmake --build build-sanitize' || return 1
  # LeakSanitizer's exit check runs in every test process; scripts/lsan.supp names what
  # libraries keep on purpose.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage asan-tests "${urgent[@]}" ctest --test-dir build-sanitize --output-on-failure -j"$jobs" || true
}

# ThreadSanitizer over the suites whose code runs on more than one thread: the reader and
# its ring, the sources, the renderer and the players, and the device. (The widget suites'
# only other threads are Qt's own, which it was not built to check.)
tsan_suites=(backends_tests cdaudio_tests engine_tests)
tsan_chain() {
  stage tsan-build "${background[@]}" bash -c "cmake -S . -B build-tsan -DGRABETA_WERROR=ON \
    -DGRABETA_TSAN=ON -DGRABETA_SANITIZE=OFF -DGRABETA_TESTS=ON -DGRABETA_BENCH=OFF >/dev/null &&
    cmake --build build-tsan --target ${tsan_suites[*]}" || return 1
  # die_after_fork=0: the tests start parec and pactl through QProcess, from a process
  # with threads; without it ThreadSanitizer ends the test at the next thread it starts.
  TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$root/scripts/tsan.supp" \
    stage tsan-tests "${urgent[@]}" ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
    -L '^core-(backends|cdaudio|engine)$' || true
}

started=$SECONDS
stage style bash -c 'git ls-files "*.cpp" "*.h" | xargs clang-format --dry-run --Werror' &
normal_chain &
asan_chain &
tsan_chain &
stage fuzz "${background[@]}" bash scripts/fuzz.sh "${GRABETA_FUZZ_SECONDS:-20}" &
wait
total=$((SECONDS - started))

echo
echo "== stages (wall s, CPU s)"
failed=()
cpu_total=0
for name in style configure build tidy tests pipewire-tests package asan-build asan-tests tsan-build tsan-tests fuzz; do
  if [ ! -f "$logs/$name.result" ]; then
    printf '%-14s not run\n' "$name"
    failed+=("$name")
    continue
  fi
  read -r status wall user sys <"$logs/$name.result"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", u + s }')
  cpu_total=$((cpu_total + cpu))
  printf '%-14s %-6s %5s %6s\n' "$name" "$([ "$status" -eq 0 ] && echo ok || echo FAILED)" "$wall" "$cpu"
  [ "$status" -eq 0 ] || failed+=("$name")
done
echo "all stages: $total s, $cpu_total CPU s on $jobs CPUs"

for name in "${failed[@]}"; do
  [ -f "$logs/$name.log" ] || continue
  echo
  echo "== $name failed: build-logs/$name.log"
  cat "$logs/$name.log"
done

# CI reads ctest's closing lines: those of each test stage, the full run last.
for name in tsan-tests asan-tests pipewire-tests tests; do
  [ -f "$logs/$name.log" ] || continue
  echo
  echo "== $name"
  sed -n '/tests passed, /,$p' "$logs/$name.log"
done

[ ${#failed[@]} -eq 0 ]
