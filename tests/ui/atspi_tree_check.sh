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

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v dbus-run-session >/dev/null || missing+=(dbus-daemon)
[[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=(at-spi2-core)
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "skipped: missing ${missing[*]} (scripts/setup --display installs them)"
  exit 77
fi

if [[ "${FIT_ATSPI_INNER:-}" != 1 ]]; then
  # A display of our own: Xvfb picks a free number and writes it to the pipe.
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
  status=0
  DISPLAY=":$display" FIT_ATSPI_INNER=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$program" ||
    status=$?
  exit $status
fi

# Inside the private session bus: the program with Qt's AT-SPI bridge always on.
unset WAYLAND_DISPLAY
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
status=0
echo "--- at start"
/usr/bin/python3 "$here/atspi_tree.py" linefit || status=1
echo "--- after a press of the calculate button"
/usr/bin/python3 "$here/atspi_tree.py" linefit --after-click || status=1
exit $status
