#!/usr/bin/env bash
# The program's batch mode (`--batch --format=tsv`) against other tools running the same
# fit on one file of random "%.3f %.3f" lines. Each tool runs as its own process, started
# directly (no shell in between), the tools taking turns in every round. First every
# peer's M and B are checked against the program's to 1e-9 relative.
#
#   cmake --preset default && cmake --build --preset default --target linefit
#   scripts/setup --bench                                 installs the peers
#   bench/peers/run_peers.sh [LINES [ROUNDS]]             defaults: 1000000 lines, 5 rounds
#
# LINEFIT names another build of the program. Peers: numpy (loadtxt + polyfit + corrcoef,
# with Debian's own /usr/bin/python3), gawk and mawk summing the five sums in one pass,
# gnuplot's fit. A peer that is not installed is reported as missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
lines="${1:-1000000}"
rounds="${2:-5}"
linefit="${LINEFIT:-}"
if [[ -z "$linefit" ]]; then
  for candidate in "$root"/build/default/src/app/linefit; do
    [[ -x "$candidate" ]] && linefit="$candidate" && break
  done
fi
if [[ ! -x "$linefit" ]]; then
  echo "no linefit executable; build it with:" >&2
  echo "  cmake --preset default && cmake --build --preset default" >&2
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

cat >"$work/fit.py" <<'PY'
import sys
import numpy as np
d = np.loadtxt(sys.argv[1])
m, b = np.polyfit(d[:, 0], d[:, 1], 1)
r = np.corrcoef(d[:, 0], d[:, 1])[0, 1]
print(f"M = {m!r}\nB = {b!r}\nR = {r!r}")
PY
cat >"$work/sums.awk" <<'AWK'
{ n++; x = $1; y = $2; sx += x; sy += y; sxx += x * x; syy += y * y; sxy += x * y }
END {
  d = n * sxx - sx * sx
  m = (n * sxy - sx * sy) / d
  b = (sy - m * sx) / n
  r = (n * sxy - sx * sy) / sqrt(d * (n * syy - sy * sy))
  printf "M = %.17g\nB = %.17g\nR = %.17g\n", m, b, r
}
AWK
cat >"$work/fit.gp" <<GP
set print '-'; set fit quiet; set fit nolog
m = 1; b = 1; f(x) = m * x + b
fit f(x) '$data' using 1:2 via m, b
print sprintf('M = %.17g', m); print sprintf('B = %.17g', b)
GP

# Each tool's command, run as it stands. The separators are fixed by LC_ALL=C, so the
# program reads "." as the decimal point whatever the machine's locale. numpy alone runs
# without the OpenBLAS tuning variables this machine may set, which slow it down.
declare -A command=(
  [linefit]="env LC_ALL=C $linefit --batch --format=tsv $data"
  [numpy]="env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 $work/fit.py $data"
  [gawk]="gawk -f $work/sums.awk $data"
  [mawk]="mawk -f $work/sums.awk $data"
  [gnuplot]="gnuplot $work/fit.gp"
)
tools=(linefit numpy gawk mawk gnuplot)
declare -A why_missing=()
[[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import numpy' 2>/dev/null ||
  why_missing[numpy]="no numpy for /usr/bin/python3 (Debian package python3-numpy)"
command -v gawk >/dev/null || why_missing[gawk]="no gawk (Debian package gawk)"
command -v mawk >/dev/null || why_missing[mawk]="no mawk (Debian package mawk)"
command -v gnuplot >/dev/null || why_missing[gnuplot]="no gnuplot (Debian package gnuplot-nox)"


declare -A times=() failed=() disagrees=()
run() {  # run TOOL: one timed run, output in $work/TOOL.out
  local tool="$1" start stop
  local -a argv
  read -r -a argv <<<"${command[$tool]}"  # no word holds a blank: mktemp's path has none
  start=$EPOCHREALTIME
  if "${argv[@]}" >"$work/$tool.out" 2>"$work/$tool.err"; then
    stop=$EPOCHREALTIME
    times[$tool]+="$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }') "
  else
    failed[$tool]="exit status $?: $(tail -n 2 "$work/$tool.err" | tr '\n' ' ')"
  fi
}

# The values: M and B of every tool against the program's.
value() {  # value TOOL NAME
  if [[ "$1" == linefit ]]; then
    awk -F'\t' -v name="$2" 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i }
      NR == 2 { print $col[name] }' "$work/linefit.out"
  else
    awk -v name="$2" '$1 == name && $2 == "=" { print $3 }' "$work/$1.out"
  fi
}
for tool in "${tools[@]}"; do
  [[ -n "${why_missing[$tool]:-}" ]] || run "$tool"
done
echo "Agreement with linefit (relative difference, must be below 1e-9):"
printf '  %-10s %-26s %-26s %s\n' tool M B ""
for tool in "${tools[@]}"; do
  [[ -z "${why_missing[$tool]:-}" && -z "${failed[$tool]:-}" ]] || continue
  row="$(awk -v m0="$(value linefit M)" -v b0="$(value linefit B)" \
    -v m="$(value "$tool" M)" -v b="$(value "$tool" B)" 'BEGIN {
      dm = (m - m0) / m0; db = (b - b0) / b0; if (dm < 0) dm = -dm; if (db < 0) db = -db
      printf "%-26s %-26s %s", sprintf("%s (%.1e)", m, dm), sprintf("%s (%.1e)", b, db),
        (dm < 1e-9 && db < 1e-9) ? "agrees" : "DISAGREES"
    }')"
  printf '  %-10s %s\n' "$tool" "$row"
  [[ "$row" == *DISAGREES ]] && disagrees[$tool]=1
done
echo

for ((round = 2; round <= rounds; round++)); do
  for tool in "${tools[@]}"; do
    [[ -n "${why_missing[$tool]:-}" || -n "${failed[$tool]:-}" ]] || run "$tool"
  done
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours="$(median <<<"${times[linefit]:-}")"

echo "Machine: $(uname -srm); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs"
echo "Data: $lines lines of \"%.3f %.3f\", $(du -h "$data" | cut -f1); $rounds rounds, tools alternating"
echo "linefit: $linefit --batch --format=tsv (LC_ALL=C)"
echo
printf '%-10s %10s %10s %14s %s\n' tool "median s" "min s" "ratio to ours" "target"
for tool in "${tools[@]}"; do
  if [[ -n "${why_missing[$tool]:-}" ]]; then
    printf '%-10s missing: %s\n' "$tool" "${why_missing[$tool]}"
    continue
  fi
  if [[ -n "${failed[$tool]:-}" ]]; then
    printf '%-10s failed: %s\n' "$tool" "${failed[$tool]}"
    continue
  fi
  med="$(median <<<"${times[$tool]}")"
  min="$(tr ' ' '\n' <<<"${times[$tool]}" | sed '/^$/d' | sort -g | head -n 1)"
  ratio="$(awk -v t="$med" -v o="$ours" 'BEGIN { printf "%.2fx", t / o }')"
  target=""
  case "$tool" in
    numpy | gawk)
      [[ -n "${disagrees[$tool]:-}" ]] && target="MISSED" ||
        target="$(awk -v t="$med" -v o="$ours" 'BEGIN { print (t > o) ? "met (slower than linefit)" : "MISSED" }')"
      ;;
  esac
  [[ -n "${disagrees[$tool]:-}" ]] && target="its M or B differ by 1e-9 or more: not a peer"
  printf '%-10s %10.3f %10.3f %14s %s\n' "$tool" "$med" "$min" "$ratio" "$target"
done
