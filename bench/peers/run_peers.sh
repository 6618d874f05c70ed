#!/usr/bin/env bash
# The program's batch mode (`--batch --format=tsv`) against other tools running the same
# fit on the same file, as whole processes, at 10^6 and 10^7 lines, for a whitespace file
# of "%.3f %.3f" lines and a CSV with the header "x,y". In every round each tool runs once
# on each file, the order of the tools turning round by round; round 0 is a warm-up and
# is dropped. A tool's ratio is the median over the rounds of its time divided by the
# program's time in the same round (not a ratio of medians).
#
#   cmake --preset bench && cmake --build --preset bench     linefit and from_chars_fit
#   scripts/setup --bench                                    installs the peers
#   bench/peers/run_peers.sh [ROUNDS]                        default 3 rounds after the warm-up
#
# LINEFIT and FROM_CHARS_FIT name other builds; SIZES="1000000 10000000" the line counts.
# Peers: from_chars_fit (bench/peers, one thread), numpy (loadtxt + polyfit) and pandas
# (read_csv, C engine, + polyfit) with Debian's /usr/bin/python3, mawk summing in one pass.
# Every peer's M and B must equal the program's to 1e-12 relative, or it is not counted.
# Memory is peak RSS (/usr/bin/time) divided by the number of points; for the program also
# without the RSS it has on a two-line file (its libraries).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rounds="${1:-3}"
(( rounds >= 1 )) || { echo "at least one round after the warm-up" >&2; exit 2; }
read -r -a sizes <<<"${SIZES:-1000000 10000000}"
find_built() {  # find_built NAME SUBDIR: the first build that has it
  local dir
  for dir in bench default; do
    [[ -x "$root/build/$dir/$2/$1" ]] && echo "$root/build/$dir/$2/$1" && return
  done
  return 0
}
linefit="${LINEFIT:-$(find_built linefit src/app)}"
fromchars="${FROM_CHARS_FIT:-$(find_built from_chars_fit bench/peers)}"
if [[ ! -x "$linefit" ]]; then
  echo "no linefit executable; build it with: cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Any awk gives the same files: a Park-Miller generator in exact double arithmetic.
make_data() {  # make_data LINES SHAPE FILE
  awk -v n="$1" -v csv="$([[ $2 == csv ]] && echo 1 || echo 0)" 'BEGIN {
    s = 20261222; f = csv ? "%.3f,%.3f\n" : "%.3f %.3f\n"
    if (csv) print "x,y"
    for (i = 0; i < n; i++) {
      s = (s * 16807) % 2147483647; u = s / 2147483647
      s = (s * 16807) % 2147483647; v = s / 2147483647
      x = 2000 * u - 1000
      printf f, x, 2.5 * x + 10 + 100 * (v - 0.5)
    }
  }' >"$3"
}

cat >"$work/fit_numpy.py" <<'PY'
import sys
import numpy as np
csv = sys.argv[2] == "csv"
d = np.loadtxt(sys.argv[1], delimiter="," if csv else None, skiprows=1 if csv else 0)
m, b = np.polyfit(d[:, 0], d[:, 1], 1)
print(f"M = {m!r}\nB = {b!r}")
PY
cat >"$work/fit_pandas.py" <<'PY'
import sys
import numpy as np
import pandas as pd
if sys.argv[2] == "csv":
    d = pd.read_csv(sys.argv[1], engine="c")
else:
    d = pd.read_csv(sys.argv[1], engine="c", sep=r"\s+", header=None, names=["x", "y"])
m, b = np.polyfit(d["x"].to_numpy(), d["y"].to_numpy(), 1)
print(f"M = {m!r}\nB = {b!r}")
PY
cat >"$work/sums.awk" <<'AWK'
NR == 1 && $1 == "x" { next }
{ n++; x = $1; y = $2; sx += x; sy += y; sxx += x * x; sxy += x * y }
END {
  m = (n * sxy - sx * sy) / (n * sxx - sx * sx)
  printf "M = %.17g\nB = %.17g\n", m, (sy - m * sx) / n
}
AWK

