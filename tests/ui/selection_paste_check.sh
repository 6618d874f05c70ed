#!/usr/bin/env bash
# Runs the selection-paste case (selection_paste_test.cpp) on the xcb platform on a
# virtual X display of its own.
#   selection_paste_check.sh TEST_PROGRAM
# Exits 77 (skipped) with a message when xvfb-run is missing (scripts/setup --display
# installs it).
set -euo pipefail
program=$1
if ! command -v xvfb-run >/dev/null; then
  echo "skipped: missing xvfb (scripts/setup --display installs it)"
  exit 77
fi
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "$program"
