/*
 * Walks kResultKeys to turn a fit into column names and matching texts. Names and values skip keys
 * by the same Of test and put an interval's low end before its high one, so ResultsTable can pair
 * the two lists by index.
 */
#include "text/results_table.h"

#include <string_view>

#include "text/shortest_text.h"

namespace fit {

std::vector<ResultValue> ResultValues(const FitInference& f, std::uint64_t rejected) {
  std::vector<ResultValue> values;
  for (const ResultKey& key : kResultKeys) {
    if (!key.Of(f)) continue;
    ResultValue v{key.Name, key.Type};
    if (key.Type == ResultValue::Kind::Integer) {
      // A key with no Count member stands for the rejected lines, a number the caller passes in.
      v.Integer = key.Count ? f.*key.Count : rejected;
    } else {
      v.Low = f.*key.Low;
      if (key.High) v.High = f.*key.High;
    }
    values.push_back(v);
  }
  return values;
}

std::vector<std::string> ResultColumnNames(const FitInference& fit) {
  std::vector<std::string> names;
  for (const ResultKey& key : kResultKeys) {
    if (!key.Of(fit)) continue;
    if (key.Type == ResultKey::Kind::Integer) {
      names.emplace_back(key.Name);
    } else {
      names.push_back(ResultColumnName(key.Low));
      // Names go by High, texts by Type: High must be set exactly for Interval keys, or the later
      // columns shift against their names.
      if (key.High) names.push_back(ResultColumnName(key.High));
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

std::vector<std::string> ResidualColumnNames(bool weighted) {
  std::vector<std::string> names = {"X", "Y", "fitted", "residual"};
  if (weighted) names.emplace_back("weight");
  return names;
}

std::string ResultsTable(const FitInference& fit, std::uint64_t rejected) {
  const std::vector<std::string> names = ResultColumnNames(fit);
  const std::vector<std::string> texts = ResultColumnTexts(fit, rejected);
  constexpr std::size_t kLabelWidth = 10;
  std::string table;
  for (std::size_t i = 0; i < names.size(); ++i) {
    table += names[i];
    // Names must stay under 10 characters: "ci_M_high" has 9 and gets one blank, while a longer
    // name than 10 would wrap the unsigned difference.
    table.append(kLabelWidth - names[i].size(), ' ');
    table += texts[i];
    table += '\n';
  }
  return table;
}

}  // namespace fit
