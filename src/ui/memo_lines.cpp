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
  if (!batching_) {
    if (j < 0 || j >= Count()) return QString();
    return edit_->document()->findBlockByNumber(j).text();
  }
  if (cachedIndex_ < 0) cachedCount_ = Count();
  if (j < 0 || j >= cachedCount_) return QString();
  if (cachedIndex_ >= 0 && j == cachedIndex_ + 1)
    cachedBlock_ = cachedBlock_.next();
  else if (j != cachedIndex_)
    cachedBlock_ = edit_->document()->findBlockByNumber(j);
  cachedIndex_ = j;
  return cachedBlock_.text();
}

void TMemoLines::Replace(int j, const QString& text) {
  if (j < 0) return;  // j past the end is dropped when applied
  pending_.push_back({j, text});
  if (!batching_) Flush();
}

void TMemoLines::Clear() {
  Forget();
  pending_.clear();
  edit_->clear();
}

void TMemoLines::Add(const QString& text) {
  Forget();
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  // An empty last block is the place of the new line; otherwise a new block starts.
  if (Count() < edit_->document()->blockCount())
    cursor.insertText(text);
  else
    cursor.insertText(QLatin1Char('\n') + text);
}

void TMemoLines::BeginBatch() {
  Forget();
  batching_ = true;
}

void TMemoLines::EndBatch() {
  Flush();
  batching_ = false;
  Forget();
}

void TMemoLines::AbandonBatch() noexcept {
  pending_.clear();
  batching_ = false;
  Forget();
}

void TMemoLines::Flush() {
  if (pending_.empty()) return;
  Forget();
  std::vector<Pending> edits;
  edits.swap(pending_);
  Apply(edits);
}

// All replacements in one edit block: one undo step and one layout pass. Each line's text
// is replaced inside its block, so the blocks themselves (and the lines between) stay.
void TMemoLines::Apply(std::vector<Pending>& edits) {
  // The handlers replace lines in ascending order; sorting what is sorted already would
  // cost a merge pass over a million strings.
  const auto byIndex = [](const Pending& a, const Pending& b) { return a.Index < b.Index; };
  if (!std::is_sorted(edits.begin(), edits.end(), byIndex))
    std::stable_sort(edits.begin(), edits.end(), byIndex);
  const int count = Count();
  while (!edits.empty() && edits.back().Index >= count) edits.pop_back();
  if (edits.empty()) return;
  QTextDocument* doc = edit_->document();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  QTextBlock block = doc->findBlockByNumber(edits.front().Index);
  int index = edits.front().Index;
  for (std::size_t e = 0; e < edits.size(); ++e) {
    // Several replacements of one line: the last one counts.
    if (e + 1 < edits.size() && edits[e + 1].Index == edits[e].Index) continue;
    while (index < edits[e].Index) {
      block = block.next();
      ++index;
    }
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(edits[e].Text);
  }
  cursor.endEditBlock();
}

}  // namespace fit
