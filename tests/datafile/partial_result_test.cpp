// The partial result's line: what it holds, how names are escaped, and that nothing but the
// one line written for a result reads back.
#include "datafile/partial_result.h"

#include <gtest/gtest.h>

#include <string>

#include "support/built_in_points.h"

namespace fit {
namespace {

// Pins the one-line text form of a partial result from both sides: what PartialResultText writes,
// and what ParsePartialResult accepts. The first tests build a result, write it, parse the line
// and write it again, so a field lost in either direction shows up. The refusal tables start from
// a line the writer produced and alter it, one row at a time. Together they hold the format to a
// single spelling for each result, with fields in fixed order, one blank between them, and the
// sums last.
PartialResult BuiltIn() {
  PartialResult partial;
  for (const TRealPoint& p : testing::BuiltInPoints()) partial.Sums.Add(p.X, p.Y);
  return partial;
}

TEST(PartialResult, TheBuiltInPointsLine) {
  const std::string line = PartialResultText(BuiltIn());
  EXPECT_EQ(line,
            "linefit-partial/1 read=file delimiter=detect decimal=detect x= y= weights=none: "
            "rejected=0 notices=0 header=0: " +
                BuiltIn().Sums.ToText());
  // The comparison above takes its sums from ToText itself, so it would still pass if that
  // spelling changed. This literal does not depend on it: five points, and a first sum of 15,
  // written as 0xf times two to the power 0.
  EXPECT_TRUE(line.find("exact-sums/1 5 0xfp0 ") != std::string::npos) << line;
}

// Every field read back as written, bytes of any kind in the names and columns included.
TEST(PartialResult, ReadsBackWhatItWrites) {
  PartialResult partial = BuiltIn();
  partial.Data.Delimiter = ';';
  partial.Data.Decimal = DecimalMark::Comma;
  partial.Data.XColumn = "volt age";
  // Holds the percent sign that starts an escape, the comma that separates header names, a byte
  // above ASCII and a control byte. The line must carry them as %25, %2C, %E9 and %01.
  partial.Data.YColumn = "50%,\xE9\x01";
  // The largest 64-bit count, 2^64 - 1. One more is refused in AnyOtherTextIsRefused.
  partial.Rejected = 18446744073709551615u;
  partial.Notices = 7;
  // The empty second name appears as two commas in a row, and the count of 4 in front covers it.
  partial.Header = {"volt age", "", "50%,\xE9\x01", "t"};
  const std::string line = PartialResultText(partial);
  EXPECT_NE(line.find(" delimiter=semicolon decimal=comma x=volt%20age y=50%25%2C%E9%01 "
                      "weights=none: rejected=18446744073709551615 notices=7 "
                      "header=4:volt%20age,,50%25%2C%E9%01,t exact-sums/1 5 "),
            std::string::npos)
      << line;
  const std::optional<PartialResult> back = ParsePartialResult(line);
  ASSERT_TRUE(back);
  // Writing the parsed result again compares all the written fields at once; the checks below then
  // look at the members directly, which would expose an error that reading and writing both make.
  EXPECT_EQ(PartialResultText(*back), line);
  EXPECT_EQ(back->Data.Delimiter, ';');
  EXPECT_EQ(back->Data.Decimal, DecimalMark::Comma);
  EXPECT_EQ(back->Data.YColumn, partial.Data.YColumn);
  EXPECT_EQ(back->Header, partial.Header);
  EXPECT_EQ(back->Rejected, partial.Rejected);
  EXPECT_TRUE(back->Sums == partial.Sums);

  PartialResult oneEmptyName;
  // A list of one empty name has no text of its own, so only the count before the colon tells it
  // from an empty list.
  oneEmptyName.Header = {""};
  const std::optional<PartialResult> empty = ParsePartialResult(PartialResultText(oneEmptyName));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Header, std::vector<std::string>{""});
  PartialResult window;
  // The other fields keep their defaults because the parser refuses window rules combined with a
  // column, a delimiter or weights.
  window.WindowRules = true;
  EXPECT_NE(PartialResultText(window).find(" read=window "), std::string::npos);
  ASSERT_TRUE(ParsePartialResult(PartialResultText(window)));
  EXPECT_TRUE(ParsePartialResult(PartialResultText(window))->WindowRules);
}

// With a weight column the line names it and its kind and holds the weighted sums instead.
TEST(PartialResult, WeightedSumsReadBack) {
  PartialResult partial;
  partial.Data.WeightColumn = "sigma y";
  partial.Data.WeightsAreErrors = true;
  partial.WeightedSums.Add(1, 2, 2);
  // The third argument is the weight itself, even though the column is declared as errors. The
  // expected sums follow: weights 2 + 0.5 = 2.5 (0x5p-1), weighted x 2 + 1.5 = 3.5 (0x7p-1),
  // weighted y 4 + 2 = 6 (0x3p1), then the squares of x 6.5, the squares of y 16 and the products
  // 10.
  partial.WeightedSums.Add(3, 4, 0.5L);
  const std::string line = PartialResultText(partial);
  EXPECT_NE(line.find(" x= y= weights=y-errors:sigma%20y rejected=0 notices=0 header=0: "
                      "weighted-sums/1 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1"),
            std::string::npos)
      << line;
  const std::optional<PartialResult> back = ParsePartialResult(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(PartialResultText(*back), line);
  EXPECT_TRUE(back->Weighted());
  EXPECT_TRUE(back->Data.WeightsAreErrors);
  EXPECT_EQ(back->Data.WeightColumn, "sigma y");
  EXPECT_TRUE(back->WeightedSums == partial.WeightedSums);
  // A weighted line carries no plain sums, so these must stay as a new result has them.
  EXPECT_TRUE(back->Sums == ExactFitSums{});

  partial.Data.WeightsAreErrors = false;
  const std::string weights = PartialResultText(partial);
  EXPECT_NE(weights.find(" weights=weights:sigma%20y "), std::string::npos) << weights;
  ASSERT_TRUE(ParsePartialResult(weights));
  EXPECT_FALSE(ParsePartialResult(weights)->Data.WeightsAreErrors);
  // The two results differ only in the kind of weights, which is enough to make them different
  // readings.
  EXPECT_FALSE(SameReading(*ParsePartialResult(weights), *back));

  // Edits a copy of the y-errors line, at the first match only. A pattern that is not found makes
  // replace throw std::out_of_range, so a row cannot pass with its edit silently left out.
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string text = line;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The tail of an empty result's line, from the sums' tag to the end. The first row puts it
  // behind a head that still names a weight column.
  const std::string plainSums =
      PartialResultText(PartialResult{})
          .substr(PartialResultText(PartialResult{}).find("exact-sums/1"));
  struct Bad {
    const char* name;
    std::string line;
  };
  // Column, kind and sums must agree: a kind other than none needs a column and weighted sums, and
  // none allows neither.
  const Bad rows[] = {
      {"unweighted sums", line.substr(0, line.find("weighted-sums/1")) + plainSums},
      {"weighted sums without a column", with("weights=y-errors:sigma%20y", "weights=none:")},
      {"a kind with no column", with("weights=y-errors:sigma%20y", "weights=y-errors:")},
      {"none with a column", with("weights=y-errors:", "weights=none:")},
      {"an unknown kind", with("weights=y-errors:", "weights=sigma:")},
      {"no colon", with("weights=y-errors:sigma%20y", "weights=y-errors")},
      {"window rules with weights", with("read=file", "read=window")},
  };
  for (const Bad& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ParsePartialResult(row.line)) << row.line;
  }
}

TEST(PartialResult, AnyOtherTextIsRefused) {
  const std::string good = PartialResultText(BuiltIn());
  const std::string sums = BuiltIn().Sums.ToText();
  // Stops just before the counts, so that the row without sums can add them and end at the header
  // field.
  const std::string head =
      "linefit-partial/1 read=file delimiter=detect decimal=detect x= y= weights=none: ";
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Bad {
    const char* name;
    std::string line;
  };
  // Several rows spell a value that could be understood, such as %31 for the digit 1, 00 for 0 or
  // 0x0fp0 for 15. They are refused all the same, since only the writer's own spelling counts.
  const Bad rows[] = {
      {"empty", ""},
      {"another version", with("linefit-partial/1", "linefit-partial/2")},
      {"a blank at the end", good + " "},
      {"a CR at the end", good + "\r"},
      {"a blank at the start", " " + good},
      {"two blanks", with(" read=", "  read=")},
      {"fields in another order", with("x= y=", "y= x=")},
      {"unknown reading", with("read=file", "read=csv")},
      {"unknown delimiter", with("delimiter=detect", "delimiter=,")},
      {"unknown decimal", with("decimal=detect", "decimal=dot")},
      {"a byte that must be escaped", with("x= ", "x=a,b ")},
      {"an escape that need not be", with("x= ", "x=%31 ")},
      {"a lower-case escape", with("x= ", "x=a%2c ")},
      {"a cut escape", with("x= ", "x=%2 ")},
      {"a leading zero", with("rejected=0", "rejected=00")},
      {"a sign", with("rejected=0", "rejected=+0")},
      {"a count past 64 bits", with("rejected=0", "rejected=18446744073709551616")},
      {"no notices", with(" notices=0", "")},
      {"no weights field", with(" weights=none:", "")},
      {"names but no count", with("header=0:", "header=x,y")},
      {"fewer names than counted", with("header=0:", "header=3:x,y")},
      {"more names than counted", with("header=0:", "header=1:x,y")},
      {"a name with no count", with("header=0:", "header=0:x")},
      {"window rules with columns", with("read=file delimiter=detect decimal=detect x=",
                                         "read=window delimiter=detect decimal=detect x=3")},
      {"window rules with a delimiter",
       with("read=file delimiter=detect", "read=window delimiter=comma")},
      {"sums of another version", with("exact-sums/1", "exact-sums/2")},
      {"sums with a field missing", good.substr(0, good.rfind(' '))},
      {"sums in another spelling", with("exact-sums/1 5 0xfp0", "exact-sums/1 5 0x0fp0")},
      {"an exponent with a sign too many", with(" 0x37p0 ", " 0x37p--0 ")},
      {"an exponent of minus zero", with(" 0x37p0 ", " 0x37p-0 ")},
      {"no sums", head + "rejected=0 notices=0 header=0:"},
      {"a negative sum of squares", with(" 0x37p0 ", " -0x37p0 ")},
  };
  // Three rows edit this sum, 55 in hexadecimal. This check reports the whole line if the sum is
  // missing.
  ASSERT_NE(good.find(" 0x37p0 "), std::string::npos) << good;
  for (const Bad& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ParsePartialResult(row.line)) << row.line;
  }
  // The unedited line still parses, so the refusals above come from the edits and not from the
  // base line.
  EXPECT_TRUE(ParsePartialResult(good));
}

}  // namespace
}  // namespace fit
