// The data area's rule without widgets: the header's examples, the notice and progress
// callbacks, and the property that a second exit without edits changes nothing.
#include "area/data_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/extended.h"
#include "core/point_order.h"
#include "support/text_test_support.h"
#include "text/data_line.h"
#include "text/line_reader.h"
#include "text/normal_form.h"
#include "text/parse_real.h"
#include "text/round_trip_text.h"
#include "text/separators.h"

namespace fit {
namespace {

using testing::Hex;
using DataArea = testing::TextTest;

// The views own no text: they point into the strings of `lines`, which must outlive them and stay
// unchanged while they are in use.
std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

// The views die when this returns, and a call such as Read({row.typed}) drops the strings
// themselves at the end of its statement. The tests look at the result after that, so they rely on
// it owning its texts.
DataAreaResult Read(const std::vector<std::string>& lines, const DataAreaOptions& options = {}) {
  const std::vector<std::string_view> views = Views(lines);
  return ReadDataArea(views, options);
}

// Only the separators differ from the defaults here; a test that needs other options as well fills
// in a DataAreaOptions itself.
DataAreaResult Read(const std::vector<std::string>& lines, const SeparatorPair& separators) {
  DataAreaOptions options;
  options.Separators = separators;
  return Read(lines, options);
}

// The same lines handed in as not faithful: none is taken for its own normal form, so every
// accepted line whose normal form reads back gets its edit.
DataAreaResult ReadEveryLineAsEdited(const std::vector<std::string>& lines,
                                     const SeparatorPair& separators) {
  DataAreaOptions options;
  options.Separators = separators;
  return ReadDataArea(
      lines.size(),
      [&](std::size_t j) {
        // The second member is the faithful flag; false means that the text may not be an exact
        // image of the caller's line.
        return AreaLine{lines[j], false};
      },
      options);
}

// The area after the result's edits.
std::vector<std::string> Applied(std::vector<std::string> lines, const DataAreaResult& r) {
  // Edits name lines by index and add or remove none, so applying one leaves the others' indices
  // valid. A mark keeps the text and puts "Err. " before it, "x 1" becoming "Err. x 1"; the other
  // kind replaces the whole line. The vector is taken by value, so the caller still has the lines
  // as typed to compare with.
  for (const LineEdit& e : r.Edits)
    lines[e.Line] = e.Kind == LineEditKind::Mark ? "Err. " + lines[e.Line] : e.Text;
  return lines;
}

// Points are compared through their Hex text because == on the values would take -0 and +0 for
// equal.
std::string Bits(const TRealPointArray& points) {
  std::string out;
  for (const TRealPoint& p : points) out += Hex(p.X) + " " + Hex(p.Y) + "\n";
  return out;
}

// The position expected in the tests is not where the token starts but two more than the number of
// characters up to its end: 1 + 2 = 3 for "a" in "a 1", 3 + 2 = 5 for "b" in "1 b", 4 + 2 = 6 for
// "bad1" in "bad1 1".
std::string Bad(const std::string& token, int position, const std::string& line) {
  return "The string " + token + " in position " + std::to_string(position) + " of line " + line +
         " is not a valid number, line will be ignored";
}

struct Row {
  const char* typed;
  const char* shown;  // the line after the exit
  TRealPointArray points;
  // Counted apart from the mark: "1 y" gives a notice and yet stays as typed.
  int notices;
};

// The rows separate what is read from what is shown. "1.24 2.26" stays because one decimal would
// make it 1.2 and 2.3, while "1 2 3" is rewritten without its third number, which is not part of
// the point. A bad first number marks the line, a bad second one only gives a notice, and a lone
// "7" gives neither point nor notice.
TEST_F(DataArea, HeaderExamples) {
  const Row rows[] = {
      {"1.0 2.1", "   1.0,   2.1", {{1, 2.1L}}, 0},
      {"   1.0,   2.1", "   1.0,   2.1", {{1, 2.1L}}, 0},
      {"1.24 2.26", "1.24 2.26", {{1.24L, 2.26L}}, 0},
      {"-0.0 5", "-0.0 5", {{-0.0L, 5}}, 0},
      {"1 2 3", "   1.0,   2.0", {{1, 2}}, 0},
      {"1e-4940 1", "1e-4940 1", {{1e-4940L, 1}}, 0},
      {"1.5 1,234.5", "   1.5, 1234.5", {{1.5L, 1234.5L}}, 0},
      {"x 1", "Err. x 1", {}, 1},
      {"1 y", "1 y", {}, 1},
      {"7", "7", {}, 0},
      {"", "", {}, 0},
  };
  // Each row is an area of its own with a single line, hence LinesRead is 1 throughout.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    const DataAreaResult r = Read({row.typed});
    EXPECT_EQ(Applied({row.typed}, r), std::vector<std::string>{row.shown});
    EXPECT_EQ(Bits(r.Points), Bits(row.points));
    EXPECT_EQ(r.Notices.size(), static_cast<std::size_t>(row.notices));
    // The count is checked beside the list because the two part ways once OnNotice is set: the
    // list then stays empty and the count goes on.
    EXPECT_EQ(r.NoticeCount, static_cast<std::size_t>(row.notices));
    EXPECT_EQ(r.LinesRead, 1u);
    EXPECT_FALSE(r.Aborted);
  }
  // -0's normal form reads +0: the sign would be lost.
  EXPECT_EQ(NormalForm(-0.0L, 5), "   0.0,   5.0");
}

TEST_F(DataArea, SortedPointsEditsInLineOrderNoticesWithTheirLines) {
  const std::vector<std::string> lines = {"3 1", "a 1", "1 2.25", "1 b", "2 3"};
  const DataAreaResult r = Read(lines);
  EXPECT_EQ(Bits(r.Points), Bits({{1, 2.25L}, {2, 3}, {3, 1}}));
  ASSERT_EQ(r.Edits.size(), 3u);
  EXPECT_EQ(r.Edits[0].Line, 0u);
  EXPECT_EQ(r.Edits[0].Text, "   3.0,   1.0");
  EXPECT_EQ(r.Edits[1].Line, 1u);
  EXPECT_EQ(r.Edits[1].Kind, LineEditKind::Mark);
  EXPECT_EQ(r.Edits[2].Line, 4u);
  ASSERT_EQ(r.Notices.size(), 2u);
  EXPECT_EQ(r.Notices[0].Line, 1u);
  EXPECT_EQ(r.Notices[0].Text, Bad("a", 3, "a 1"));
  EXPECT_EQ(r.Notices[1].Line, 3u);
  EXPECT_EQ(r.Notices[1].Text, Bad("b", 5, "1 b"));
}

// A reader that wants the points only: no edits, the points in line order, and the same
// notices and counts; sorting the line-order points gives the sorted read's points.
TEST_F(DataArea, PointsOnlyInLineOrder) {
  // Two points share X = 1, with Y 2.25 before 0.5 in line order, so the last comparison also
  // checks that SortPointsByX and the sorted read order equal X alike.
  const std::vector<std::string> lines = {"3 1", "a 1", "1 2.25", "1 b", "2 3", "1 0.5"};
  DataAreaOptions pointsOnly;
  pointsOnly.Edits = false;
  pointsOnly.SortPoints = false;
  DataAreaResult r = Read(lines, pointsOnly);
  const DataAreaResult sorted = Read(lines);
  EXPECT_TRUE(r.Edits.empty());
  EXPECT_EQ(Bits(r.Points), Bits({{3, 1}, {1, 2.25L}, {2, 3}, {1, 0.5L}}));
  ASSERT_EQ(r.Notices.size(), sorted.Notices.size());
  for (std::size_t i = 0; i < r.Notices.size(); ++i) {
    EXPECT_EQ(r.Notices[i].Line, sorted.Notices[i].Line);
    EXPECT_EQ(r.Notices[i].Text, sorted.Notices[i].Text);
  }
  EXPECT_EQ(r.LinesRejected, sorted.LinesRejected);
  // Sorts in place, so it has to come after the check of the line order above.
  SortPointsByX(r.Points);
  EXPECT_EQ(Bits(r.Points), Bits(sorted.Points));
}

TEST_F(DataArea, NormalFormReadsBackExamples) {
  long double nearMark = 0;
  // A spelling the reader accepts, though the normal form of the value does not read back as the
  // same value, in X or in Y.
  ASSERT_TRUE(ParseReal("1.00000000000000000000E300", nearMark));
  EXPECT_TRUE(NormalFormReadsBack(1, 2.1L, "   1.0,   2.1"));
  EXPECT_FALSE(NormalFormReadsBack(1.24L, 2.26L, "   1.2,   2.3"));
  EXPECT_FALSE(NormalFormReadsBack(-0.0L, 5, "   0.0,   5.0"));
  EXPECT_FALSE(NormalFormReadsBack(nearMark, 5, NormalForm(nearMark, 5)));
  EXPECT_FALSE(NormalFormReadsBack(5, nearMark, NormalForm(5, nearMark)));
  long double e299 = 0;  // as the reader reads it, which need not be the nearest value
  ASSERT_TRUE(ParseReal("1E299", e299));
  EXPECT_TRUE(NormalFormReadsBack(e299, 5, NormalForm(e299, 5)));
}

// Around the mark the reader is the judge: a point is rewritten exactly when its normal
// form reads back as that point, in X and in Y, under both kinds of separators.
TEST_F(DataArea, RewrittenNearTheMarkExactlyWhenItReadsBack) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  for (const SeparatorPair& separators : {SeparatorPair{".", ","}, SeparatorPair{",", "."}}) {
    // Counted afresh for each pair of separators, so that both outcomes have to occur under each.
    int kept = 0, rewritten = 0;
    long double v = NotANumberMark;
    // Steps 40 representable values down from the mark; the loop below then climbs through it to
    // 40 above, k being the distance from the mark in such steps.
    for (int k = 0; k < 40; ++k) v = std::nextafter(v, 0.0L);
    for (int k = -40; k <= 40; ++k, v = std::nextafter(v, kInf)) {
      // The step of v stands in the loop header, so this skip still moves v on and keeps it level
      // with k.
      if (k == 0) continue;  // the mark itself is never read as a number
      for (const bool inX : {true, false}) {
        // The other coordinate is 5, which "5.0" writes exactly, so v alone decides whether the
        // line reads back.
        const long double x = inX ? v : 5, y = inX ? 5 : v;
        const std::string normal = NormalForm(x, y, separators);
        long double rx = 0, ry = 0;
        // The expectation comes from reading the normal form itself, not from a limit worked out
        // here; both numbers must agree in Hex, not just the kind of line.
        const bool back = ReadDataLine(normal, rx, ry, separators).Kind == DataLineKind::Point &&
                          Hex(rx) == Hex(x) && Hex(ry) == Hex(y);
        // A value that its own text does not give back cannot be typed in, so there is no line to
        // test it with.
        if (!RoundTrips(v, separators)) continue;
        const std::string text = RoundTripText(v, separators);
        const std::string typed = inX ? text + " 5" : "5 " + text;
        const DataAreaResult r = Read({typed}, separators);
        ASSERT_EQ(r.Points.size(), 1u) << typed;
        EXPECT_EQ(Hex(r.Points[0].X), Hex(x)) << typed;
        EXPECT_EQ(r.Edits.size(), back ? 1u : 0u) << Hex(v) << " as " << normal;
        ++(back ? rewritten : kept);
      }
    }
    // Without these two checks the test would also pass if the rule rewrote nothing, or
    // everything, near the mark, as long as the reader agreed.
    EXPECT_GT(kept, 0);
    EXPECT_GT(rewritten, 0);
  }
}

