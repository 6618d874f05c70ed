#!/usr/bin/env bash
# The import dialog as a screen reader sees it: starts PROGRAM on a file of three columns
# on a virtual X display with a private session bus and the accessibility bus, then lists
# and checks the dialog's AT-SPI tree and presses OK through it (atspi_import.py).
#   atspi_import_check.sh PROGRAM
# Exits 77 (skipped) with a message when Xvfb, dbus-run-session, the AT-SPI bus or
# python3-pyatspi is missing (scripts/setup --display installs them).
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=SCRIPTDIR/atspi_session.sh
source "$here/atspi_session.sh"
atspi_skip_unless_available
atspi_session 1280x1024x24 "${BASH_SOURCE[0]}" "$program"

# R's write.csv of the first four rows of cars.
printf '"","speed","dist"\n"1",4,2\n"2",4,10\n"3",7,4\n"4",7,22\n' >"$XDG_RUNTIME_DIR/cars.csv"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$XDG_RUNTIME_DIR/cars.csv" &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
/usr/bin/python3 "$here/atspi_import.py" linefit
