/*
 * Turns the exact sums of a straight-line fit into slope, intercept and their statistics. Both
 * InferFit overloads bring their sums to one set of rational moments, and Infer works on those,
 * rounding a quantity only when it is stored. Results does that rounding and notes the names of
 * values past the long double range. Critical values and P values come from long double
 * distribution functions instead. The unrounded line stays in the result, so that
 * FittedAndResidual can round from exact values later.
 */
#include "core/fit_inference.h"

#include <gmpxx.h>

#include <cmath>
#include <limits>

#include "core/distributions.h"
#include "core/exact_round.h"

namespace fit {

// M = MNum / Den and B = BNum / Den, exactly.
struct ExactLine {
  // Integers over one common denominator, so evaluating the line needs no division until the final
  // rounding.
  ExactDyadic MNum, BNum, Den;
};

namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

mpq_class FromDyadic(const ExactDyadic& d) {
  mpq_class value(d.Mantissa);
  if (d.Exponent >= 0)
    mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(d.Exponent));
  else
    mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-d.Exponent));
  return value;
}

mpq_class FromSum(const ExactSum& sum) {
  return FromDyadic(ToDyadic(sum));
}

mpq_class FromCount(std::uint64_t n) {
  static_assert(sizeof(unsigned long) == sizeof n);
  return mpq_class(mpz_class(static_cast<unsigned long>(n)));
}

// An extended real as the exact binary fraction it is.
ExactDyadic DyadicOf(long double v) {
  const ExactTerm term = ExactTerm::Of(v);
  const mpz_class mantissa(static_cast<unsigned long>(term.Mantissa));
  return {term.Negative ? mpz_class(-mantissa) : mantissa, term.Exponent};
}

mpq_class FromExtended(long double v) {
  return FromDyadic(DyadicOf(v));
}

long BitLength(const mpz_class& z) {
  return z == 0 ? 0 : static_cast<long>(mpz_sizeinbase(z.get_mpz_t(), 2));
}

struct Rounded {
  long double Value = 0.0L;
  bool PastRange = false;
};

// The exact rational rounded once (core/exact_round.h).
Rounded Round(const mpq_class& v) {
  // A rational is finite, so an infinite result can only mean that it lies past the range.
  const long double r = RoundQuotient(v.get_num(), v.get_den(), 0);
  return {r, std::isinf(r)};
}

// ±sqrt(v) for v >= 0, rounded once; rounding to nearest is symmetric, so the sign can
// follow.
Rounded RoundRoot(const mpq_class& v, bool negative) {
  const long double r = RoundSqrtQuotient(v.get_num(), v.get_den(), 0);
  return {negative ? -r : r, std::isinf(r)};
}

