// The data area's line split without the window, against the document the area is built
// on: the same lines, byte for byte, for the texts where the two could part.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/area_lines.h"
#include "base/well_formed_utf8.h"

namespace fit {
namespace {

std::vector<std::string> DocumentLines(const std::string& text) {
  QTextDocument document;
  document.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  std::vector<std::string> lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    lines.push_back(block.text().toUtf8().toStdString());
  return lines;
}

TEST(AreaLines, SplitAsTheDocumentDoes) {
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"lf", "1 2\n3 4"},
      {"trailing lf", "1 2\n3 4\n"},
      {"crlf", "1 2\r\n3 4\r\n"},
      {"lone cr", "1 2\r3 4"},
      {"cr before crlf", "1 2\r\r\n3 4\r"},
      {"cr alone", "\r"},
      {"paragraph separator",
       "1 2\xE2\x80\xA9"
       "3 4"},
      {"line separator stays",
       "1 2\xE2\x80\xA8"
       "3 4"},
      {"frame marks",
       "1\xEF\xB7\x90 2\xEF\xB7\x91"
       "3 4"},
      {"leading mark",
       "\xEF\xBB\xBF"
       "1 2\n3 4"},
      {"marks later",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "1 2\n\xEF\xBB\xBF"
       "3 4"},
      {"invalid bytes", "1\xFF 2\n3 \xC3\n\xC0\xAF 4\n\xED\xA0\x80 5\n\xF4\x90\x80\x80"},
      {"empty", ""},
      {"empty lines", "\n\n\r\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(AreaLines(row.text), DocumentLines(row.text)) << row.name;
}

// Every character of the basic plane and a few beyond, each between two letters: the
// lines end where the document ends them, whether the text is set whole or typed in at a
// cursor (the two ways the area takes text).
TEST(AreaLines, EveryCharacterEndsALineWhereTheDocumentEndsOne) {
  QString text;
  for (char32_t c = 0; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) text += QLatin1Char('x') + QString::fromUcs4(&c, 1);
  for (const char32_t c : {0x10000u, 0x1F600u, 0xE0001u, 0x10FFFFu})
    text += QLatin1Char('x') + QString::fromUcs4(&c, 1);
  const QByteArray utf8 = text.toUtf8();
  const std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  const std::vector<std::string> lines = AreaLines(bytes);
  EXPECT_EQ(lines, DocumentLines(bytes));
  EXPECT_EQ(lines.size(), 6u) << "LF, CR, U+2029, U+FDD0 and U+FDD1 end a line";

  QTextDocument typed;
  QTextCursor(&typed).insertText(text);
  std::vector<std::string> typedLines;
  for (QTextBlock block = typed.begin(); block.isValid(); block = block.next())
    typedLines.push_back(block.text().toUtf8().toStdString());
  EXPECT_EQ(lines, typedLines);
}

// Texts made of the pieces where the line split and the decoding could go wrong: line
// ends of every kind, marks, cut and ill-formed sequences, surrogates, noncharacters.
std::string RandomText(std::mt19937& random, int pieces) {
  static const char* const kPieces[] = {"1",
                                        " ",
                                        "\t",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        "\xE2\x80\xA9",
                                        "\xE2\x80\xA8",
                                        "\xEF\xB7\x90",
                                        "\xEF\xB7\x91",
                                        "\xEF\xBB\xBF",
                                        "\xC3\xA9",
                                        "\xF0\x9F\x98\x80",
                                        "\xFF",
                                        "\x80",
                                        "\xBF",
                                        "\xC0",
                                        "\xC1",
                                        "\xC2",
                                        "\xE0",
                                        "\xE2\x82",
                                        "\xED",
                                        "\xED\xA0\x80",
                                        "\xEF\xBF\xBE",
                                        "\xF0",
                                        "\xF4\x8F\xBF\xBF",
                                        "\xF4\x90",
                                        "\xF5",
                                        "\xEF\xBF\xBD"};
  std::string text;
  for (int i = random() % (pieces + 1); i > 0; --i) text += kPieces[random() % std::size(kPieces)];
  return text;
}

// Any bytes come out as Qt's decoder reads them, re-encoded, but for the leading byte order
// mark that Qt drops (the text here starts with "x").
TEST(AreaLines, WellFormedUtf8DecodesAsQtDoes) {
  std::mt19937 random(2026);
  for (int i = 0; i < 100000; ++i) {
    std::string bytes = "x";
    bytes += RandomText(random, 6);
    const QByteArray qt =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8();
    ASSERT_EQ(WellFormedUtf8(bytes), qt.toStdString()) << ::testing::PrintToString(bytes);
  }
}

TEST(AreaLines, RandomTextsSplitAsTheDocumentDoes) {
  std::mt19937 random(12);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomText(random, 12);
    ASSERT_EQ(AreaLines(text), DocumentLines(text)) << ::testing::PrintToString(text);
  }
}

// The plain-ASCII line needs no decoding and is handed on as it lies in the caller's text.
TEST(AreaLines, PlainLineIsNotCopied) {
  const std::string_view line = "1.5, 2.5";
  std::vector<const char*> starts;
  SplitAreaLine(line, true, true, [&](std::string_view piece) { starts.push_back(piece.data()); });
  EXPECT_EQ(starts, std::vector<const char*>{line.data()});
}

}  // namespace
}  // namespace fit
