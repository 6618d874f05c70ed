#include "core/fit_inference.h"

#include <gmpxx.h>

#include <cmath>
#include <limits>

#include "core/distributions.h"

namespace fit {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// The extended format: 64 significand bits, the largest value below 2^16384, the smallest
// subnormal 2^-16445.
constexpr long kSignificandBits = 64;
constexpr long kTopExponent = 16383;  // of the largest value's leading bit
constexpr long kLowestBitExponent = -16445;

mpq_class FromSum(const ExactSum& sum) {
  const ExactBinary binary = sum.Value();
  mpz_class words;
  if (!binary.Words.empty())
    mpz_import(words.get_mpz_t(), binary.Words.size(), -1, sizeof(std::uint32_t), 0, 0,
               binary.Words.data());
  if (binary.Negative) words = -words;
  mpq_class value(words);
  if (binary.Exponent >= 0)
    mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(binary.Exponent));
  else
    mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-binary.Exponent));
  return value;
}

mpq_class FromCount(std::uint64_t n) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, -1, sizeof n, 0, 0, &n);
  return mpq_class(z);
}

// An extended real as the exact rational it is.
mpq_class FromExtended(long double v) {
  const ExactTerm term = ExactTerm::Of(v);
  mpz_class mantissa;
  mpz_import(mantissa.get_mpz_t(), 1, -1, sizeof term.Mantissa, 0, 0, &term.Mantissa);
  mpq_class value(term.Negative ? mpz_class(-mantissa) : mantissa);
  if (term.Exponent >= 0)
    mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(term.Exponent));
  else
    mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-term.Exponent));
  return value;
}

long BitLength(const mpz_class& z) {
  return z == 0 ? 0 : static_cast<long>(mpz_sizeinbase(z.get_mpz_t(), 2));
}

struct Rounded {
  long double Value = 0.0L;
  bool PastRange = false;
};

// ±(q + f)·2^e for 0 <= f < 1 (f > 0 exactly when `inexact`), q of at least 66 bits,
// rounded once to the nearest extended real, ties to even, on the subnormal grid below
// the normal range.
Rounded RoundScaled(const mpz_class& q, long e, bool inexact, bool negative) {
  const long lead = e + BitLength(q) - 1;
  const long lowest = std::max(lead - (kSignificandBits - 1), kLowestBitExponent);
  const long cut = lowest - e;  // >= 2
  mpz_class significand;
  mpz_fdiv_q_2exp(significand.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(cut));
  const bool half = mpz_tstbit(q.get_mpz_t(), static_cast<mp_bitcnt_t>(cut - 1)) != 0;
  const bool below = inexact || mpz_scan1(q.get_mpz_t(), 0) < static_cast<mp_bitcnt_t>(cut - 1);
  if (half && (below || mpz_odd_p(significand.get_mpz_t()))) ++significand;
  long exponent = lowest;
  if (BitLength(significand) > kSignificandBits) {  // rounded up to 2^64
    significand >>= 1;
    ++exponent;
  }
  Rounded r;
  if (exponent + BitLength(significand) - 1 > kTopExponent) {
    r.Value = negative ? -kInf : kInf;
    r.PastRange = true;
    return r;
  }
  std::uint64_t bits = 0;
  mpz_export(&bits, nullptr, -1, sizeof bits, 0, 0, significand.get_mpz_t());
  const long double magnitude =
      std::ldexp(static_cast<long double>(bits), static_cast<int>(exponent));
  r.Value = negative ? -magnitude : magnitude;
  return r;
}

// The exact rational rounded once; an exact zero is +0.
Rounded Round(const mpq_class& v) {
  if (v == 0) return {};
  mpz_class a = abs(v.get_num());
  const mpz_class& b = v.get_den();
  const long e = BitLength(a) - BitLength(b) - 67;
  mpz_class num = a, den = b;
  if (e < 0)
    num <<= static_cast<mp_bitcnt_t>(-e);
  else
    den <<= static_cast<mp_bitcnt_t>(e);
  mpz_class q, r;
  mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  return RoundScaled(q, e, r != 0, v < 0);
}

