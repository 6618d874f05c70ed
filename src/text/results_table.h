// The full-precision results, by the one table of their keys (kResultKeys,
// core/fit_inference.h), for every form that writes them: the batch mode's values, tsv and
// json (app/batch.h), the results of --merge and the window's "Copy results". The names,
// in this order (scripts rely on the first nine keeping their places):
//
//   n M B R R2 se_M se_B s rejected df R2_adj t_M p_M t_B p_B level ci_M ci_B F p_F
//   SS_reg SS_res [chi2 chi2_red]
//
// chi2 and chi2_red only for a weighted fit; core/fit_inference.h defines each value. n,
// rejected and df are integers; ci_M and ci_B are pairs (low, high), which the values
// table and the tsv header name ci_M_low, ci_M_high, ci_B_low, ci_B_high. Each real is
// ShortestText's (the decimal point ".", whatever the locale): "nan" where undefined,
// "inf" or "-inf" for an infinity (json writes null for all three).
//
// ResultsTable, one labelled value a line, for the five built-in points:
//   n         5
//   M         2.18
//   B         -0.34000000000000000006
//   R         0.99461497619645333816
//   R2        0.9892589508742714405
//   se_M      0.13114877048604001304
//   se_B      0.4349712634186309094
//   s         0.41472882706655441745
//   rejected  0
//   df        3
//   R2_adj    0.98567860116569525395
//   ...
//   SS_res    0.51599999999999999985
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fit_inference.h"

namespace fit {

struct ResultValue {
  using Kind = ResultKey::Kind;
  const char* Name;
  Kind Type;
  std::uint64_t Integer = 0;
  long double Low = 0.0L;   // Real: the value
  long double High = 0.0L;  // Interval only
};

// `rejected`: the lines that gave no point.
std::vector<ResultValue> ResultValues(const FitInference& fit, std::uint64_t rejected);

// The names the tsv header and the values table give, an interval's expanded.
std::vector<std::string> ResultColumnNames(const FitInference& fit);
// Each value's text, in the order of ResultColumnNames.
std::vector<std::string> ResultColumnTexts(const FitInference& fit, std::uint64_t rejected);

// The columns of the residuals (the batch mode's --residuals), one row a point after the
// results: X Y fitted residual, and weight for a weighted fit.
std::vector<std::string> ResidualColumnNames(bool weighted);

// One labelled value a line, each name padded to 10 columns.
std::string ResultsTable(const FitInference& fit, std::uint64_t rejected);

}  // namespace fit