tools=(linefit from_chars numpy pandas mawk)
declare -A why_missing=()
[[ -x "$fromchars" ]] || why_missing[from_chars]="not built (cmake --preset bench && cmake --build --preset bench)"
/usr/bin/python3 -c 'import numpy' 2>/dev/null || why_missing[numpy]="no python3-numpy"
/usr/bin/python3 -c 'import pandas' 2>/dev/null || why_missing[pandas]="no python3-pandas"
command -v mawk >/dev/null || why_missing[mawk]="no mawk"

command_of() {  # command_of TOOL SHAPE FILE
  case "$1" in
    linefit) echo "env LC_ALL=C $linefit --batch --format=tsv $3" ;;
    from_chars) echo "$fromchars $3" ;;
    # numpy and pandas run without the OpenBLAS tuning variables this machine may set.
    numpy) echo "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 $work/fit_numpy.py $3 $2" ;;
    pandas) echo "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 $work/fit_pandas.py $3 $2" ;;
    mawk) [[ $2 == csv ]] && echo "mawk -F, -f $work/sums.awk $3" || echo "mawk -f $work/sums.awk $3" ;;
  esac
}

value() {  # value FILE NAME: M or B from a tool's output
  awk -v name="$2" -F'[\t ]+' 'NR == 1 && $1 == "n" { for (i = 1; i <= NF; i++) col[$i] = i; tsv = 1; next }
    tsv && NR == 2 { print $col[name]; exit } $1 == name && $2 == "=" { print $3; exit }' "$1"
}

# The program's own footprint (libraries, a two-line file), so that the memory per point
# can also be shown without it.
printf '1 2\n3 5\n' >"$work/two.txt"
/usr/bin/time -f %M -o "$work/rss" env LC_ALL=C "$linefit" --batch "$work/two.txt" >/dev/null
base_kib="$(tail -n 1 "$work/rss")"