// floor(sqrt(v)·2^-e) for v >= 0 and the e that gives it at least `bits` bits, and
// whether the floor cut anything off.
mpz_class ScaledRoot(const mpq_class& v, long bits, long& e, bool& inexact) {
  const mpz_class& a = v.get_num();
  const mpz_class& b = v.get_den();
  // a·2^-2e / b >= 2^(2·bits): e = floor((la − lb − 2·bits − 2) / 2).
  const long d = BitLength(a) - BitLength(b) - 2 * bits - 2;
  e = d >= 0 ? d / 2 : -((-d + 1) / 2);
  mpz_class num = a, den = b;
  if (e < 0)
    num <<= static_cast<mp_bitcnt_t>(-2 * e);
  else
    den <<= static_cast<mp_bitcnt_t>(2 * e);
  mpz_class x, r1;
  mpz_fdiv_qr(x.get_mpz_t(), r1.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  mpz_class root, r2;
  mpz_sqrtrem(root.get_mpz_t(), r2.get_mpz_t(), x.get_mpz_t());
  inexact = r1 != 0 || r2 != 0;
  return root;
}

// ±sqrt(v) for v >= 0, rounded once.
Rounded RoundRoot(const mpq_class& v, bool negative) {
  if (v == 0) return {};
  long e = 0;
  bool inexact = false;
  const mpz_class root = ScaledRoot(v, 67, e, inexact);
  return RoundScaled(root, e, inexact, negative);
}

// What InferFit works on: the count, W and the five weighted sums as exact rationals.
struct Moments {
  std::uint64_t N = 0;
  bool Weighted = false;
  mpq_class W, X, Y, XX, YY, XY;
};

// The values and the names of those past the range.
class Results {
 public:
  explicit Results(FitInference& out) : out_(out) {}

  long double Exact(const char* name, const mpq_class& v) { return Keep(name, Round(v)); }
  long double Root(const char* name, const mpq_class& v, bool negative) {
    return Keep(name, RoundRoot(v, negative));
  }
  // M or B: past the range, the fit cannot be made.
  long double Line(const mpq_class& v) {
    const Rounded r = Round(v);
    if (r.PastRange) RaiseArithError(ArithErrorKind::Overflow);
    return r.Value;
  }
  // center ± q·sqrt(variance), with sqrt(variance) to 256 bits, rounded once.
  long double Bound(const char* name, const mpq_class& center, long double q,
                    const mpq_class& variance, int side) {
    if (std::isnan(q)) return kNaN;
    if (variance == 0) return Keep(name, Round(center));
    long e = 0;
    bool inexact = false;
    mpq_class root(ScaledRoot(variance, 256, e, inexact));
    if (e >= 0)
      mpq_mul_2exp(root.get_mpq_t(), root.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else
      mpq_div_2exp(root.get_mpq_t(), root.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    const mpq_class offset = FromExtended(q) * root;
    return Keep(name, Round(side < 0 ? mpq_class(center - offset) : mpq_class(center + offset)));
  }

 private:
  long double Keep(const char* name, const Rounded& r) {
    if (r.PastRange) out_.PastRange.emplace_back(name);
    return r.Value;
  }
  FitInference& out_;
};

// t = v / sqrt(variance) as the sign of v times sqrt(v² / variance): +-inf when the
// variance is 0 (a perfect fit), NaN when v is 0 as well.
long double TValue(Results& results, const char* name, const mpq_class& v,
                   const mpq_class& variance) {
  if (variance == 0) return v == 0 ? kNaN : (v < 0 ? -kInf : kInf);
  return results.Root(name, v * v / variance, v < 0);
}

FitInference Infer(const Moments& m, const InferenceOptions& options) {
  FitInference out;
  out.Weighted = m.Weighted;
  out.ThroughOrigin = options.ThroughOrigin;
  out.N = m.N;
  out.Level = options.Level;
  for (long double* v : {&out.M,      &out.B,       &out.R,      &out.R2,      &out.SeM, &out.SeB,
                         &out.S,      &out.R2Adj,   &out.TM,     &out.PM,      &out.TB,  &out.PB,
                         &out.CiMLow, &out.CiMHigh, &out.CiBLow, &out.CiBHigh, &out.F,   &out.PF,
                         &out.SSReg,  &out.SSRes,   &out.Chi2,   &out.Chi2Red})
    *v = kNaN;

  // The model's sums of squares and what the variances of M and B are per unit of s².
  mpq_class mExact, bExact, ssRes, ssReg, r2Num, r2Den, mPerS2, bPerS2;
  std::uint64_t fitted = 0;  // the parameters of the model
  if (options.ThroughOrigin) {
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
  out.Fitted = true;
  Results results(out);
  out.M = results.Line(mExact);
  out.B = results.Line(bExact);
  out.SSReg = results.Exact("SS_reg", ssReg);
  out.SSRes = results.Exact("SS_res", ssRes);
  if (r2Den != 0) {
    const mpq_class r2 = r2Num / r2Den;
    out.R2 = results.Exact("R2", r2);
    out.R = results.Root("R", r2, mExact < 0);
  }
  out.Df = m.N - fitted;
  if (m.Weighted) out.Chi2 = out.SSRes;
  if (out.Df == 0) return out;

  const mpq_class df = FromCount(out.Df);
  const mpq_class s2 = ssRes / df;
  out.S = results.Root("s", s2, false);
  if (m.Weighted) out.Chi2Red = results.Exact("chi2_red", s2);
  if (r2Den != 0) {
    const mpq_class n = FromCount(m.N);
    const mpq_class unexplained = (r2Den - r2Num) / r2Den;  // 1 − R2
    out.R2Adj = results.Exact("R2_adj", 1 - unexplained * (options.ThroughOrigin ? n : n - 1) / df);
  }
  const long double dfValue = static_cast<long double>(out.Df);
  const long double q = StudentTCritical(options.Level, dfValue);
  const mpq_class varM = s2 * mPerS2;
  out.SeM = results.Root("se_M", varM, false);
  out.TM = TValue(results, "t_M", mExact, varM);
  out.PM = StudentTTwoSidedP(out.TM, dfValue);
  out.CiMLow = results.Bound("ci_M_low", mExact, q, varM, -1);
  out.CiMHigh = results.Bound("ci_M_high", mExact, q, varM, 1);
  if (!options.ThroughOrigin) {
    const mpq_class varB = s2 * bPerS2;
    out.SeB = results.Root("se_B", varB, false);
    out.TB = TValue(results, "t_B", bExact, varB);
    out.PB = StudentTTwoSidedP(out.TB, dfValue);
    out.CiBLow = results.Bound("ci_B_low", bExact, q, varB, -1);
    out.CiBHigh = results.Bound("ci_B_high", bExact, q, varB, 1);
  }
  if (ssRes == 0) {
    out.F = ssReg == 0 ? kNaN : kInf;
  } else {
    out.F = results.Exact("F", ssReg * df / ssRes);
  }
  out.PF = FisherFUpperP(out.F, 1.0L, dfValue);
  return out;
}

}  // namespace

FitInference InferFit(const ExactFitSums& sums, const InferenceOptions& options) {
  Moments m;
  m.N = sums.N;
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
