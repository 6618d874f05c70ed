// The data area's line split without the window, against the document the area is built
// on: the same lines, byte for byte, for the texts where the two could part.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <string>
#include <vector>

#include "app/area_lines.h"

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

// The plain-ASCII line needs no decoding and is handed on as it lies in the caller's text.
TEST(AreaLines, PlainLineIsNotCopied) {
  const std::string_view line = "1.5, 2.5";
  std::vector<const char*> starts;
  SplitAreaLine(line, true, true, [&](std::string_view piece) { starts.push_back(piece.data()); });
  EXPECT_EQ(starts, std::vector<const char*>{line.data()});
}

}  // namespace
}  // namespace fit
