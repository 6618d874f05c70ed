#include "core/distributions.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

namespace fit {
namespace {

namespace policies = boost::math::policies;

// Every argument is checked before the library sees it; what the library might still find
// (a result past the range, a series that does not settle) comes back as a value, never
// as an exception or through errno.
using Quiet = policies::policy<policies::domain_error<policies::ignore_error>,
                               policies::pole_error<policies::ignore_error>,
                               policies::overflow_error<policies::ignore_error>,
                               policies::underflow_error<policies::ignore_error>,
                               policies::denorm_error<policies::ignore_error>,
                               policies::evaluation_error<policies::ignore_error>,
                               policies::rounding_error<policies::ignore_error>,
                               policies::indeterminate_result_error<policies::ignore_error>>;

using StudentT = boost::math::students_t_distribution<long double, Quiet>;
using FisherF = boost::math::fisher_f_distribution<long double, Quiet>;

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

bool PositiveDf(long double df) {
  return df > 0.0L && std::isfinite(df);
}

}  // namespace

long double StudentTTwoSidedP(long double t, long double df) {
  if (std::isnan(t) || !PositiveDf(df)) return kNaN;
  if (std::isinf(t)) return 0.0L;
  // Twice the upper tail of |t|: one tail is at most 1/2, so the doubling is exact and the
  // result at most 1.
  return 2.0L * boost::math::cdf(boost::math::complement(StudentT(df), std::fabs(t)));
}

long double StudentTCritical(long double level, long double df) {
  if (!(level > 0.0L && level < 1.0L) || !PositiveDf(df)) return kNaN;
  // 1 - level is exact for every level of 1/2 or more, the ones intervals use.
  const long double upper = (1.0L - level) / 2.0L;
  return boost::math::quantile(boost::math::complement(StudentT(df), upper));
}

long double FisherFUpperP(long double f, long double df1, long double df2) {
  if (!(f >= 0.0L) || !PositiveDf(df1) || !PositiveDf(df2)) return kNaN;
  if (std::isinf(f)) return 0.0L;
  return boost::math::cdf(boost::math::complement(FisherF(df1, df2), f));
}

}  // namespace fit
