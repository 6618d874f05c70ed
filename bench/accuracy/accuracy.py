#!/usr/bin/python3
"""Correct significant digits of M, B, R squared and se_M, against exact arithmetic.

Each data set is written as decimal text; the reference is the exact least-squares fit of
that text (every value the rational number its decimals say), in Python's fractions, its
square roots to 60 digits. Each tool reads the same file:

  linefit  linefit --batch --format=tsv (80-bit values, the exact fit rounded once)
  numpy    numpy.loadtxt, numpy.polyfit(x, y, 1), R² from numpy.corrcoef, se_M from the
           residuals in doubles
  scipy    scipy.stats.linregress
  R        lm(y ~ x) and its summary
  GSL      gsl_fit_linear (through ctypes), R² from gsl_stats_correlation

Digits are -log10 of the relative error, at most 21 (21 also for an exact zero given as
zero, 0 for it given as anything else); "-" where the tool gives no value (or fails).

  bench/accuracy/accuracy.py [LINEFIT]   (default build/default/src/app/linefit)
"""
import ctypes
import ctypes.util
import decimal
import math
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

import numpy
import scipy.stats

decimal.getcontext().prec = 60
MAX_DIGITS = 21.0


def data_sets():
    rnd = random.Random(24)
    sets = []
    sets.append(("near zero: x = i/10, noisy line",
                 [("%.1f" % (i / 10), "%.3f" % (2.5 * i / 10 + 1 + rnd.gauss(0, 0.5))) for i in range(1, 1001)]))
    sets.append(("one hour of Unix seconds",
                 [("%d" % (1735689600 + i), "%.3f" % (20 + 0.001 * i + rnd.gauss(0, 0.2))) for i in range(3600)]))
    sets.append(("one day of Julian dates, 1-minute steps",
                 [("%.8f" % (2460676.5 + i / 1440), "%.3f" % (5 + 2 * i / 1440 + rnd.gauss(0, 0.1))) for i in range(1440)]))
    sets.append(("x = 1e9 + i on y = 3x + 0.1",
                 [("%d" % (10**9 + i), "%d.1" % (3 * (10**9 + i))) for i in range(1000)]))
    sets.append(("x = 1e9 + i, noisy",
                 [("%d" % (10**9 + i), "%.3f" % (3 * i + 7 + rnd.gauss(0, 1))) for i in range(1000)]))
    sets.append(("x = 1e12 + i, noisy",
                 [("%d" % (10**12 + i), "%.3f" % (0.5 * i + rnd.gauss(0, 1))) for i in range(1000)]))
    # (1e300 itself is the program's reserved not-a-number text.)
    sets.append(("values near 1e250",
                 [("%de250" % (i + 1), "%.6fe250" % (2 * (i + 1) + rnd.gauss(0, 1))) for i in range(100)]))
    return sets


def exact_fit(points):
    xs = [Fraction(decimal.Decimal(x)) for x, _ in points]
    ys = [Fraction(decimal.Decimal(y)) for _, y in points]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    m = sxy / sxx
    b = my - m * mx
    r2 = sxy * sxy / (sxx * syy)
    ssr = syy - sxy * sxy / sxx
    se_m2 = ssr / (n - 2) / sxx
    se_m = decimal.Decimal(se_m2.numerator) / decimal.Decimal(se_m2.denominator)
    return {"M": m, "B": b, "R2": r2, "se_M": Fraction(se_m.sqrt())}


def digits(value, exact):
    if value is None:
        return None
    try:
        v = Fraction(decimal.Decimal(repr(value) if isinstance(value, float) else str(value)))
    except (decimal.InvalidOperation, ValueError):
        return None
    if exact == 0:
        return MAX_DIGITS if v == 0 else 0.0
    err = abs((v - exact) / exact)
    if err == 0:
        return MAX_DIGITS
    return max(0.0, min(MAX_DIGITS, -math.log10(float(err)) if err > Fraction(1, 10**300) else MAX_DIGITS))


def run_linefit(linefit, path):
    r = subprocess.run([linefit, "--batch", "--format=tsv", path], capture_output=True, text=True)
    lines = r.stdout.splitlines()
    if len(lines) != 2:
        return {}
    row = dict(zip(lines[0].split("\t"), lines[1].split("\t")))
    return {k: row.get(k) for k in ("M", "B", "R2", "se_M")}