// Even lines are good and odd ones bad. The good "1 2" is not in normal form, so it gets a
// rewrite; good and bad lines alike therefore cost one edit each, which the counts in the callback
// tests depend on.
std::vector<std::string> BadLines(int n) {
  std::vector<std::string> lines;
  for (int j = 0; j < n; ++j) lines.push_back(j % 2 ? "bad" + std::to_string(j) + " 1" : "1 2");
  return lines;
}

TEST_F(DataArea, EachNoticeAfterTheEditsOfTheLinesBefore) {
  const std::vector<std::string> lines = BadLines(6);
  std::vector<std::pair<std::size_t, std::size_t>> seen;  // the line, the edits before it
  std::vector<std::string> texts;
  DataAreaOptions options;
  // `earlier` holds the edits of the lines before the noticed one, without that line's own mark.
  options.OnNotice = [&](const AreaNotice& n, std::span<const LineEdit> earlier) {
    seen.emplace_back(n.Line, earlier.size());
    for (const LineEdit& e : earlier) EXPECT_LT(e.Line, n.Line);
    texts.push_back(n.Text);
    return NoticeAnswer::Continue;
  };
  const DataAreaResult r = Read(lines, options);
  EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {3, 3}, {5, 5}}));
  EXPECT_TRUE(r.Notices.empty()) << "passed on, not collected";
  EXPECT_EQ(r.NoticeCount, 3u);
  EXPECT_EQ(texts, (std::vector<std::string>{Bad("bad1", 6, "bad1 1"), Bad("bad3", 6, "bad3 1"),
                                             Bad("bad5", 6, "bad5 1")}));
}