# One line per run: size shape round tool seconds peak-KiB status M B
raw="$work/runs.tsv"
for size in "${sizes[@]}"; do
  for shape in whitespace csv; do
    data="$work/$shape-$size.txt"
    make_data "$size" "$shape" "$data"
    for ((round = 0; round <= rounds; round++)); do
      # The order of the tools turns every round.
      for ((k = 0; k < ${#tools[@]}; k++)); do
        tool="${tools[$(((k + round) % ${#tools[@]}))]}"
        [[ -z "${why_missing[$tool]:-}" ]] || continue
        read -r -a argv <<<"$(command_of "$tool" "$shape" "$data")"
        start=$EPOCHREALTIME
        status=0
        /usr/bin/time -f %M -o "$work/rss" "${argv[@]}" >"$work/out" 2>"$work/err" || status=$?
        stop=$EPOCHREALTIME
        [[ $status == 0 ]] || echo "$tool on $shape-$size failed ($status): $(tail -n 2 "$work/err")" >&2
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$shape" "$round" "$tool" \
          "$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }')" \
          "$(tail -n 1 "$work/rss")" "$status" "$(value "$work/out" M)" "$(value "$work/out" B)" >>"$raw"
      done
    done
    rm -f "$data"
  done
done

echo "Machine: $(uname -srm); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs"
echo "linefit: $linefit --batch --format=tsv (LC_ALL=C); $rounds rounds after a warm-up, tools alternating"
for tool in "${tools[@]}"; do
  [[ -n "${why_missing[$tool]:-}" ]] && echo "$tool: missing: ${why_missing[$tool]}"
done
echo
/usr/bin/python3 - "$raw" "$base_kib" <<'PY'
import statistics
import sys
from collections import defaultdict

base_kib = int(sys.argv[2])
runs = {}  # (size, shape, round, tool) -> (seconds, kib, status, m, b)
for line in open(sys.argv[1]):
    size, shape, rnd, tool, sec, kib, status, m, b = line.rstrip("\n").split("\t")
    runs[(int(size), shape, int(rnd), tool)] = (float(sec), int(kib or 0), int(status), m, b)
sizes = sorted({k[0] for k in runs})
shapes = ["whitespace", "csv"]
tools = ["linefit", "from_chars", "numpy", "pandas", "mawk"]
rounds = sorted({k[2] for k in runs if k[2] > 0})
goal = {"from_chars": 1.0, "numpy": 3.0, "pandas": 2.0}

def rel(a, b):
    try:
        a, b = float(a), float(b)
    except ValueError:
        return float("inf")
    return abs(a - b) / abs(b)

def agrees(size, shape, tool):
    for r in [0] + rounds:
        t, o = runs.get((size, shape, r, tool)), runs.get((size, shape, r, "linefit"))
        if t is None or o is None or t[2] != 0 or o[2] != 0:
            return False
        if rel(t[3], o[3]) >= 1e-12 or rel(t[4], o[4]) >= 1e-12:
            return False
    return True

print(f"{'lines':>9} {'shape':<10} {'tool':<11} {'median s':>9} {'ratio':>7} {'B/point':>8}  "
      f"{'M, B rel. diff':<18} goal")
missed = []
for size in sizes:
    for shape in shapes:
        for tool in tools:
            if (size, shape, rounds[0], tool) not in runs:
                continue
            secs = [runs[(size, shape, r, tool)][0] for r in rounds]
            ratios = [runs[(size, shape, r, tool)][0] / runs[(size, shape, r, "linefit")][0]
                      for r in rounds]
            kib = max(runs[(size, shape, r, tool)][1] for r in rounds)
            r0 = runs[(size, shape, rounds[0], tool)]
            o0 = runs[(size, shape, rounds[0], "linefit")]
            diff = f"{rel(r0[3], o0[3]):.0e} {rel(r0[4], o0[4]):.0e}"
            ok = agrees(size, shape, tool)
            ratio = statistics.median(ratios)
            note = ""
            if tool == "linefit":
                bpp = kib * 1024 / size
                net = (kib - base_kib) * 1024 / size
                note = ("memory " + ("met" if bpp <= 40 else "MISSED") +
                        f" (<= 40 B/point); {net:.1f} B/point beyond its {base_kib / 1024:.0f} MiB at start")
                if bpp > 40:
                    missed.append(f"memory {size} {shape}")
            elif not ok:
                note = "M or B differ by 1e-12 or more (or it failed): not counted"
            elif tool in goal:
                met = ratio >= goal[tool]
                note = ("met" if met else "MISSED") + f" (>= {goal[tool]:g}x)"
                if not met:
                    missed.append(f"{tool} {size} {shape}")
            print(f"{size:>9} {shape:<10} {tool:<11} {statistics.median(secs):>9.3f} "
                  f"{ratio:>6.2f}x {kib * 1024 / size:>8.1f}  {diff if tool != 'linefit' else '':<18} {note}")
        print()

if len(sizes) >= 2:
    small, large = sizes[0], sizes[-1]
    print(f"Growth from {small} to {large} lines (median of per-round ratios):")
    for shape in shapes:
        for tool in tools:
            if (large, shape, rounds[0], tool) not in runs or (small, shape, rounds[0], tool) not in runs:
                continue
            g = statistics.median(runs[(large, shape, r, tool)][0] / runs[(small, shape, r, tool)][0]
                                  for r in rounds)
            note = ""
            if tool == "linefit":
                limit = 10.5 * large / small / 10
                note = ("met" if g <= limit else "MISSED") + f" (<= {limit:g}x)"
                if g > limit:
                    missed.append(f"growth {shape}")
            print(f"  {shape:<10} {tool:<11} {g:6.2f}x {note}")
print()
print("Goals missed: " + (", ".join(missed) if missed else "none"))
PY
