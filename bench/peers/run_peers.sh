#!/usr/bin/env bash
# The program's batch mode (`--batch --format=tsv`) against other tools running the same
# fit on the same file, as whole processes, at 10^6 and 10^7 lines, for a whitespace file
# of "%.3f %.3f" lines and a CSV with the header "x,y", on all the cores of the affinity
# mask and on one (`taskset -c 0`, for linefit and the minimal reader). In every round
# each tool runs once on each file, the order of the tools turning round by round; round 0
# is a warm-up and is dropped. A tool's ratio is the median over the rounds of its time
# divided by the program's time in the same round (not a ratio of medians).
#
#   cmake --preset bench && cmake --build --preset bench     linefit and from_chars_fit
#   scripts/setup --bench                                    installs the peers
#   bench/peers/run_peers.sh [ROUNDS]                        default 3 rounds after the warm-up
#
# LINEFIT and FROM_CHARS_FIT name other builds; SIZES="1000000 10000000" the line counts;
# CORES="all one" the configurations.
# Peers: from_chars_fit (bench/peers: mmap, std::from_chars to double, running sums, on
# every core), numpy (loadtxt + polyfit) and pandas (read_csv, C engine, + polyfit) with
# Debian's /usr/bin/python3, mawk summing in one pass.
# Every peer's M and B must equal the program's to 1e-12 relative, or it is not counted.
# Memory is peak RSS (/usr/bin/time), for the program also as a ratio to the minimal
# reader's, whose RSS is the mapped file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rounds="${1:-3}"
(( rounds >= 1 )) || { echo "at least one round after the warm-up" >&2; exit 2; }
read -r -a sizes <<<"${SIZES:-1000000 10000000}"
read -r -a core_sets <<<"${CORES:-all one}"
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