TEST_F(DataArea, SkipTheRestStillMarksEveryLine) {
  const std::vector<std::string> lines = BadLines(10000);
  int calls = 0;
  DataAreaOptions options;
  options.OnNotice = [&](const AreaNotice&, std::span<const LineEdit>) {
    return ++calls == 2 ? NoticeAnswer::SkipRest : NoticeAnswer::Continue;
  };
  const DataAreaResult r = Read(lines, options);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r.NoticeCount, 5000u);
  EXPECT_EQ(r.Points.size(), 5000u);
  const std::vector<std::string> after = Applied(lines, r);
  // Stops at the first wrong line, where an EXPECT could report thousands.
  for (std::size_t j = 1; j < after.size(); j += 2) ASSERT_EQ(after[j], "Err. " + lines[j]);
  EXPECT_EQ(after[0], "   1.0,   2.0");
}

TEST_F(DataArea, AbortStopsAtTheNoticedLine) {
  const std::vector<std::string> lines = BadLines(100);
  int calls = 0;
  DataAreaOptions options;
  options.OnNotice = [&](const AreaNotice&, std::span<const LineEdit>) {
    return ++calls == 2 ? NoticeAnswer::Abort : NoticeAnswer::Continue;
  };
  std::size_t lastProgress = 0;
  options.OnProgress = [&](std::size_t done, std::size_t) { lastProgress = done; };
  // With a call after each line, the last value seen tells how far the read came.
  options.ProgressEvery = 1;
  const DataAreaResult r = Read(lines, options);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(r.Aborted);
  EXPECT_EQ(r.LinesRead, 3u) << "line 3 gave the second notice";
  EXPECT_EQ(r.Points.size(), 2u);
  ASSERT_EQ(r.Edits.size(), 3u) << "lines 0, 1 and 2; line 3 is not marked";
  EXPECT_EQ(r.Edits.back().Line, 2u);
  EXPECT_EQ(lastProgress, 3u) << "no final call after an abort";
}

