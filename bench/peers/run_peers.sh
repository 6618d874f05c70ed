#!/usr/bin/env bash
# The reading and fitting path (linefit_cli) against other tools on one file of random
# "%.3f %.3f" lines, each run as a whole process, the tools taking turns in every round.
#
#   cmake --preset bench && cmake --build --preset bench --target linefit_cli
#   bench/peers/run_peers.sh [LINES [ROUNDS]]          defaults: 1000000 lines, 3 rounds
#
# LINEFIT_CLI names another build of the command. Peers: numpy (loadtxt + polyfit +
# corrcoef, with Debian's own /usr/bin/python3), gawk and mawk summing the five sums in one
# pass, gnuplot's fit. A peer that is not installed is reported as missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
lines="${1:-1000000}"
rounds="${2:-3}"
cli="${LINEFIT_CLI:-$root/build/bench/bench/peers/linefit_cli}"
if [[ ! -x "$cli" ]]; then
  echo "no $cli; build it with:" >&2
  echo "  cmake --preset bench && cmake --build --preset bench --target linefit_cli" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/points.txt"

# Any awk gives the same file: a Park-Miller generator in exact double arithmetic.
awk -v n="$lines" 'BEGIN {
  s = 20261222
  for (i = 0; i < n; i++) {
    s = (s * 16807) % 2147483647; u = s / 2147483647
    s = (s * 16807) % 2147483647; v = s / 2147483647
    x = 2000 * u - 1000
    printf "%.3f %.3f\n", x, 2.5 * x + 10 + 100 * (v - 0.5)
  }
}' >"$data"

cat >"$work/fit.py" <<'EOF'
import sys
import numpy as np
d = np.loadtxt(sys.argv[1])
m, b = np.polyfit(d[:, 0], d[:, 1], 1)
r = np.corrcoef(d[:, 0], d[:, 1])[0, 1]
print(f"M = {m!r}\nB = {b!r}\nR = {r!r}")
EOF
cat >"$work/sums.awk" <<'EOF'
{ n++; x = $1; y = $2; sx += x; sy += y; sxx += x * x; syy += y * y; sxy += x * y }
END {
  d = n * sxx - sx * sx
  m = (n * sxy - sx * sy) / d
  b = (sy - m * sx) / n
  r = (n * sxy - sx * sy) / sqrt(d * (n * syy - sy * sy))
  printf "M = %.17g\nB = %.17g\nR = %.17g\n", m, b, r
}
EOF

run_linefit() { "$cli" "$data"; }
run_linefit_sort() { "$cli" --sort "$data"; }
run_numpy() { /usr/bin/python3 "$work/fit.py" "$data"; }
run_gawk() { gawk -f "$work/sums.awk" "$data"; }
run_mawk() { mawk -f "$work/sums.awk" "$data"; }
run_gnuplot() {
  (cd "$work" && gnuplot -e "set print '-'; set fit quiet; set fit nolog; m = 1; b = 1;
    f(x) = m * x + b; fit f(x) '$data' using 1:2 via m, b;
    print sprintf('M = %.17g', m); print sprintf('B = %.17g', b)")
}

tools=(linefit linefit_sort numpy gawk mawk gnuplot)
declare -A why_missing=()
[[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import numpy' 2>/dev/null ||
  why_missing[numpy]="no numpy for /usr/bin/python3 (Debian package python3-numpy)"
command -v gawk >/dev/null || why_missing[gawk]="no gawk (Debian package gawk)"
command -v mawk >/dev/null || why_missing[mawk]="no mawk (Debian package mawk)"
command -v gnuplot >/dev/null || why_missing[gnuplot]="no gnuplot (Debian package gnuplot-nox)"

declare -A times=() failed=()
for ((round = 1; round <= rounds; round++)); do
  for tool in "${tools[@]}"; do
    [[ -n "${why_missing[$tool]:-}" || -n "${failed[$tool]:-}" ]] && continue
    start=$EPOCHREALTIME
    if "run_$tool" >"$work/$tool.out" 2>"$work/$tool.err"; then
      stop=$EPOCHREALTIME
      times[$tool]+="$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }') "
    else
      failed[$tool]="exit status $?: $(tail -n 2 "$work/$tool.err" | tr '\n' ' ')"
    fi
  done
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours="$(median <<<"${times[linefit]:-}")"

echo "Machine: $(uname -srm); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs"
echo "Data: $lines lines of \"%.3f %.3f\", $(du -h "$data" | cut -f1); $rounds rounds, tools alternating"
echo
printf '%-14s %10s %10s %14s %s\n' tool "median s" "min s" "ratio to ours" "target"
for tool in "${tools[@]}"; do
  if [[ -n "${why_missing[$tool]:-}" ]]; then
    printf '%-14s missing: %s\n' "$tool" "${why_missing[$tool]}"
    continue
  fi
  if [[ -n "${failed[$tool]:-}" ]]; then
    printf '%-14s failed: %s\n' "$tool" "${failed[$tool]}"
    continue
  fi
  med="$(median <<<"${times[$tool]}")"
  min="$(tr ' ' '\n' <<<"${times[$tool]}" | sed '/^$/d' | sort -g | head -n 1)"
  ratio="$(awk -v t="$med" -v o="$ours" 'BEGIN { printf "%.2fx", t / o }')"
  target=""
  case "$tool" in
    numpy) need=3 ;;
    gawk | mawk) need=10 ;;
    *) need="" ;;
  esac
  if [[ -n "$need" ]]; then
    target="$(awk -v t="$med" -v o="$ours" -v n="$need" \
      'BEGIN { printf "%s (>= %dx)", (t / o >= n) ? "met" : "MISSED", n }')"
  fi
  printf '%-14s %10.3f %10.3f %14s %s\n' "$tool" "$med" "$min" "$ratio" "$target"
done
echo
echo "Results (last round):"
for tool in "${tools[@]}"; do
  [[ -f "$work/$tool.out" && -z "${why_missing[$tool]:-}" && -z "${failed[$tool]:-}" ]] || continue
  printf '%-14s %s\n' "$tool" "$(tr '\n' ' ' <"$work/$tool.out")"
done
