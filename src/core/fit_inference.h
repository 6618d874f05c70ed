// The statistics a scientist reports with a straight-line fit, from its exact sums
// (core/exact_sums.h, core/weighted_sums.h): the line, its standard errors, t and p values,
// confidence intervals, adjusted R², the F test and the sums of squares, as R's
// summary(lm()) gives them for y ~ x, y ~ 0 + x and lm(weights = w).
//
// With weights w (every w = 1 for ExactFitSums; W = the sum of w, so W = n there) and the
// centred sums Dxx = W·Swxx − Swx², Dxy = W·Swxy − Swx·Swy, Dyy = W·Swyy − Swy²:
//   M = Dxy / Dxx                    B = (Swy − M·Swx) / W
//   SS_res = (Dxx·Dyy − Dxy²) / (W·Dxx)   SS_reg = Dxy² / (W·Dxx)
//   R2 = Dxy² / (Dxx·Dyy)            R = the sign of Dxy times sqrt(R2)
//   df = n − 2                       s = sqrt(SS_res / df)
//   se_M = s·sqrt(W / Dxx)           se_B = s·sqrt(Swxx / Dxx)
//   t_M = M / se_M, t_B = B / se_B   p_M, p_B: P(|T| >= |t|), T of Student's t with df
//   F = SS_reg / (SS_res / df)       p_F = P(F' >= F), F' of Fisher's F with (1, df)
//   R2_adj = 1 − (1 − R2)·(n − 1) / df
//   ci_M = M ∓ q·se_M, ci_B = B ∓ q·se_B, q = StudentTCritical(level, df)
//   chi2 = SS_res and chi2_red = chi2 / df (given for weighted fits only)
// Through the origin (the model y = M·x, B = 0), with the uncentred sums:
//   M = Swxy / Swxx, SS_res = Swyy − Swxy² / Swxx, SS_reg = Swxy² / Swxx,
//   R2 = Swxy² / (Swxx·Swyy), df = n − 1, se_M = s / sqrt(Swxx),
//   R2_adj = 1 − (1 − R2)·n / df; B is 0 and se_B, t_B, p_B, ci_B are undefined.
//
// Every value but the p values and the intervals is rational or the square root of one,
// and is that exact value rounded once to the nearest extended real (ties to even,
// gradual underflow; an exact zero is +0, a non-zero value that rounds to zero keeps its
// sign). The p values and q come from core/distributions.h at the rounded t, F and df; an
// interval's ends are M ∓ q·se_M with the exact M and q and se_M to 256 bits, rounded once.
//
//   the five built-in points (1,2.1) .. (5,11.0)
//     -> df 3, M 2.18, t_M 16.62..., p_M 0.00047..., ci_M [1.762..., 2.597...] at 0.95,
//        R2_adj 0.98567..., F 276.3..., p_F 0.00047..., SS_reg 47.524,
//        SS_res 0.51599999999999999985 (the Y are binary, not the decimals 2.1, 3.9, ...)
//   NIST StRD NoInt1 through the origin (x = 60..70, y = 130..140)
//     -> M 2.07438016528926, se_M 0.0165289256198347, s 3.56753034006338,
//        R2 0.999365492298663 (the certified values)
//   two points (0,0), (1,1)        -> df 0: s, se_M, se_B, t, p, ci, F, p_F, R2_adj NaN
//   (0,0), (1,2), (2,4)            -> a perfect fit: SS_res 0, se_M 0, t_M +inf, p_M 0,
//                                     ci_M [2, 2], F +inf, p_F 0; B = 0 so t_B, p_B NaN
//   (0,2), (1,2), (2,2)            -> Fitted false (all Y equal), every value NaN
//
// Undefined values are NaN. A value whose exact value lies past the extended range is
// +-inf and its name (ResultColumnName's: "se_M", "t_M", ...) is listed in PastRange; an
// M or B past the range ends the fit with ArithError(Overflow) instead, as the fit does,
// and sums that no points can have (read from a text) with ArithError(InvalidOp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/exact_sums.h"
#include "core/weighted_sums.h"

