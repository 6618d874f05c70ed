#include "text/results_table.h"

#include <string_view>

#include "text/shortest_text.h"

namespace fit {

std::vector<ResultValue> ResultValues(const FitInference& f, std::uint64_t rejected) {
  using Kind = ResultValue::Kind;
  const auto real = [](const char* name, long double v) {
    return ResultValue{name, Kind::Real, 0, v, 0.0L};
  };
  const auto integer = [](const char* name, std::uint64_t v) {
    return ResultValue{name, Kind::Integer, v, 0.0L, 0.0L};
  };
  std::vector<ResultValue> values = {
      integer("n", f.N),
      real("M", f.M),
      real("B", f.B),
      real("R", f.R),
      real("R2", f.R2),
      real("se_M", f.SeM),
      real("se_B", f.SeB),
      real("s", f.S),
      integer("rejected", rejected),
      integer("df", f.Df),
      real("R2_adj", f.R2Adj),
      real("t_M", f.TM),
      real("p_M", f.PM),
      real("t_B", f.TB),
      real("p_B", f.PB),
      real("level", f.Level),
      ResultValue{"ci_M", Kind::Interval, 0, f.CiMLow, f.CiMHigh},
      ResultValue{"ci_B", Kind::Interval, 0, f.CiBLow, f.CiBHigh},
      real("F", f.F),
      real("p_F", f.PF),
      real("SS_reg", f.SSReg),
      real("SS_res", f.SSRes),
  };
  if (f.Weighted) {
    values.push_back(real("chi2", f.Chi2));
    values.push_back(real("chi2_red", f.Chi2Red));
  }
  return values;
}

std::vector<std::string> ResultColumnNames(const FitInference& fit) {
  std::vector<std::string> names;
  for (const ResultValue& v : ResultValues(fit, 0)) {
    if (v.Type == ResultValue::Kind::Interval) {
      names.push_back(std::string(v.Name) + "_low");
      names.push_back(std::string(v.Name) + "_high");
    } else {
      names.emplace_back(v.Name);
    }
  }
  return names;
}

std::vector<std::string> ResultColumnTexts(const FitInference& fit, std::uint64_t rejected) {
  std::vector<std::string> texts;
  for (const ResultValue& v : ResultValues(fit, rejected)) {
    switch (v.Type) {
      case ResultValue::Kind::Integer:
        texts.push_back(std::to_string(v.Integer));
        break;
      case ResultValue::Kind::Real:
        texts.push_back(ShortestText(v.Low));
        break;
      case ResultValue::Kind::Interval:
        texts.push_back(ShortestText(v.Low));
        texts.push_back(ShortestText(v.High));
        break;
    }
  }
  return texts;
}

std::string ResultsTable(const FitInference& fit, std::uint64_t rejected) {
  const std::vector<std::string> names = ResultColumnNames(fit);
  const std::vector<std::string> texts = ResultColumnTexts(fit, rejected);
  constexpr std::size_t kLabelWidth = 10;
  std::string table;
  for (std::size_t i = 0; i < names.size(); ++i) {
    table += names[i];
    table.append(kLabelWidth - names[i].size(), ' ');
    table += texts[i];
    table += '\n';
  }
  return table;
}

}  // namespace fit
