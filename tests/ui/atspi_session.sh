# shellcheck shell=bash
# Sourced by the AT-SPI checks and bench/ui/atspi_responsiveness.sh: a virtual X display and
# a private session bus for a program with Qt's AT-SPI bridge on. A script runs itself a
# second time inside them:
#
#   source "$here/atspi_session.sh"
#   atspi_skip_unless_available                      exits 77 when something is missing
#   atspi_session 1280x1024x24 "${BASH_SOURCE[0]}" "$@"
#   ...                                              runs on the display and the bus

# Exits 77 (skipped) with a message when Xvfb, dbus-run-session, the AT-SPI bus or
# python3-pyatspi is missing (scripts/setup --display installs them).
atspi_skip_unless_available() {
  local missing=()
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v dbus-run-session >/dev/null || missing+=(dbus-daemon)
  [[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=(at-spi2-core)
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "skipped: missing ${missing[*]} (scripts/setup --display installs them)"
    exit 77
  fi
}

# atspi_session SCREEN SCRIPT ARGS...
# At first: starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH), runs
# `bash SCRIPT ARGS...` on it in a private session bus and exits with its status. In that
# run (FIT_ATSPI_INNER=1): unsets WAYLAND_DISPLAY, exports XDG_RUNTIME_DIR as a new
# directory, which the caller removes, and returns.
atspi_session() {
  local screen=$1
  shift
  if [[ "${FIT_ATSPI_INNER:-}" != 1 ]]; then
    # A display of our own: Xvfb picks a free number and writes it to the pipe.
    atspi_fifo=$(mktemp -u)
    mkfifo "$atspi_fifo"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$atspi_fifo" >/dev/null 2>&1 &
    atspi_xvfb=$!
    trap 'kill "$atspi_xvfb" 2>/dev/null || true; rm -f "$atspi_fifo"' EXIT
    local display status=0
    read -r -t 20 display <"$atspi_fifo" || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$display" FIT_ATSPI_INNER=1 dbus-run-session -- bash "$@" || status=$?
    exit $status
  fi
  unset WAYLAND_DISPLAY
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
}
