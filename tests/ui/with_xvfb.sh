#!/usr/bin/env bash
# Runs PROGRAM on a private virtual X display of its own.
#   with_xvfb.sh PROGRAM [ARGS...]
# Exits 77 (skipped) with a message when Xvfb is missing or does not start
# (scripts/setup --display installs it).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "skipped: missing xvfb (scripts/setup --display installs it)"
  exit 77
fi
# Xvfb picks a free display number and writes it to the pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! read -r -t 20 display <"$fifo"; then
  echo "skipped: Xvfb did not start"
  exit 77
fi
unset WAYLAND_DISPLAY
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit $status
