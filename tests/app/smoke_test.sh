#!/usr/bin/env bash
# The real binary under Xvfb: `grabeta --demo` shows the start-up window, hands over to
# the main window after about two seconds, and ends with exit code 0 on "&Salir".
# Screenshots of each stage are left in the folder given as second argument.
set -u
binary=$1
shots=${2:-.}
mkdir -p "$shots"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${app:-}" ] && kill $app 2>/dev/null' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

unset QT_QPA_PLATFORM
# --no-sound: without a sound server the window would first tell that no sound output
# exists, and that box would stand in the way of the click on Salir.
"$binary" --demo --no-sound >"$shots/smoke-stdout.txt" 2>"$shots/smoke-stderr.txt" &
app=$!
started=$(date +%s.%N)

fail() { echo "FAIL: $*"; import -window root "$shots/smoke-failure.png" 2>/dev/null; exit 1; }

# The start-up window comes first; the main window is not shown yet.
sleep 1.0
kill -0 $app 2>/dev/null || fail "the program ended at start"
import -window root "$shots/smoke-1-startup.png" 2>/dev/null
xdotool search --onlyvisible --name '^Grabeta V1.0$' >/dev/null 2>&1 && fail "the main window came before the start-up window"

main=""
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name '^Grabeta V1.0$' 2>/dev/null | head -n 1)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "the main window did not appear"
shown=$(date +%s.%N)
handover=$(echo "$shown - $started" | bc)
echo "main window shown after ${handover} s"
sleep 0.5
import -window root "$shots/smoke-2-main.png" 2>/dev/null

# "&Salir" sits at 7200, 5350 twips (15 twips a pixel), 1215 by 400.
xdotool mousemove --window "$main" 520 370 click 1
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "the program did not end on Salir"
wait $app
code=$?
app=""
[ $code -eq 0 ] || fail "exit code $code"
echo "PASS: start-up, main window, Salir, exit code 0"
