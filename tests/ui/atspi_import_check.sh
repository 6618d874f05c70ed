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

unset WAYLAND_DISPLAY
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# R's write.csv of the first four rows of cars.
printf '"","speed","dist"\n"1",4,2\n"2",4,10\n"3",7,4\n"4",7,22\n' >"$XDG_RUNTIME_DIR/cars.csv"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$XDG_RUNTIME_DIR/cars.csv" &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
/usr/bin/python3 "$here/atspi_import.py" linefit
