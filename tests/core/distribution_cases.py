#!/usr/bin/python3
# Prints the rows of the reference tables in distributions_test.cpp: each case's value from
# mpmath at 30 significant digits (computed at 60), and R's to 15 as a second check.
#
#   /usr/bin/python3 tests/core/distribution_cases.py > /tmp/rows.txt
#
# Needs python3-mpmath; R's column needs Rscript (r-base-core) and is 0 where R is not
# installed or where its double result underflows. Every argument is exact in binary, so
# both references compute the very case that the extended function gets; a level is
# taken as the extended value nearest its decimal, as the program reads it.
import subprocess
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 60

DFS = ["1", "2", "3", "10", "1e6"]


def extended(text):
    """The 64-bit-mantissa value nearest to the decimal text, as an exact mpf."""
    with mp.workprec(64):
        value = mp.mpf(text)
    return mp.mpf(value)


def beta_series(a, b, x):
    """I_x(a, b) = x^a / (a B(a, b)) * sum over k of (1 - b)_k / k! * a / (a + k) * x^k,
    summed to the working precision: for b <= 1 every term is positive, so nothing
    cancels. It serves where mpmath's betainc gives up (large a, x near but below 1)."""
    assert b <= 1
    total, term, k = mp.mpf(0), mp.mpf(1), 0
    while True:
        add = term * a / (a + k)
        total += add
        if add < total * mp.eps:
            break
        term *= (k + 1 - b) / (k + 1) * x
        k += 1
    return x**a / (a * mp.beta(a, b)) * total


def beta_ratio(a, b, x, y):
    """The regularized incomplete beta I_x(a, b), where y = 1 - x exactly: by its series
    below the mean a / (a + b) and as 1 - I_y(b, a) above it, where the series of the other
    side would not converge for large a."""
    if x > a / (a + b):
        return 1 - beta_ratio(b, a, y, x)
    try:
        return mp.betainc(a, b, 0, x, regularized=True)
    except (ValueError, mp.libmp.NoConvergence):
        return beta_series(a, b, x)


def two_sided_p(t, df):
    t, df = mp.mpf(t), mp.mpf(df)
    return beta_ratio(df / 2, mp.mpf(1) / 2, df / (df + t * t), t * t / (df + t * t))


def fisher_upper(f, df1, df2):
    f, df1, df2 = mp.mpf(f), mp.mpf(df1), mp.mpf(df2)
    return beta_ratio(df2 / 2, df1 / 2, df2 / (df2 + df1 * f), df1 * f / (df2 + df1 * f))


def checked(function, *args):
    """function(*args) at 60 digits, which must agree with the same at 90 to 40 digits."""
    with mp.workdps(90):
        fine = function(*args)
    value = function(*args)
    assert abs(value - fine) <= abs(fine) * mp.mpf("1e-40"), (function.__name__, args)
    return value


def critical(level, df):
    # The q > 0 with P(|T| >= q) = 1 - level, by bisection on log q (P falls with q).
    target = mp.log(1 - level)
    lo, hi = mp.mpf(-40), mp.mpf(60)
    for _ in range(400):
        mid = (lo + hi) / 2
        if mp.log(two_sided_p(mp.exp(mid), df)) > target:
            lo = mid
        else:
            hi = mid
    return mp.exp((lo + hi) / 2)


def r_values(expressions):
    """R's values of the expressions, or zeros without Rscript."""
    program = "for (v in c(%s)) cat(sprintf('%%.15e\\n', v))" % ", ".join(expressions)
    try:
        text = subprocess.run(["Rscript", "-e", program], capture_output=True, text=True,
                              check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ["0"] * len(expressions)
    values = text.split()
    # A value in double's subnormal range or below is not a 15-digit check.
    return [v if abs(float(v)) >= 2.3e-308 else "0" for v in values]


def show(value):
    return mp.nstr(value, 30, min_fixed=1, max_fixed=0).replace("e+", "e") + "L"


def emit(title, rows, r_expressions):
    print("// " + title)
    for (name, args, value), r in zip(rows, r_values(r_expressions)):
        r_text = "0" if r == "0" else r.replace("e+", "e")
        print('    {"%s", %s, %s, %s},' % (name, ", ".join(args), show(value), r_text))


def main():
    rows, r = [], []
    for df in DFS:
        # With 10^6 df the tail is all but normal: beyond t = 100 it falls below the
        # extended range.
        ts = ["0.5", "2", "10", "40", "100"] if df == "1e6" else ["0.5", "2", "10", "1e3", "1e10"]
        for t in ts:
            rows.append(("t %s df %s" % (t, df), ["%sL" % t, "%sL" % df], checked(two_sided_p, t, df)))
            r.append("2 * pt(%s, %s, lower.tail = FALSE)" % (t, df))
    emit("StudentTTwoSidedP(t, df)", rows, r)

    rows, r = [], []
    for df in DFS:
        for level in ["0.5", "0.9", "0.95", "0.99", "0.999999"]:
            exact = extended(level)
            upper = (1 - exact) / 2
            rows.append(("level %s df %s" % (level, df), ["%sL" % level, "%sL" % df],
                         checked(critical, exact, df)))
            # R's upper tail from the same extended level, given as its exact binary value.
            r.append("qt(%s, %s, lower.tail = FALSE)" % (mp.nstr(upper, 40), df))
    emit("StudentTCritical(level, df)", rows, r)

    rows, r = [], []
    # The fit's F has one df in its numerator; two pairs of others.
    pairs = [("1", df) for df in DFS] + [("2", "3"), ("5", "10")]
    for df1, df2 in pairs:
        fs = ["0.25", "4", "100", "1e6", "1e20"]
        if df2 == "1e6":  # the tails of t above, squared
            fs = ["0.25", "4", "100", "1600", "1e4"]
        for f in fs:
            rows.append(("F %s df %s %s" % (f, df1, df2), ["%sL" % f, "%sL" % df1, "%sL" % df2],
                         checked(fisher_upper, f, df1, df2)))
            r.append("pf(%s, %s, %s, lower.tail = FALSE)" % (f, df1, df2))
    emit("FisherFUpperP(f, df1, df2)", rows, r)


if __name__ == "__main__":
    sys.exit(main())