// floor(sqrt(v)·2^-e) for v > 0 and the e that gives it at least `bits` bits.
mpz_class ScaledRoot(const mpq_class& v, long bits, long& e) {
  const mpz_class& a = v.get_num();
  const mpz_class& b = v.get_den();
  // a·2^-2e / b >= 2^(2·bits): e = floor((la − lb − 2·bits − 2) / 2).
  const long d = BitLength(a) - BitLength(b) - 2 * bits - 2;
  // Floor division by 2, also for negative d. For v = 1 and bits = 256, d = -514 and e = -257, so
  // x = 2^514 and the root 2^257 has 258 bits.
  e = d >= 0 ? d / 2 : -((-d + 1) / 2);
  mpz_class num = a, den = b;
  if (e < 0)
    num <<= static_cast<mp_bitcnt_t>(-2 * e);
  else
    den <<= static_cast<mp_bitcnt_t>(2 * e);
  mpz_class x;
  mpz_fdiv_q(x.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  mpz_class root;
  // Flooring the quotient first does no harm: the integer square root of floor(x) equals
  // floor(sqrt(x)).
  mpz_sqrt(root.get_mpz_t(), x.get_mpz_t());
  return root;
}

// What InferFit works on: the count, W and the five weighted sums as exact rationals.
struct Moments {
  std::uint64_t N = 0;
  bool Weighted = false;
  mpq_class W, X, Y, XX, YY, XY;
};

using Value = long double FitInference::*;

// The values and the names of those past the range.
class Results {
 public:
  explicit Results(FitInference& out) : out_(out) {}

  // The member pointer serves only to name the column if the value is past the range; the caller
  // must assign the returned value to that same member itself.
  long double Exact(Value which, const mpq_class& v) { return Keep(which, Round(v)); }
  long double Root(Value which, const mpq_class& v, bool negative) {
    return Keep(which, RoundRoot(v, negative));
  }
  // M or B: past the range, the fit cannot be made.
  long double Line(const mpq_class& v) {
    const Rounded r = Round(v);
    if (r.PastRange) RaiseArithError(ArithErrorKind::Overflow);
    return r.Value;
  }
  // center ± q·sqrt(variance), with sqrt(variance) to 256 bits, rounded once.
  long double Bound(Value which, const mpq_class& center, long double q, const mpq_class& variance,
                    int side) {
    if (std::isnan(q)) return kNaN;
    // Both bounds meet at the center, and ScaledRoot needs a value above 0.
    if (variance == 0) return Keep(which, Round(center));
    long e = 0;
    mpq_class root(ScaledRoot(variance, 256, e));
    if (e >= 0)
      mpq_mul_2exp(root.get_mpq_t(), root.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else
      mpq_div_2exp(root.get_mpq_t(), root.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    // The sum with center is formed exactly, so cancellation between the two loses nothing before
    // the single rounding.
    const mpq_class offset = FromExtended(q) * root;
    return Keep(which, Round(side < 0 ? mpq_class(center - offset) : mpq_class(center + offset)));
  }

 private:
  long double Keep(Value which, const Rounded& r) {
    if (r.PastRange) out_.PastRange.push_back(ResultColumnName(which));
    return r.Value;
  }
  FitInference& out_;
};

// t = v / sqrt(variance) as the sign of v times sqrt(v² / variance): +-inf when the
// variance is 0 (a perfect fit), NaN when v is 0 as well.
long double TValue(Results& results, Value which, const mpq_class& v, const mpq_class& variance) {
  // Must precede the division by variance. These infinities bypass Results, so a perfect fit is
  // not listed as past the range.
  if (variance == 0) return v == 0 ? kNaN : (v < 0 ? -kInf : kInf);
  return results.Root(which, v * v / variance, v < 0);
}

FitInference Infer(const Moments& m, const InferenceOptions& options) {
  FitInference out;
  out.Weighted = m.Weighted;
  out.ThroughOrigin = options.ThroughOrigin;
  out.N = m.N;
  for (const ResultKey& key : kResultKeys) {  // undefined until computed
    if (key.Low) out.*key.Low = kNaN;
    if (key.High) out.*key.High = kNaN;
  }
  out.Level = options.Level;

  // The model's sums of squares and what the variances of M and B are per unit of s².
  mpq_class mExact, bExact, ssRes, ssReg, r2Num, r2Den, mPerS2, bPerS2;
  std::uint64_t fitted = 0;  // the parameters of the model
  if (options.ThroughOrigin) {
    // Without a point, or with every x zero, no slope is determined, and the result goes back
    // without Fitted set.
    if (m.N == 0 || m.XX == 0) return out;
    fitted = 1;
    mExact = m.XY / m.XX;
    bExact = 0;
    ssReg = m.XY * m.XY / m.XX;
    ssRes = m.YY - ssReg;
    r2Num = m.XY * m.XY;
    r2Den = m.XX * m.YY;
    mPerS2 = 1 / m.XX;
  } else {
    // Each difference is W times a centred sum. For (0,0), (1,1), (2,1), dxx = 15 - 9 = 6, dxy = 9
    // - 6 = 3 and dyy = 6 - 4 = 2, giving M = 1/2, B = 1/6, ssReg = 1/2, ssRes = 1/6 and R2 = 3/4.
    const mpq_class dxx = m.W * m.XX - m.X * m.X;
    const mpq_class dxy = m.W * m.XY - m.X * m.Y;
    const mpq_class dyy = m.W * m.YY - m.Y * m.Y;
    if (m.N == 0 || dxx == 0 || dyy == 0) return out;
    fitted = 2;
    mExact = dxy / dxx;
    bExact = (m.Y - mExact * m.X) / m.W;
    ssReg = dxy * dxy / (m.W * dxx);
    ssRes = (dxx * dyy - dxy * dxy) / (m.W * dxx);
    r2Num = dxy * dxy;
    r2Den = dxx * dyy;
    mPerS2 = m.W / dxx;
    bPerS2 = m.XX / dxx;
  }
  // Sums that no points can have (from a text that breaks the Cauchy-Schwarz inequality).
  if (ssRes < 0) RaiseArithError(ArithErrorKind::InvalidOp);
  out.Fitted = true;
  {
    // The least common multiple clears both denominators, so get_num below takes the whole value:
    // M = 1/2 and B = 1/6 give common = 6, mNum = 3 and bNum = 1.
    const mpq_class common(lcm(mExact.get_den(), bExact.get_den()));
    const mpq_class mNum = mExact * common, bNum = bExact * common;
    out.Line = std::make_shared<const ExactLine>(
        ExactLine{{mNum.get_num(), 0}, {bNum.get_num(), 0}, {common.get_num(), 0}});
  }
  Results results(out);
  out.M = results.Line(mExact);
  out.B = results.Line(bExact);
  out.SSReg = results.Exact(&FitInference::SSReg, ssReg);
  out.SSRes = results.Exact(&FitInference::SSRes, ssRes);
  // Zero here only through the origin with every y zero; the other model has returned already when
  // dyy is 0.
  if (r2Den != 0) {
    const mpq_class r2 = r2Num / r2Den;
    out.R2 = results.Exact(&FitInference::R2, r2);
    out.R = results.Root(&FitInference::R, r2, mExact < 0);
  }
  out.Df = m.N - fitted;
  if (m.Weighted) out.Chi2 = out.SSRes;
  // With as many points as parameters nothing is left to estimate the spread from, and s2 below
  // would divide by zero.
  if (out.Df == 0) return out;

  const mpq_class df = FromCount(out.Df);
  const mpq_class s2 = ssRes / df;
  out.S = results.Root(&FitInference::S, s2, false);
  if (m.Weighted) out.Chi2Red = results.Exact(&FitInference::Chi2Red, s2);
  if (r2Den != 0) {
    const mpq_class n = FromCount(m.N);
    const mpq_class unexplained = (r2Den - r2Num) / r2Den;  // 1 − R2
    // In the three-point example this is 1 - (1/4)·2/1 = 1/2. Through the origin no mean is
    // fitted, so n takes the place of n - 1.
    out.R2Adj = results.Exact(&FitInference::R2Adj,
                              1 - unexplained * (options.ThroughOrigin ? n : n - 1) / df);
  }
  const long double dfValue = static_cast<long double>(out.Df);
  const long double q = StudentTCritical(options.Level, dfValue);
  const mpq_class varM = s2 * mPerS2;
  out.SeM = results.Root(&FitInference::SeM, varM, false);
  out.TM = TValue(results, &FitInference::TM, mExact, varM);
  out.PM = StudentTTwoSidedP(out.TM, dfValue);
  out.CiMLow = results.Bound(&FitInference::CiMLow, mExact, q, varM, -1);
  out.CiMHigh = results.Bound(&FitInference::CiMHigh, mExact, q, varM, 1);
  if (!options.ThroughOrigin) {
    // B is fixed at 0 through the origin, so its error, t, P and interval are computed for the
    // other model only.
    const mpq_class varB = s2 * bPerS2;
    out.SeB = results.Root(&FitInference::SeB, varB, false);
    out.TB = TValue(results, &FitInference::TB, bExact, varB);
    out.PB = StudentTTwoSidedP(out.TB, dfValue);
    out.CiBLow = results.Bound(&FitInference::CiBLow, bExact, q, varB, -1);
    out.CiBHigh = results.Bound(&FitInference::CiBHigh, bExact, q, varB, 1);
  }
  if (ssRes == 0) {
    // Both sums are zero only when the line is flat and exact, as through the origin with every y
    // zero.
    out.F = ssReg == 0 ? kNaN : kInf;
  } else {
    // The regression has one degree of freedom in both models, hence no divisor for ssReg. The
    // three-point example gives (1/2)·1/(1/6) = 3, the square of its TM.
    out.F = results.Exact(&FitInference::F, ssReg * df / ssRes);
  }
  out.PF = FisherFUpperP(out.F, 1.0L, dfValue);
  return out;
}

}  // namespace

// Interval columns get a suffix for each end, a single value keeps the bare name, and a member
// that no key lists gives an empty string.
std::string ResultColumnName(long double FitInference::*value) {
  for (const ResultKey& key : kResultKeys) {
    const bool interval = key.Type == ResultKey::Kind::Interval;
    if (key.Low == value) return interval ? std::string(key.Name) + "_low" : key.Name;
    if (key.High == value) return std::string(key.Name) + "_high";
  }
  return {};
}

void FittedAndResidual(const FitInference& fit, long double x, long double y, long double& fitted,
                       long double& residual) {
  if (!fit.Line) {
    fitted = residual = kNaN;
    return;
  }
  const ExactLine& line = *fit.Line;
  // Both x and y must be finite, since DyadicOf reads their bits without a check. With MNum = 3,
  // BNum = 1, Den = 6 and x = 1, value is 4 and fitted is 4/6.
  const ExactDyadic value = line.MNum * DyadicOf(x) + line.BNum;  // times Den
  fitted = RoundQuotient(value, line.Den);
  // Taken from the exact value, not from the rounded fitted, which would add a second rounding
  // error. For y = 1 the example gives (6 - 4)/6 = 1/3.
  residual = RoundQuotient(DyadicOf(y) * line.Den - value, line.Den);
}

FitInference InferFit(const ExactFitSums& sums, const InferenceOptions& options) {
  Moments m;
  m.N = sums.N;
  // Every point weighs 1 here, so the total weight is the count and the weighted formulas serve
  // both cases.
  m.W = FromCount(sums.N);
  m.X = FromSum(sums.Sx);
  m.Y = FromSum(sums.Sy);
  m.XX = FromSum(sums.Sxx);
  m.YY = FromSum(sums.Syy);
  m.XY = FromSum(sums.Sxy);
  return Infer(m, options);
}

FitInference InferFit(const WeightedFitSums& sums, const InferenceOptions& options) {
  Moments m;
  // The degrees of freedom come from this count, not from the total weight.
  m.N = sums.N;
  m.Weighted = true;
  m.W = FromSum(sums.Sw);
  m.X = FromSum(sums.Swx);
  m.Y = FromSum(sums.Swy);
  m.XX = FromSum(sums.Swxx);
  m.YY = FromSum(sums.Swyy);
  m.XY = FromSum(sums.Swxy);
  return Infer(m, options);
}

}  // namespace fit
