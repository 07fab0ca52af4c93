#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of src/, in
# parallel, and fails on any finding. Needs a configured build folder for its
# compile_commands.json: tidy.sh [FOLDER], build by default. TIDY_JOBS clang-tidy at once
# (default: one per CPU).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-build}
cd "$root"
if [ ! -f "$folder/compile_commands.json" ]; then
  echo "tidy.sh: no $folder/compile_commands.json; configure with scripts/build.sh first" >&2
  exit 2
fi
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [ -z "$runner" ]; then
  echo "tidy.sh: run-clang-tidy not found (Debian package clang-tidy)" >&2
  exit 2
fi
mapfile -t sources < <(git ls-files 'src/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
jobs=${TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}
status=0
# The generated moc and resource files are not in the list; headers of src/ are checked
# through the files that include them.
"$runner" -quiet -p "$folder" -j"$jobs" "${sources[@]/#/$root/}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?
findings=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" || true)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  grep -E -A3 '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" || cat "$log"
  echo "tidy.sh: $findings finding(s)" >&2
  exit 1
fi
echo "tidy.sh: ${#sources[@]} files, no findings"
