#include "ui/memo_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace fit {

TMemoLines::TMemoLines(QPlainTextEdit* edit) : edit_(edit) {}

int TMemoLines::Count() const {
  const QTextDocument* doc = edit_->document();
  const int blocks = doc->blockCount();
  return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString TMemoLines::Line(int j) const {
  if (j < 0 || j >= Count()) return QString();
  return edit_->document()->findBlockByNumber(j).text();
}

void TMemoLines::Replace(int j, const QString& text) {
  if (j < 0 || j >= Count()) return;
  pending_.push_back({j, text});
  if (!batching_) Flush();
}

void TMemoLines::Clear() {
  pending_.clear();
  edit_->clear();
}

void TMemoLines::Add(const QString& text) {
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  // An empty last block is the place of the new line; otherwise a new block starts.
  if (Count() < edit_->document()->blockCount())
    cursor.insertText(text);
  else
    cursor.insertText(QLatin1Char('\n') + text);
}

void TMemoLines::BeginBatch() {
  batching_ = true;
}

void TMemoLines::EndBatch() {
  Flush();
  batching_ = false;
}

void TMemoLines::Flush() {
  if (pending_.empty()) return;
  std::vector<Pending> edits;
  edits.swap(pending_);
  Apply(edits);
}

// One selection from the first to the last replaced line, replaced by one text in which
// the lines between keep their own text unchanged: a single edit however many lines
// change, so a million rewritten lines cost one insertion and one layout pass.
void TMemoLines::Apply(std::vector<Pending>& edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Pending& a, const Pending& b) { return a.Index < b.Index; });
  QTextDocument* doc = edit_->document();
  const QTextBlock first = doc->findBlockByNumber(edits.front().Index);
  const QTextBlock last = doc->findBlockByNumber(edits.back().Index);

  qsizetype size = 0;
  for (QTextBlock b = first;; b = b.next()) {
    size += b.length();
    if (b == last) break;
  }
  QString text;
  text.reserve(size + edits.size() * 16);
  std::size_t e = 0;
  int index = edits.front().Index;
  for (QTextBlock b = first;; b = b.next(), ++index) {
    if (index != edits.front().Index) text += QLatin1Char('\n');
    // Several replacements of one line: the last one counts.
    std::size_t chosen = edits.size();
    while (e < edits.size() && edits[e].Index == index) chosen = e++;
    if (chosen < edits.size())
      text += edits[chosen].Text;
    else
      text += b.text();
    if (b == last) break;
  }

  QTextCursor cursor(doc);
  cursor.setPosition(first.position());
  cursor.beginEditBlock();
  cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  cursor.endEditBlock();
}

}  // namespace fit
