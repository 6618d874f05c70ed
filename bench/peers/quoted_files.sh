#!/usr/bin/env bash
# The batch mode on the same points written three ways: blank-separated "%.3f %.3f", a CSV
# with the header "x,y", and the same CSV with every field in double quotes (as Python's
# csv.QUOTE_ALL writes it). In every round each file is read once, in an order that turns
# round by round; round 0 is a warm-up and is dropped. Printed: the median over the rounds
# of quoted / unquoted CSV (goal: at most 1.5), by wall clock and by CPU time (user +
# system, all threads). With BASELINE naming another build of linefit, that build reads
# the two unquoted files in the same rounds and the medians of this build / BASELINE are
# printed too (goal: at most 1, up to the spread of the rounds).
#
#   cmake --preset bench && cmake --build --preset bench
#   bench/peers/quoted_files.sh [ROUNDS]            default 5 rounds after the warm-up
#
# LINEFIT names another build; LINES the line count (default 10000000).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rounds="${1:-5}"
lines="${LINES:-10000000}"
linefit="${LINEFIT:-}"
for dir in bench default; do
  [[ -z "$linefit" && -x "$root/build/$dir/src/app/linefit" ]] && linefit="$root/build/$dir/src/app/linefit"
done
[[ -x "$linefit" ]] || { echo "no linefit executable; build it first" >&2; exit 1; }
baseline="${BASELINE:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" -v dir="$work" 'BEGIN {
  s = 20261222; print "x,y" > (dir "/plain.csv"); print "\"x\",\"y\"" > (dir "/quoted.csv")
  for (i = 0; i < n; i++) {
    s = (s * 16807) % 2147483647; u = s / 2147483647
    s = (s * 16807) % 2147483647; v = s / 2147483647
    x = 2000 * u - 1000; y = 2.5 * x + 10 + 100 * (v - 0.5)
    printf "%.3f %.3f\n", x, y > (dir "/blank.txt")
    printf "%.3f,%.3f\n", x, y > (dir "/plain.csv")
    printf "\"%.3f\",\"%.3f\"\n", x, y > (dir "/quoted.csv")
  }
}'

runs=(new:blank.txt new:plain.csv new:quoted.csv)
[[ -n "$baseline" ]] && runs+=(base:blank.txt base:plain.csv)
: >"$work/times"
for ((r = 0; r <= rounds; r++)); do
  for ((k = 0; k < ${#runs[@]}; k++)); do
    run="${runs[$(((k + r) % ${#runs[@]}))]}"
    program="$linefit"
    [[ ${run%%:*} == base ]] && program="$baseline"
    /usr/bin/time -o "$work/t" -f "%e %U %S" "$program" --batch --format=tsv "$work/${run#*:}" \
      >"$work/out" 2>/dev/null || true
    echo "$r $run $(cat "$work/t")" >>"$work/times"
  done
done

python3 - "$work/times" <<'PY'
import collections, statistics, sys
t = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    r, run, wall, user, system = line.split()
    if r != "0":
        t[r][run] = (float(wall), float(user) + float(system))
def median(a, b, i):
    return statistics.median(t[r][a][i] / t[r][b][i] for r in t if a in t[r] and b in t[r])
for i, what in ((0, "wall"), (1, "cpu")):
    q = median("new:quoted.csv", "new:plain.csv", i)
    print(f"{what}: quoted / unquoted CSV {q:.3f} (goal at most 1.5: {'met' if q <= 1.5 else 'MISSED'})")
    for f in ("blank.txt", "plain.csv"):
        if any("base:" + f in t[r] for r in t):
            print(f"{what}: {f} this build / BASELINE {median('new:' + f, 'base:' + f, i):.3f}")
PY
