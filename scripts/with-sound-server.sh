#!/usr/bin/env bash
# Runs one command with a sound server of its own: with-sound-server.sh COMMAND [ARGS...]
# The server has a null sink "grabeta_null" at the CD's format as its only (so default)
# output, as scripts/pulse-null-sink.sh sets up, and lives in a temporary folder that is
# also the command's HOME, XDG_RUNTIME_DIR and TMPDIR. ctest runs each sound test through
# this, so that tests that play and record the sink's monitor can run side by side
# without hearing each other. The command's exit status is passed on; the server is
# stopped and its folder removed when the command ends.
#
# GRABETA_SOUND_SERVER picks the server:
#   pulseaudio      (the default) PulseAudio with only the two modules the tests need;
#   pipewire        PipeWire, WirePlumber and PipeWire's PulseAudio service on a D-Bus
#                   session bus of their own, no device monitors (ALSA, Bluetooth,
#                   cameras), the graph's clock at 44 100 Hz (48 000 also allowed);
#   pipewire-stock  the same at Debian's stock clock: 48 000 Hz only, so every stream at
#                   the CD's rate is converted.
# The command gets GRABETA_SOUND_SERVER_KIND (pulseaudio or pipewire) and
# GRABETA_SOUND_SERVER_PID, the process that moves the sound: stopped (SIGSTOP), the
# output stands still until it is continued (SIGCONT). On PipeWire that is the graph's
# process (pipewire), not the one that speaks PulseAudio's protocol, which
# GRABETA_SOUND_SERVER_PULSE_PID names (on PulseAudio both are the one server).
# Every process is started and stopped by its own process ID.
#
# Without the server's programs the command runs as it is (the sound tests then say why
# they skip); a PipeWire stack asked for by name must start. A GoogleTest listing
# (--gtest_list_tests), which plays nothing, always runs as it is.
set -uo pipefail

for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

server_kind=${GRABETA_SOUND_SERVER:-pulseaudio}
case $server_kind in
  pulseaudio)
    if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
      exec "$@"
    fi
    ;;
  pipewire | pipewire-stock)
    for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
      if ! command -v "$tool" >/dev/null; then
        echo "with-sound-server: GRABETA_SOUND_SERVER=$server_kind needs $tool" >&2
        exit 1
      fi
    done
    ;;
  *)
    echo "with-sound-server: GRABETA_SOUND_SERVER is pulseaudio, pipewire or pipewire-stock," \
      "not '$server_kind'" >&2
    exit 1
    ;;
esac

dir=$(mktemp -d "${TMPDIR:-/tmp}/grabeta-sound.XXXXXX") || exit 1
mkdir -p "$dir/run" "$dir/home" "$dir/tmp" && chmod 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home TMPDIR=$dir/tmp
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR PIPEWIRE_CONFIG_NAME
unset WIREPLUMBER_CONFIG_DIR WIREPLUMBER_CONFIG_FILE

