#!/usr/bin/env bash
# A window benchmark with Qt's AT-SPI bridge on, as when a screen reader runs: starts
# PROGRAM on a private Xvfb with a private session bus and the accessibility bus, and reads
# a property of it over AT-SPI every 50 ms from another process (atspi_ping.py) until it
# ends. Prints the program's own output, then the longest wait of a read.
#
#   scripts/setup --display && cmake --build --preset bench
#   bench/ui/atspi_responsiveness.sh build/bench/bench/ui/responsiveness_bench --n 10000000
#   bench/ui/atspi_responsiveness.sh build/bench/bench/ui/file_load_bench 10000000
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ "${FIT_ATSPI_INNER:-}" != 1 ]]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$display" FIT_ATSPI_INNER=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
  exit $?
fi
unset WAYLAND_DISPLAY
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
program=$1
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" 2>&1 | grep -v '^QStandardPaths' &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
/usr/bin/python3 "$here/atspi_ping.py" "$(basename "$program")"
wait "$app"
