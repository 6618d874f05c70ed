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
# shellcheck source=SCRIPTDIR/../../tests/ui/atspi_session.sh
source "$here/../../tests/ui/atspi_session.sh"
atspi_session 1600x1200x24 "${BASH_SOURCE[0]}" "$@"
program=$1
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" 2>&1 | grep -v '^QStandardPaths' &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
/usr/bin/python3 "$here/atspi_ping.py" "$(basename "$program")"
wait "$app"