namespace fit {

struct InferenceOptions {
  long double Level = 0.95L;   // of the intervals, 0 < Level < 1
  bool ThroughOrigin = false;  // the model y = M·x
};

struct ExactLine;  // the exact M and B, for the residuals

struct FitInference {
  // false: no point, all X equal, or all Y equal; through the origin: every X is 0.
  bool Fitted = false;
  bool Weighted = false;
  bool ThroughOrigin = false;
  std::uint64_t N = 0;
  std::uint64_t Df = 0;  // n − 2, or n − 1 through the origin
  long double M = 0.0L, B = 0.0L, R = 0.0L, R2 = 0.0L;
  long double SeM = 0.0L, SeB = 0.0L, S = 0.0L;
  long double R2Adj = 0.0L;
  long double TM = 0.0L, PM = 0.0L, TB = 0.0L, PB = 0.0L;
  long double Level = 0.0L;
  long double CiMLow = 0.0L, CiMHigh = 0.0L, CiBLow = 0.0L, CiBHigh = 0.0L;
  long double F = 0.0L, PF = 0.0L;
  long double SSReg = 0.0L, SSRes = 0.0L;
  long double Chi2 = 0.0L, Chi2Red = 0.0L;  // NaN unless Weighted
  std::vector<std::string> PastRange;       // the names of the values past the range
  std::shared_ptr<const ExactLine> Line;    // null unless Fitted
};

// The keys of the results, in the order every format writes them (text/results_table.h):
// each names a value of FitInference, or the count of rejected lines, which its caller
// has. An interval is two values, its ends; as a column or in PastRange each end is named
// by the key and "_low" or "_high".
//
//   ResultColumnName(&FitInference::SeM)     -> "se_M"
//   ResultColumnName(&FitInference::CiBHigh) -> "ci_B_high"
struct ResultKey {
  enum class Kind { Integer, Real, Interval };
  const char* Name;
  Kind Type;
  std::uint64_t FitInference::*Count = nullptr;  // Integer; null: the rejected lines
  long double FitInference::*Low = nullptr;      // Real: the value; Interval: its low end
  long double FitInference::*High = nullptr;     // Interval: its high end
  bool WeightedOnly = false;

  // Whether `fit` has this value.
  constexpr bool Of(const FitInference& fit) const { return !WeightedOnly || fit.Weighted; }
};

inline constexpr ResultKey kResultKeys[] = {
    {"n", ResultKey::Kind::Integer, &FitInference::N},
    {"M", ResultKey::Kind::Real, nullptr, &FitInference::M},
    {"B", ResultKey::Kind::Real, nullptr, &FitInference::B},
    {"R", ResultKey::Kind::Real, nullptr, &FitInference::R},
    {"R2", ResultKey::Kind::Real, nullptr, &FitInference::R2},
    {"se_M", ResultKey::Kind::Real, nullptr, &FitInference::SeM},
    {"se_B", ResultKey::Kind::Real, nullptr, &FitInference::SeB},
    {"s", ResultKey::Kind::Real, nullptr, &FitInference::S},
    {"rejected", ResultKey::Kind::Integer},
    {"df", ResultKey::Kind::Integer, &FitInference::Df},
    {"R2_adj", ResultKey::Kind::Real, nullptr, &FitInference::R2Adj},
    {"t_M", ResultKey::Kind::Real, nullptr, &FitInference::TM},
    {"p_M", ResultKey::Kind::Real, nullptr, &FitInference::PM},
    {"t_B", ResultKey::Kind::Real, nullptr, &FitInference::TB},
    {"p_B", ResultKey::Kind::Real, nullptr, &FitInference::PB},
    {"level", ResultKey::Kind::Real, nullptr, &FitInference::Level},
    {"ci_M", ResultKey::Kind::Interval, nullptr, &FitInference::CiMLow, &FitInference::CiMHigh},
    {"ci_B", ResultKey::Kind::Interval, nullptr, &FitInference::CiBLow, &FitInference::CiBHigh},
    {"F", ResultKey::Kind::Real, nullptr, &FitInference::F},
    {"p_F", ResultKey::Kind::Real, nullptr, &FitInference::PF},
    {"SS_reg", ResultKey::Kind::Real, nullptr, &FitInference::SSReg},
    {"SS_res", ResultKey::Kind::Real, nullptr, &FitInference::SSRes},
    {"chi2", ResultKey::Kind::Real, nullptr, &FitInference::Chi2, nullptr, true},
    {"chi2_red", ResultKey::Kind::Real, nullptr, &FitInference::Chi2Red, nullptr, true},
};

// The name of the real value `value` as a column: its key's, an interval's end with its
// suffix.
std::string ResultColumnName(long double FitInference::*value);

FitInference InferFit(const ExactFitSums& sums, const InferenceOptions& options);
FitInference InferFit(const WeightedFitSums& sums, const InferenceOptions& options);

// The fitted value M·x + B at x and the residual y − (M·x + B), with the exact M and B,
// each rounded once; both NaN when the fit was not made. Past the range they are +-inf.
//   the five built-in points, (3, 6.1) -> fitted 6.2, residual -0.10000000000000000009
//                                         (6.1 and the fit are binary, not decimal)
void FittedAndResidual(const FitInference& fit, long double x, long double y, long double& fitted,
                       long double& residual);

}  // namespace fit
