#!/usr/bin/env bash
# How long scripts/with-sound-server.sh takes to give a command its server, and to take it
# away after: bench/sound_server_start.sh [SERVER [RUNS [SIDE_BY_SIDE]]]
# SERVER is a GRABETA_SOUND_SERVER (pulseaudio, the default; pipewire; pipewire-stock).
# Starts the launcher RUNS times (20) one after another, then SIDE_BY_SIDE (15) at once,
# each time with a command that only notes the instant it began; prints the median and the
# longest time to the command's start ("ready") and to the launcher's end ("whole").
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
server=${1:-pulseaudio}
runs=${2:-20}
side=${3:-15}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/scratch" "$out/serial" "$out/side"

now() { date +%s%N; }

one() { # NAME: "ready whole" in ms, or "failed", in $out/NAME
  local started scratch=$out/scratch/${1//\//.}
  started=$(now)
  # shellcheck disable=SC2016 # the command expands its own $0
  if GRABETA_SOUND_SERVER=$server "$here/scripts/with-sound-server.sh" \
    bash -c 'date +%s%N >"$0"' "$scratch.ready" >/dev/null 2>"$scratch.err"; then
    local ended
    ended=$(now)
    echo "$((($(cat "$scratch.ready") - started) / 1000000)) $(((ended - started) / 1000000))" \
      >"$out/$1"
  else
    echo failed >"$out/$1"
    cat "$scratch.err" >&2
  fi
}

# median_and_longest: of the numbers on stdin, one a line
median_and_longest() {
  sort -n | awk '{ v[NR] = $1 } END { printf "median %4d ms, longest %4d ms", v[int((NR + 1) / 2)], v[NR] }'
}

report() { # LABEL FILES...
  local label=$1
  shift
  local failed
  failed=$(cat "$@" | grep -c failed)
  printf '%-36s ready %s; whole %s; %d failed\n' "$label" \
    "$(cat "$@" | grep -v failed | cut -d ' ' -f 1 | median_and_longest)" \
    "$(cat "$@" | grep -v failed | cut -d ' ' -f 2 | median_and_longest)" "$failed"
}

for i in $(seq "$runs"); do one "serial/$i"; done
report "$server, one at a time ($runs)" "$out"/serial/*
pids=()
for i in $(seq "$side"); do
  one "side/$i" &
  pids+=($!)
done
wait "${pids[@]}"
report "$server, $side side by side" "$out"/side/*