servers=() # every process started here
watchdog=
stop_servers() {
  [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
  if [ ${#servers[@]} -gt 0 ]; then
    # SIGCONT: a server a test left stopped takes its SIGTERM too.
    kill -TERM "${servers[@]}" 2>/dev/null
    kill -CONT "${servers[@]}" 2>/dev/null
    for _ in $(seq 100); do
      kill -0 "${servers[@]}" 2>/dev/null || break
      sleep 0.02
    done
    kill -KILL "${servers[@]}" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$dir"
}
trap stop_servers EXIT
trap 'exit 143' TERM INT

# Should this script be killed (a test's timeout), its servers and folder go too: a
# watchdog, started before the first server, stops every process named in $dir/servers.
started() { # PID...: notes processes to stop
  servers+=("$@")
  echo "${servers[*]}" >"$dir/servers"
}
(
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  pids=()
  read -ra pids <"$dir/servers" 2>/dev/null
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM "${pids[@]}" 2>/dev/null
    kill -CONT "${pids[@]}" 2>/dev/null
    sleep 2
    kill -KILL "${pids[@]}" 2>/dev/null
  fi
  rm -rf "$dir"
) >/dev/null 2>&1 &
watchdog=$!

failed_start() { # WHAT LOG...
  echo "with-sound-server: $1 did not start" >&2
  shift
  for log in "$@"; do
    [ -s "$log" ] && grep -v -e 'not intended to be run as root' -e 'Failed to set fd limit' "$log" >&2
  done
  exit 1
}

# wait_until CONDITION...: true once the condition holds, false after five seconds (a
# loaded machine) or as soon as a server has gone.
wait_until() {
  for _ in $(seq 500); do
    "$@" && return 0
    kill -0 "${servers[@]}" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

pulse_answers() { [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && pactl info >/dev/null 2>&1; }

start_pulseaudio() {
  # No configuration script (-n): only the two modules the tests need, so that the server
  # starts in a few milliseconds and no module suspends, moves or restores anything behind
  # the tests' back. norewinds=1: without it playback into a null sink stalls shortly
  # after the start.
  pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
    --disable-shm=no --log-target=stderr --log-level=error \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=grabeta_null sink_properties=device.description=Grabeta_null rate=44100 format=s16le channels=2 norewinds=1" \
    >/dev/null 2>"$dir/pulse.log" &
  started $!
  wait_until pulse_answers || failed_start "the private PulseAudio server" "$dir/pulse.log"
  export GRABETA_SOUND_SERVER_KIND=pulseaudio GRABETA_SOUND_SERVER_PID=${servers[0]} \
    GRABETA_SOUND_SERVER_PULSE_PID=${servers[0]}
}

# The null sink alone, and the default: PipeWire's PulseAudio service puts a sink of its
# own there while there is none (module-always-sink) and takes it away after. The default
# is asked for until it holds: the command fails ("Not supported") until WirePlumber has
# made the metadata it is kept in.
only_our_sink() {
  [ "$(pactl list short sinks 2>/dev/null | cut -f 2)" = grabeta_null ] || return 1
  pactl info 2>/dev/null | grep -qx 'Default Sink: grabeta_null' && return 0
  pactl set-default-sink grabeta_null >/dev/null 2>&1
  return 1
}

start_pipewire() {
  # The configuration: Debian's, with drop-ins in a folder of this stack's own. The
  # device monitors are off (no card, camera or Bluetooth of the machine is touched, and
  # nothing waits for them); WirePlumber reads its Lua fragments by name, so these sort
  # after the stock *-config.lua that switch the monitors on and before the
  # 90-enable-all.lua that starts them.
  local config=$dir/config
  mkdir -p "$config/wireplumber/main.lua.d" "$config/wireplumber/bluetooth.lua.d" \
    "$config/pipewire/pipewire.conf.d"
  cat >"$config/wireplumber/main.lua.d/51-grabeta-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
  cat >"$config/wireplumber/bluetooth.lua.d/51-grabeta-no-devices.lua" <<'EOF'
bluez_monitor.enabled = false
EOF
  if [ "$server_kind" = pipewire ]; then
    # The drop-in the README gives users, plus the idle clock at the CD's rate.
    cat >"$config/pipewire/pipewire.conf.d/50-grabeta-44100.conf" <<'EOF'
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 48000 ]
}
EOF
  fi
  # The servers see only this stack's configuration and bus, and no display (PipeWire's
  # X11 bell module would connect to one).
  local -a env_of_servers=(env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config")
  local bus=unix:path=$XDG_RUNTIME_DIR/bus
  "${env_of_servers[@]}" dbus-daemon --session --nofork --nopidfile --address="$bus" \
    >/dev/null 2>"$dir/dbus.log" &
  started $!
  export DBUS_SESSION_BUS_ADDRESS=$bus
  wait_until test -S "$XDG_RUNTIME_DIR/bus" || failed_start "the private D-Bus session bus" \
    "$dir/dbus.log"
  "${env_of_servers[@]}" pipewire >/dev/null 2>"$dir/pipewire.log" &
  local graph=$!
  started "$graph"
  # Its clients give up when its socket is not there yet.
  wait_until test -S "$XDG_RUNTIME_DIR/pipewire-0" || failed_start "the private PipeWire" \
    "$dir/pipewire.log"
  "${env_of_servers[@]}" wireplumber >/dev/null 2>"$dir/wireplumber.log" &
  local session=$!
  "${env_of_servers[@]}" pipewire-pulse >/dev/null 2>"$dir/pipewire-pulse.log" &
  local pulse=$!
  started "$session" "$pulse"
  local logs=("$dir/pipewire.log" "$dir/wireplumber.log" "$dir/pipewire-pulse.log")
  wait_until pulse_answers || failed_start "the private PipeWire stack" "${logs[@]}"
  if ! pactl load-module module-null-sink sink_name=grabeta_null \
    sink_properties=device.description=Grabeta_null rate=44100 format=s16le channels=2 \
    >/dev/null 2>>"$dir/pipewire-pulse.log" || ! wait_until only_our_sink; then
    failed_start "the null sink of the private PipeWire stack" "${logs[@]}"
  fi
  export GRABETA_SOUND_SERVER_KIND=pipewire GRABETA_SOUND_SERVER_PID=$graph \
    GRABETA_SOUND_SERVER_PULSE_PID=$pulse
}

case $server_kind in
  pulseaudio) start_pulseaudio ;;
  *) start_pipewire ;;
esac
export GRABETA_SOUND_SERVER=$server_kind

"$@"