TEST_F(DataArea, ProgressEveryFewLinesAndAtTheEnd) {
  const std::vector<std::string> lines(10, "1 2");
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  DataAreaOptions options;
  // 10 is not a multiple of 4, so the call with 10 can only come from the end of the read: 4, 8,
  // then 10.
  options.ProgressEvery = 4;
  options.OnProgress = [&](std::size_t done, std::size_t total) {
    calls.emplace_back(done, total);
  };
  Read(lines, options);
  EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{4, 10}, {8, 10}, {10, 10}}));
}

// Leaving unchanged lines alone changes no result: two passes in a row with and without
// the skip give the same lines, notices and points after each, in both locales.
TEST_F(DataArea, SkippingUnchangedLinesChangesNoResult) {
  const struct {
    const char* name;
    SeparatorPair separators;
    std::vector<std::string> lines;
  } rows[] = {
      {"already normal", {".", ","}, {"   1.0,   2.1", "   2.0,   3.9", "  -3.0, 100.0"}},
      {"mixed", {".", ","}, {"   1.0,   2.0", "1.25 3", "6 7 8", "   1.0,  2.0", " 1.0,   2.0"}},
      {"bad lines", {".", ","}, {"x 1", "   1.0,   2.0", "1 y", "Err. x 1", "7", "1 , 2"}},
      {"blank lines", {".", ","}, {"", "   ", "   1.0,   2.0", "\t", "5 6"}},
      {"untrimmed normal form", {".", ","}, {"   1.0,   2.0 ", "\t   3.0,   4.0"}},
      {"beyond ASCII", {".", ","}, {"   1.0,   2.0\xc2\xa0", "\xc3\xa9 1", "   1.0,   2.0"}},
      {"decimal comma", {",", "."}, {"1 2,1", "   1,0    2,1", "   1.0,   2.1", "1.234,5 -100"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Indexed by `skip`: [false] is the area whose lines all count as edited, [true] the one whose
    // unchanged lines are left alone.
    std::vector<std::string> lines[2] = {row.lines, row.lines};
    for (int pass = 0; pass < 2; ++pass) {
      DataAreaResult r[2];
      for (const bool skip : {false, true}) {
        r[skip] = skip ? Read(lines[skip], row.separators)
                       : ReadEveryLineAsEdited(lines[skip], row.separators);
        // Each area goes on from its own output, so a difference made in the first pass is carried
        // into the second.
        lines[skip] = Applied(lines[skip], r[skip]);
      }
      EXPECT_EQ(lines[true], lines[false]) << "pass " << pass;
      EXPECT_EQ(Bits(r[true].Points), Bits(r[false].Points));
      ASSERT_EQ(r[true].Notices.size(), r[false].Notices.size());
      for (std::size_t i = 0; i < r[true].Notices.size(); ++i)
        EXPECT_EQ(r[true].Notices[i].Text, r[false].Notices[i].Text);
      // Leaving lines alone may save edits but must not add any.
      EXPECT_LE(r[true].Edits.size(), r[false].Edits.size());
    }
  }
}

TEST_F(DataArea, LinesAlreadyInNormalForm) {
  const std::string_view normal = "   1.0,   2.0";
  // Skipped unless the caller's bytes are not an exact image of its line.
  struct Case {
    // Whether the bytes given are an exact image of the caller's line. If not, the caller's line
    // may differ from the normal text seen here, so the edit has to be made even though the text
    // would not change.
    bool faithful;
    std::size_t edits;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    const DataAreaResult r = ReadDataArea(1, [&](std::size_t) {
      return AreaLine{normal, c.faithful};
    });
    EXPECT_EQ(r.Edits.size(), c.edits) << c.faithful;
  }
}

// Mixed lines as a user or another program gives them: every kind of number the reader
// takes, in the maker's separators, and some it refuses.
class LineMaker {
 public:
  // A fixed seed repeats the same lines in one build. Another standard library or compiler may
  // give others, since the distribution's method and the order in which the operands of + are
  // evaluated are not fixed; the tests therefore check their sample sizes with wide margins.
  LineMaker(unsigned seed, const SeparatorPair& s) : random_(seed), sep_(s) {}

  std::string Line() {
    // Cases 0 to 5 take one line in twenty each; the other fourteen are pairs of numbers with up
    // to two spaces before and perhaps a tab after, so accepted points dominate.
    switch (Pick(20)) {
      case 0:
        return "";
      case 1:
        return Number();
      case 2:
        return Number() + " " + Number() + " " + Number();
      case 3:
        // A line as an earlier exit may have left it, marked although its numbers may be good by
        // now.
        return "Err. " + Number() + " " + Number();
      case 4:
        return Token() + " " + Number();
      case 5:
        return Number() + " " + Token();
      default:
        return std::string(Pick(3), ' ') + Number() + Joint() + Number() +
               std::string(Pick(2), '\t');
    }
  }

 private:
  // Gives 0 to n - 1, both included; n must be at least 1, or the distribution's bounds are
  // reversed.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // Leading zeros can occur, and n = 0 gives no digit at all.
  std::string Digits(int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + Pick(10));
    return d;
  }
  std::string Sign() { return Pick(3) == 0 ? "-" : ""; }
  std::string Point() { return sep_.Decimal(); }
  std::string Joint() {
    const int k = Pick(3);
    // A comma joins the numbers only where it separates thousands and is not the decimal sign.
    // Under other separators k = 0 falls through to a single space; k = 1 and 2 give two and
    // three.
    if (k == 0 && sep_.Thousands() == "," && sep_.Decimal() != ",") return ", ";
    return std::string(1 + k, ' ');
  }
  std::string Token() {
    const char* const tokens[] = {"x", "Err.", ",", "1E300", "--1", "1e", "NaN", "1.2.3x"};
    // The bound must match the number of words above: a larger one would read past the array, a
    // smaller one would never draw the last words.
    return tokens[Pick(8)];
  }
  std::string Number() {
    switch (Pick(12)) {
      case 0:  // one decimal, as the normal form writes
        return Sign() + Digits(1 + Pick(4)) + Point() + Digits(1);
      case 1:  // two or three decimals
        return Sign() + Digits(1 + Pick(3)) + Point() + Digits(2 + Pick(2));
      case 2:  // an exponent anywhere in the range, denormals included
        // The exponent runs from 0 - 4960 = -4960 to 9899 - 4960 = 4939, and zero to 18 decimals
        // precede it, so a number such as "5.E-12" with nothing after the point occurs too.
        return Sign() + Digits(1) + Point() + Digits(Pick(19)) + (Pick(2) ? "E" : "e") +
               std::to_string(Pick(9900) - 4960);
      case 3:  // 20 and more digits
        // 20 to 29 digits are more than an 80-bit long double can hold, so the reader has to
        // round.
        return Sign() + Digits(20 + Pick(10)) + (Pick(2) ? Point() + Digits(Pick(6)) : "");
      case 4: {  // zeros of both signs
        const char* const zeros[] = {"0", "-0", "0.0", "-0.0", "0e5", "-0.000"};
        std::string z = zeros[Pick(6)];
        // The zeros are spelled with a point, which other locales may use for thousands. The
        // condition is also what ends the loop below: replacing "." by "." would find the same
        // point forever.
        if (sep_.Decimal() != ".")
          for (std::size_t i = z.find('.'); i != std::string::npos; i = z.find('.'))
            z.replace(i, 1, sep_.Decimal());
        return z;
      }
      case 5: {  // near the not-a-number mark
        const char* const near[] = {"1.00000000000000000000E300", "9.9999999999999999999E299",
                                    "1.0000000000000000001E300", "1E299", "2E300"};
        std::string n = near[Pick(5)];
        // "1E299" and "2E300" have no point; for them the replacement takes out nothing and puts
        // in nothing at the start, and the text stays as it is.
        if (sep_.Decimal() != ".")
          n.replace(n.find('.') == std::string::npos ? 0 : n.find('.'),
                    n.find('.') == std::string::npos ? 0 : 1,
                    n.find('.') == std::string::npos ? "" : sep_.Decimal());
        return Sign() + n;
      }
      case 6: {  // thousands separators
        std::string n = Digits(1 + Pick(3));
        // Counts down to 0 inclusive, so there is at least one group: a draw of 0 gives one group
        // of three digits, as in "12,345", a draw of 2 gives three.
        for (int g = Pick(3); g >= 0; --g) n += sep_.Thousands() + Digits(3);
        return Sign() + n + (Pick(2) ? Point() + Digits(1 + Pick(2)) : "");
      }
      case 7:  // tiny values that write as 0.0
        // The exponent lies between -2 and -41, so the largest size is 1.999E-2, about 0.02, which
        // one decimal still writes as 0.0.
        return Sign() + "1" + Point() + Digits(3) + "E-" + std::to_string(2 + Pick(40));
      default:  // short integers
        return Sign() + Digits(1 + Pick(4));
    }
  }

  std::mt19937 random_;
  SeparatorPair sep_;
};

// The decimal sign comes first in each pair, the thousands separator second.
const SeparatorPair kLocales[] = {
    {".", ","},       // the default
    {",", "."},       // de_DE
    {",", "\u202f"},  // fr_FR
};

// After one exit, a second exit without edits reads bit-identical points, rewrites no line
// and only marks again the lines it marked before.
TEST_F(DataArea, SecondExitChangesNothing) {
  for (const SeparatorPair& locale : kLocales) {
    SCOPED_TRACE(locale.Thousands());
    // The size is in bytes: one for "," and ".", which gives seed 18, and three for U+202F in
    // UTF-8, which gives 20.
    LineMaker maker(17 + static_cast<unsigned>(locale.Thousands().size()), locale);
    std::vector<std::string> typed;
    for (int j = 0; j < 20000; ++j) typed.push_back(maker.Line());
    const DataAreaResult first = Read(typed, locale);
    const std::vector<std::string> once = Applied(typed, first);
    const DataAreaResult second = Read(once, locale);
    // Makes sure that the sample holds enough points and edits for the comparisons below to mean
    // something.
    EXPECT_GT(first.Points.size(), 10000u);
    EXPECT_GT(first.Edits.size(), 1000u);
    ASSERT_EQ(first.Points.size(), second.Points.size());
    // A plain truth check, since EXPECT_EQ would print both texts, over 10,000 lines each, on a
    // failure.
    EXPECT_TRUE(Bits(first.Points) == Bits(second.Points));
    EXPECT_EQ(first.NoticeCount, second.NoticeCount);
    std::vector<std::size_t> marked, markedAgain;
    for (const LineEdit& e : first.Edits)
      if (e.Kind == LineEditKind::Mark) marked.push_back(e.Line);
    for (const LineEdit& e : second.Edits) {
      // A rewrite here would mean that the first exit left a line short of its final form.
      ASSERT_EQ(e.Kind, LineEditKind::Mark) << once[e.Line];
      markedAgain.push_back(e.Line);
    }
    EXPECT_EQ(marked, markedAgain);
    // Line by line: each accepted line reads the point it read as typed.
    for (std::size_t j = 0; j < typed.size(); ++j) {
      // The points compared above are sorted and no longer tell their lines, so two lines that
      // exchanged their points would pass there; this loop ties each point to its line.
      long double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      const DataLineKind k0 = ReadDataLine(typed[j], x0, y0, locale).Kind;
      if (k0 != DataLineKind::Point) continue;
      ASSERT_EQ(ReadDataLine(once[j], x1, y1, locale).Kind, DataLineKind::Point) << typed[j];
      ASSERT_EQ(Hex(x0) + Hex(y0), Hex(x1) + Hex(y1)) << typed[j] << " -> " << once[j];
    }
  }
}

// The probe of the closing note: 2,000 mixed lines, how many accepted points change
// between two exits, as the program leaves the area and as it would with every accepted
// line rewritten in normal form.
TEST_F(DataArea, ProbeOfTwoThousandMixedLines) {
  LineMaker maker(2000, SeparatorPair{".", ","});
  std::vector<std::string> typed;
  for (int j = 0; j < 2000; ++j) typed.push_back(maker.Line());
  const std::vector<std::string> once = Applied(typed, Read(typed));
  int accepted = 0, changed = 0, changedIfAllRewritten = 0;
  for (std::size_t j = 0; j < typed.size(); ++j) {
    long double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (ReadDataLine(typed[j], x0, y0).Kind != DataLineKind::Point) continue;
    ++accepted;
    ReadDataLine(once[j], x1, y1);
    if (Hex(x0) + Hex(y0) != Hex(x1) + Hex(y1)) ++changed;
    // What a rewrite without the check would do: "1.24 2.26" would come back as 1.2 and 2.3 and
    // count as changed.
    const DataLineKind k = ReadDataLine(NormalForm(x0, y0), x1, y1).Kind;
    if (k != DataLineKind::Point || Hex(x0) + Hex(y0) != Hex(x1) + Hex(y1)) ++changedIfAllRewritten;
  }
  std::printf(
      "probe: %d accepted of 2000 lines; %d points change between exits (%d with "
      "every accepted line rewritten)\n",
      accepted, changed, changedIfAllRewritten);
  // Puts the figures into the test report as well as on the output.
  RecordProperty("accepted", accepted);
  RecordProperty("changed", changed);
  RecordProperty("changedIfAllRewritten", changedIfAllRewritten);
  EXPECT_GT(accepted, 1000);
  // Shows that the sample holds many lines a blind rewrite would spoil; without them the zero
  // below would prove little.
  EXPECT_GT(changedIfAllRewritten, 100);
  EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace fit