def run_numpy(path):
    with numpy.errstate(all="ignore"):
        d = numpy.loadtxt(path)
        x, y = d[:, 0], d[:, 1]
        m, b = numpy.polyfit(x, y, 1)
        r = numpy.corrcoef(x, y)[0, 1]
        res = y - (m * x + b)
        se = math.sqrt(float(numpy.sum(res * res)) / (len(x) - 2) / float(numpy.sum((x - x.mean()) ** 2)))
    return {"M": float(m), "B": float(b), "R2": float(r * r), "se_M": se}


def run_scipy(path):
    d = numpy.loadtxt(path)
    with numpy.errstate(all="ignore"):
        r = scipy.stats.linregress(d[:, 0], d[:, 1])
    return {"M": float(r.slope), "B": float(r.intercept), "R2": float(r.rvalue) ** 2, "se_M": float(r.stderr)}


def run_r(path):
    script = ('d <- read.table("%s"); m <- lm(V2 ~ V1, d); s <- summary(m); '
              'v <- c(coef(m)[2], coef(m)[1], s$r.squared, '
              'if (nrow(s$coefficients) > 1) s$coefficients[2, 2] else NA); '
              'cat(sprintf("%%.17g", v), sep = "\\n")') % path
    r = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True)
    vals = r.stdout.split()
    if len(vals) != 4:
        return {}
    return {k: (None if v in ("NA", "NaN") else v) for k, v in zip(("M", "B", "R2", "se_M"), vals)}


def run_gsl(path):
    lib = ctypes.CDLL(ctypes.util.find_library("gsl") or "libgsl.so.27", mode=ctypes.RTLD_GLOBAL)
    d = numpy.loadtxt(path)
    x = numpy.ascontiguousarray(d[:, 0])
    y = numpy.ascontiguousarray(d[:, 1])
    n = len(x)
    dp = ctypes.POINTER(ctypes.c_double)
    c0, c1, cov00, cov01, cov11, sumsq = (ctypes.c_double() for _ in range(6))
    lib.gsl_fit_linear.argtypes = [dp, ctypes.c_size_t, dp, ctypes.c_size_t, ctypes.c_size_t] + [dp] * 6
    lib.gsl_fit_linear(x.ctypes.data_as(dp), 1, y.ctypes.data_as(dp), 1, n, ctypes.byref(c0),
                       ctypes.byref(c1), ctypes.byref(cov00), ctypes.byref(cov01), ctypes.byref(cov11),
                       ctypes.byref(sumsq))
    lib.gsl_stats_correlation.restype = ctypes.c_double
    lib.gsl_stats_correlation.argtypes = [dp, ctypes.c_size_t, dp, ctypes.c_size_t, ctypes.c_size_t]
    r = lib.gsl_stats_correlation(x.ctypes.data_as(dp), 1, y.ctypes.data_as(dp), 1, n)
    return {"M": c1.value, "B": c0.value, "R2": r * r,
            "se_M": math.sqrt(cov11.value) if cov11.value >= 0 else None}


def main():
    linefit = sys.argv[1] if len(sys.argv) > 1 else "build/default/src/app/linefit"
    tools = [("LineFit", lambda p: run_linefit(linefit, p)), ("numpy", run_numpy), ("scipy", run_scipy),
             ("R", run_r), ("GSL", run_gsl)]
    print("| data | quantity | " + " | ".join(t for t, _ in tools) + " |")
    print("|---|---|" + "---|" * len(tools))
    with tempfile.TemporaryDirectory() as tmp:
        for name, points in data_sets():
            path = os.path.join(tmp, "data.txt")
            with open(path, "w") as f:
                f.writelines("%s %s\n" % p for p in points)
            exact = exact_fit(points)
            results = []
            for _, run in tools:
                try:
                    results.append(run(path))
                except Exception:  # a tool that fails on the data gives no values
                    results.append({})
            for q in ("M", "B", "R2", "se_M"):
                cells = []
                for res in results:
                    d = digits(res.get(q), exact[q])
                    cells.append("-" if d is None else "%.1f" % d)
                print("| %s | %s | %s |" % (name if q == "M" else "", q, " | ".join(cells)))


if __name__ == "__main__":
    main()
