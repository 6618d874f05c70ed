#!/usr/bin/python3
# The batch mode's statistics beside R's summary(lm()), anova() and confint() for the same
# data: NIST StRD Norris (y ~ x), NoInt1 and NoInt2 (y ~ 0 + x) and a weighted set
# (weights = 1/sigma^2), each value with its relative difference, and the largest per value.
#
#   bench/stats/compare_with_r.py build/default/src/app/linefit
#
# Needs Rscript (r-base-core: scripts/setup --bench). R computes in double precision, so
# the differences are R's rounding as much as anything.
import json
import subprocess
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent.parent / "tests" / "data"

SETS = [
    ("Norris", "norris.dat", [], "lm(y ~ x, data = d)"),
    ("NoInt1", "noint1.dat", ["--through-origin"], "lm(y ~ 0 + x, data = d)"),
    ("NoInt2", "noint2.dat", ["--through-origin"], "lm(y ~ 0 + x, data = d)"),
    ("weighted", "weighted.csv", ["--y-errors=sigma"], "lm(y ~ x, data = d, weights = 1 / sigma^2)"),
]

R_PROGRAM = r"""
args <- commandArgs(TRUE)
file <- args[1]
d <- if (grepl("[.]csv$", file)) read.csv(file, comment.char = "#") else
  read.table(file, header = TRUE, comment.char = "#")
fit <- eval(parse(text = args[2]))
s <- summary(fit); co <- s$coefficients; ci <- confint(fit, level = 0.95); av <- anova(fit)
w <- if (is.null(fit$weights)) rep(1, nrow(d)) else fit$weights
chi2 <- sum(w * residuals(fit)^2)
out <- c(M = co["x", 1], se_M = co["x", 2], t_M = co["x", 3], p_M = co["x", 4],
         s = s$sigma, R2 = s$r.squared, R2_adj = s$adj.r.squared, F = s$fstatistic[[1]],
         p_F = pf(s$fstatistic[[1]], s$fstatistic[[2]], s$fstatistic[[3]], lower.tail = FALSE),
         df = s$df[2], SS_reg = av[["Sum Sq"]][1], SS_res = av[["Sum Sq"]][2],
         ci_M_low = ci["x", 1], ci_M_high = ci["x", 2])
if (nrow(co) == 2) out <- c(out, B = co[1, 1], se_B = co[1, 2], t_B = co[1, 3], p_B = co[1, 4],
                            ci_B_low = ci[1, 1], ci_B_high = ci[1, 2])
if (!is.null(fit$weights)) out <- c(out, chi2 = chi2, chi2_red = chi2 / s$df[2])
for (n in names(out)) cat(sprintf("%s %.17g\n", n, out[[n]]))
"""


def linefit_values(program, file, options):
    out = subprocess.run([program, "--batch", "--format=json", "--columns=x,y", *options, file],
                         capture_output=True, text=True, check=True).stdout
    values = {}
    for key, value in json.loads(out).items():
        if isinstance(value, list) and key.startswith("ci_"):
            values[key + "_low"], values[key + "_high"] = value
        elif isinstance(value, (int, float)):
            values[key] = value
    return values


def r_values(file, model):
    out = subprocess.run(["Rscript", "-e", R_PROGRAM, file, model], capture_output=True,
                         text=True, check=True).stdout
    return {line.split()[0]: float(line.split()[1]) for line in out.splitlines()}


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/default/src/app/linefit"
    largest = {}
    for name, file, options, model in SETS:
        ours = linefit_values(program, str(DATA / file), options)
        theirs = r_values(str(DATA / file), model)
        print(f"## {name}: linefit --batch {' '.join(options)} beside R {model}\n")
        print("| value | linefit | R | relative difference |")
        print("|---|---|---|---|")
        for key, r in theirs.items():
            mine = ours[key]
            difference = abs(mine - r) / abs(r) if r != 0 else abs(mine - r)
            largest[key] = max(largest.get(key, 0.0), difference)
            print(f"| {key} | {mine!r} | {r!r} | {difference:.1e} |")
        print()
    print("## The largest relative difference per value\n")
    print("| value | largest |")
    print("|---|---|")
    for key, difference in largest.items():
        print(f"| {key} | {difference:.1e} |")


if __name__ == "__main__":
    sys.exit(main())
