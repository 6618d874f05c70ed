#!/usr/bin/env bash
# The window's frame centred on the screen under a window manager that draws frames:
# starts PROGRAM on a private Xvfb of 1600 x 1200 with openbox, and checks that the frame
# (the client area and the _NET_FRAME_EXTENTS the window manager gives it) is centred
# within a logical pixel along each axis where it fits, else at the screen's left or top
# edge (as near), at each QT_SCALE_FACTOR given (default 1).
#   placement_check.sh PROGRAM [SCALE...]
# Exits 77 (skipped) with a message when Xvfb, openbox, xdotool or the X11 tools are missing
# (scripts/setup --display installs them).
set -euo pipefail
program=$1
shift
scales=("$@")
[[ ${#scales[@]} -gt 0 ]] || scales=(1)
missing=()
for tool in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "skipped: missing ${missing[*]} (scripts/setup --display installs them)"
  exit 77
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
wm=
app=
home=$(mktemp -d)
trap 'kill $app $wm "$xvfb" 2>/dev/null || true; rm -rf "$fifo" "$home"' EXIT
if ! read -r -t 20 display <"$fifo"; then
  echo "skipped: Xvfb did not start"
  exit 77
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
# openbox with its default configuration, in a home of its own.
HOME=$home XDG_CONFIG_HOME=$home openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
status=0
for scale in "${scales[@]}"; do
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale XDG_RUNTIME_DIR=$home "$program" >/dev/null 2>&1 &
  app=$!
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Linear Least Squares$' 2>/dev/null | head -1) || true
    [[ -n "$window" ]] && xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '=' && break
    sleep 0.05
  done
  if [[ -z "$window" ]]; then
    echo "scale $scale: the window did not appear" >&2
    status=1
  else
    sleep 0.3  # the window manager's last move, if any
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
    fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
    dx=$((2 * fx + fw - 1600)) dy=$((2 * fy + fh - 1200))  # twice the centre's offset
    echo "scale $scale: frame ${fw}x${fh} at ${fx},${fy} (extents $left $right $top $bottom); centre off by $((dx / 2)),$((dy / 2))"
    # Along an axis where the frame does not fit, its edge is at the screen's.
    ((fw <= 1600)) || dx=$((2 * fx))
    ((fh <= 1200)) || dy=$((2 * fy))
    # Within one logical pixel: Qt places the window in logical pixels.
    tolerance=$(awk -v s="$scale" 'BEGIN { c = int(s); if (c < s) c++; print 2 * c }')
    if ((dx < -tolerance || dx > tolerance || dy < -tolerance || dy > tolerance)); then
      echo "scale $scale: the frame is not where it belongs" >&2
      status=1
    fi
  fi
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
done
exit $status
