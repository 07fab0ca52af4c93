#!/usr/bin/env bash
# Runs one command with a PulseAudio server of its own: with-sound-server.sh COMMAND [ARGS...]
# The server has a null sink "grabeta_null" at the CD's format as its only (so default)
# output, as scripts/pulse-null-sink.sh sets up, and lives in a temporary folder that is
# also the command's HOME, XDG_RUNTIME_DIR and TMPDIR. ctest runs each sound test through
# this, so that tests that play and record the sink's monitor can run side by side
# without hearing each other. The command's exit status is passed on; the server is
# stopped and its folder removed when the command ends.
# Without pulseaudio the command runs as it is (the sound tests then say why they skip),
# and so does a GoogleTest listing (--gtest_list_tests), which plays nothing.
set -uo pipefail

for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  exec "$@"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/grabeta-sound.XXXXXX") || exit 1
mkdir -p "$dir/run" "$dir/home" "$dir/tmp" && chmod 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home TMPDIR=$dir/tmp
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH

# No configuration script (-n): only the two modules the tests need, so that the server
# starts in a few milliseconds and no module suspends, moves or restores anything behind
# the tests' back. norewinds=1: without it playback into a null sink stalls shortly
# after the start.
pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
  --disable-shm=no --log-target=stderr --log-level=error \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-sink sink_name=grabeta_null sink_properties=device.description=Grabeta_null rate=44100 format=s16le channels=2 norewinds=1" \
  >/dev/null 2>"$dir/pulse.log" &
server=$!
# Should this script be killed (a test's timeout), the server goes too.
(while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$server" 2>/dev/null) >/dev/null 2>&1 &
watchdog=$!

stop_server() {
  kill "$server" "$watchdog" 2>/dev/null
  wait "$server" "$watchdog" 2>/dev/null
  rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 143' TERM INT

ready=0
for _ in $(seq 200); do
  if [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && pactl info >/dev/null 2>&1; then
    ready=1
    break
  fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.02
done
if [ $ready -ne 1 ]; then
  echo "with-sound-server: the private PulseAudio server did not start" >&2
  grep -v 'not intended to be run as root' "$dir/pulse.log" >&2
  exit 1
fi

"$@"
