#!/usr/bin/env bash
# Gives the sound tests an output to play to and a monitor to record from, also on
# machines without a sound card or a desktop session: a PulseAudio server (started here
# when none answers) with a null sink as the default output. The sink runs at the CD's
# own format so that what the program plays reaches the monitor unchanged, and with
# norewinds=1, without which playback into it stalls shortly after the start.
# Safe to run again; prints nothing when all went well.
set -euo pipefail

sink=grabeta_null

if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "pulse-null-sink: pulseaudio and pulseaudio-utils are not installed" >&2
  exit 1
fi

server_answers() { pactl info >/dev/null 2>&1; }

if ! server_answers; then
  # Without a session runtime dir (root in a container) the server makes one under
  # /tmp and leaves a link to it in ~/.config/pulse, where its clients look for it.
  # As root it warns that it is not meant to run as root; keep that quiet unless the
  # start fails.
  if ! out=$(pulseaudio -D --exit-idle-time=-1 --disallow-exit --log-target=syslog 2>&1); then
    echo "$out" >&2
    exit 1
  fi
  for _ in $(seq 50); do
    server_answers && break
    sleep 0.1
  done
  if ! server_answers; then
    echo "pulse-null-sink: the PulseAudio server did not start" >&2
    exit 1
  fi
fi

if ! pactl list short sinks | awk '{print $2}' | grep -qx "$sink"; then
  pactl load-module module-null-sink sink_name="$sink" \
    sink_properties=device.description=Grabeta_null \
    rate=44100 format=s16le channels=2 norewinds=1 >/dev/null
fi
pactl set-default-sink "$sink"
pactl set-sink-volume "$sink" 100%
pactl set-sink-mute "$sink" 0
