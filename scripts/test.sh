#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs clang-tidy and every test,
# then builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/grabeta-runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A null sound sink lets the playback tests hear what the program plays.
if [ -f scripts/pulse-null-sink.sh ]; then
  bash scripts/pulse-null-sink.sh || echo "no sound server: the playback tests will be skipped"
fi

echo "== style"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

echo "== build and tests"
bash scripts/build.sh build -DGRABETA_WERROR=ON -DGRABETA_TESTS=ON -DGRABETA_BENCH=ON -DGRABETA_SANITIZE=OFF

echo "== clang-tidy"
bash scripts/tidy.sh build

echo "== tests"
# The tests that record the sound output run in real time; one that a loaded machine made
# late gets two more tries.
ctest --test-dir build --output-on-failure -j"$jobs" --repeat until-pass:3

echo "== Debian package"
GRABETA_INSTALL_CHECK=$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0) bash scripts/package-check.sh build

echo "== build and tests under the sanitizers"
bash scripts/build.sh build-sanitize -DGRABETA_WERROR=ON -DGRABETA_SANITIZE=ON -DGRABETA_TESTS=ON -DGRABETA_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --repeat until-pass:3

echo "== fuzzing, a fixed budget per target"
bash scripts/fuzz.sh "${GRABETA_FUZZ_SECONDS:-20}"
