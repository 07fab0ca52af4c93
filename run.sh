#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the given options
# (for example --demo).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" build-app -DGRABETA_TESTS=OFF -DGRABETA_BENCH=OFF
exec "$root/build-app/src/grabeta" "$@"