# One line per run: cores size shape round tool seconds peak-KiB status M B
raw="$work/runs.tsv"
for size in "${sizes[@]}"; do
  for shape in whitespace csv; do
    data="$work/$shape-$size.txt"
    make_data "$size" "$shape" "$data"
    for cores in "${core_sets[@]}"; do
      pin=()
      [[ $cores == one ]] && pin=(taskset -c 0)
      for ((round = 0; round <= rounds; round++)); do
        # The order of the tools turns every round.
        for ((k = 0; k < ${#tools[@]}; k++)); do
          tool="${tools[$(((k + round) % ${#tools[@]}))]}"
          [[ -z "${why_missing[$tool]:-}" ]] || continue
          # On one core only the program and the minimal reader run.
          [[ $cores == all || $tool == linefit || $tool == from_chars ]] || continue
          read -r -a argv <<<"$(command_of "$tool" "$shape" "$data")"
          start=$EPOCHREALTIME
          status=0
          "${pin[@]}" /usr/bin/time -f %M -o "$work/rss" "${argv[@]}" >"$work/out" 2>"$work/err" || status=$?
          stop=$EPOCHREALTIME
          [[ $status == 0 ]] || echo "$tool on $shape-$size ($cores) failed ($status): $(tail -n 2 "$work/err")" >&2
          printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$cores" "$size" "$shape" "$round" "$tool" \
            "$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }')" \
            "$(tail -n 1 "$work/rss")" "$status" "$(value "$work/out" M)" "$(value "$work/out" B)" >>"$raw"
        done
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

base_kib = int(sys.argv[2])
runs = {}  # (cores, size, shape, round, tool) -> (seconds, kib, status, m, b)
for line in open(sys.argv[1]):
    cores, size, shape, rnd, tool, sec, kib, status, m, b = line.rstrip("\n").split("\t")
    runs[(cores, int(size), shape, int(rnd), tool)] = (float(sec), int(kib or 0), int(status), m, b)
core_sets = [c for c in ["all", "one"] if any(k[0] == c for k in runs)]
sizes = sorted({k[1] for k in runs})
shapes = ["whitespace", "csv"]
tools = ["linefit", "from_chars", "numpy", "pandas", "mawk"]
rounds = sorted({k[3] for k in runs if k[3] > 0})
# A peer's time over linefit's at least this: from_chars 1/1.5 on all cores and 1/2.5 on
# one (linefit at most 1.5x and 2.5x the minimal reader), numpy 10, pandas 2.
goal = {("all", "from_chars"): 1 / 1.5, ("one", "from_chars"): 1 / 2.5,
        ("all", "numpy"): 10.0, ("all", "pandas"): 2.0}
rss_goal = 1.2  # linefit's peak RSS over the minimal reader's, at most

def rel(a, b):
    try:
        a, b = float(a), float(b)
    except ValueError:
        return float("inf")
    return abs(a - b) / abs(b)

def agrees(key, tool):
    for r in [0] + rounds:
        t, o = runs.get(key + (r, tool)), runs.get(key + (r, "linefit"))
        if t is None or o is None or t[2] != 0 or o[2] != 0:
            return False
        if rel(t[3], o[3]) >= 1e-12 or rel(t[4], o[4]) >= 1e-12:
            return False
    return True

print(f"{'cores':<5} {'lines':>9} {'shape':<10} {'tool':<11} {'median s':>9} {'ratio':>7} "
      f"{'peak MiB':>9}  {'M, B rel. diff':<18} goal")
missed = []
for cores in core_sets:
    for size in sizes:
        for shape in shapes:
            key = (cores, size, shape)
            for tool in tools:
                if key + (rounds[0], tool) not in runs:
                    continue
                secs = [runs[key + (r, tool)][0] for r in rounds]
                ratios = [runs[key + (r, tool)][0] / runs[key + (r, "linefit")][0] for r in rounds]
                kib = max(runs[key + (r, tool)][1] for r in rounds)
                r0 = runs[key + (rounds[0], tool)]
                o0 = runs[key + (rounds[0], "linefit")]
                diff = f"{rel(r0[3], o0[3]):.0e} {rel(r0[4], o0[4]):.0e}"
                ratio = statistics.median(ratios)
                note = ""
                if tool == "linefit":
                    ref = key + (rounds[0], "from_chars")
                    if ref in runs:
                        peer = max(runs[key + (r, "from_chars")][1] for r in rounds)
                        q = kib / peer
                        note = (f"peak RSS {q:.2f}x the minimal reader's: " +
                                ("met" if q <= rss_goal else "MISSED") + f" (<= {rss_goal:g}x)")
                        if q > rss_goal:
                            missed.append(f"memory {cores} {size} {shape}")
                elif not agrees(key, tool):
                    note = "M or B differ by 1e-12 or more (or it failed): not counted"
                elif (cores, tool) in goal:
                    g = goal[(cores, tool)]
                    met = ratio >= g
                    note = ("met" if met else "MISSED") + f" (>= {g:.3g}x)"
                    if not met:
                        missed.append(f"{tool} {cores} {size} {shape}")
                print(f"{cores:<5} {size:>9} {shape:<10} {tool:<11} {statistics.median(secs):>9.3f} "
                      f"{ratio:>6.2f}x {kib / 1024:>9.1f}  {diff if tool != 'linefit' else '':<18} {note}")
            print()

if len(sizes) >= 2:
    small, large = sizes[0], sizes[-1]
    print(f"Growth from {small} to {large} lines (median of per-round ratios):")
    for cores in core_sets:
        for shape in shapes:
            for tool in tools:
                if (cores, large, shape, rounds[0], tool) not in runs or \
                        (cores, small, shape, rounds[0], tool) not in runs:
                    continue
                g = statistics.median(runs[(cores, large, shape, r, tool)][0] /
                                      runs[(cores, small, shape, r, tool)][0] for r in rounds)
                note = ""
                if tool == "linefit":
                    limit = 10.5 * large / small / 10
                    note = ("met" if g <= limit else "MISSED") + f" (<= {limit:g}x)"
                    if g > limit:
                        missed.append(f"growth {cores} {shape}")
                print(f"  {cores:<5} {shape:<10} {tool:<11} {g:6.2f}x {note}")
print()
print(f"linefit's RSS on a two-line file: {base_kib / 1024:.1f} MiB")
print("Goals missed: " + (", ".join(missed) if missed else "none"))
PY
