#!/usr/bin/env bash
# The window as a screen reader sees it: starts PROGRAM on a virtual X display with a
# private session bus and the accessibility bus, and lists and checks its AT-SPI tree
# (atspi_tree.py) before and after a press of the calculate button.
#   atspi_tree_check.sh PROGRAM
# Exits 77 (skipped) with a message when Xvfb, dbus-run-session, the AT-SPI bus or
# python3-pyatspi is missing (scripts/setup --display installs them).
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=SCRIPTDIR/atspi_session.sh
source "$here/atspi_session.sh"
atspi_skip_unless_available
atspi_session 1280x1024x24 "${BASH_SOURCE[0]}" "$program"

# Inside the private session bus: the program with Qt's AT-SPI bridge always on.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
status=0
echo "--- at start"
/usr/bin/python3 "$here/atspi_tree.py" linefit || status=1
echo "--- after a press of the calculate button"
/usr/bin/python3 "$here/atspi_tree.py" linefit --after-click || status=1
exit $status
