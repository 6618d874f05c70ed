#!/usr/bin/env bash
# The window as a user drives it, on a virtual X display: N lines of "%.3f %.3f" on the
# real clipboard (xclip), then real keys and clicks (xdotool): a click into the data area,
# Ctrl+A, Ctrl+V, Tab, back in and Tab again, nine more such exits, a click on the button.
# Each step is timed until the program last used CPU before an idle 0.3 s, so times are
# good to about 0.06 s; resident memory is read from /proc.
#
#   scripts/setup --display && cmake --build --preset default
#   bench/ui/real_window_check.sh [N] [PROGRAM]       N = 1000000, PROGRAM the build's
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
n=${1:-1000000}
app=${2:-build/default/src/app/linefit}
work=$(mktemp -d)
display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app_pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1
python3 - "$n" >"$work/data.txt" <<'PY'
import random, sys
n = int(sys.argv[1]); r = random.Random(4242)
v = lambda: r.randrange(-1000000, 1000000) / 1000
sys.stdout.write("\n".join("%.3f %.3f" % (v(), v()) for _ in range(n)))
PY
xclip -selection clipboard -i "$work/data.txt"
QT_QPA_PLATFORM=xcb "$app" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(xdotool search --sync --pid $app_pid --name "Linear Least Squares" | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

now() { date +%s.%N; }
cpu() { awk '{print $14 + $15}' /proc/$app_pid/stat; }
# Seconds from $1 to the last sample at which the program's CPU time had grown, once it
# has then stayed the same for 0.3 s: late by at most one sample (about 0.06 s) and the
# 10 ms of the kernel's CPU clock.
idle() {
  local last changed same=0 c
  last=$(cpu)
  changed=$(now)
  while ((same < 6)); do
    sleep 0.05
    c=$(cpu)
    if [[ $c == "$last" ]]; then
      same=$((same + 1))
    else
      same=0
      last=$c
      changed=$(now)
    fi
  done
  echo "$changed $1" | awk '{printf "%.2f", $1 - $2}'
}
rss() { awk '/VmRSS/ {printf "%.0f MB", $2 / 1024}' /proc/$app_pid/status; }
into_data_area() {  # a click into the data area (client 726..888 x 50..465)
  xdotool mousemove --window "$window" 800 150 click 1
  sleep 0.3
}

into_data_area
xdotool key ctrl+a
sleep 0.3
t=$(now); xdotool key ctrl+v; echo "Ctrl+V          $(idle "$t") s"
t=$(now); xdotool key Tab; echo "Tab (exit 1)    $(idle "$t") s   resident $(rss)"
into_data_area
t=$(now); xdotool key Tab; echo "Tab (exit 2)    $(idle "$t") s"
for _ in 1 2 3 4 5 6 7 8 9; do
  into_data_area
  t=$(now); xdotool key Tab; idle "$t" >/dev/null
done
echo "after ten exits without edits: resident $(rss)"
t=$(now); xdotool mousemove --window "$window" 820 492 click 1; echo "click (calculate) $(idle "$t") s"
awk '/VmHWM/ {printf "peak %.0f MB\n", $2 / 1024}' /proc/$app_pid/status
