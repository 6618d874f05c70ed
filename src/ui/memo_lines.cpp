#include "ui/memo_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace fit {

MemoLines::MemoLines(QPlainTextEdit* edit) : edit_(edit) {}

int MemoLines::Count() const {
  const QTextDocument* doc = edit_->document();
  const int blocks = doc->blockCount();
  return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString MemoLines::Line(int j) const {
  if (!batching_) {
    if (j < 0 || j >= Count()) return QString();
    return edit_->document()->findBlockByNumber(j).text();
  }
  return LineView(j).toString();
}

QStringView MemoLines::LineView(int j) const {
  if (!batching_) {
    scratch_ = Line(j);
    return scratch_;
  }
  if (cachedCount_ < 0) cachedCount_ = Count();
  if (j < 0 || j >= cachedCount_) return QStringView();
  if (starts_.empty()) ReadAll();
  if (j < readFrom_) {
    scratch_ = edit_->document()->findBlockByNumber(j).text();
    return scratch_;
  }
  const std::size_t i = static_cast<std::size_t>(j);
  return QStringView(raw_).mid(starts_[i], starts_[i + 1] - 1 - starts_[i]);
}

// The raw text separates blocks by U+2029, which no block's own text holds: inserting it
// starts a block.
void MemoLines::ReadAll() const {
  const QTextDocument* doc = edit_->document();
  raw_ = doc->toRawText();
  starts_.clear();
  starts_.reserve(static_cast<std::size_t>(doc->blockCount()) + 1);
  starts_.push_back(0);
  const QChar* text = raw_.constData();
  for (qsizetype i = 0, size = raw_.size(); i < size; ++i)
    if (text[i] == QChar::ParagraphSeparator) starts_.push_back(static_cast<int>(i + 1));
  starts_.push_back(static_cast<int>(raw_.size() + 1));
  readFrom_ = 0;
  // Should a block ever hold the separator after all, every line is read on its own.
  if (starts_.size() != static_cast<std::size_t>(doc->blockCount()) + 1)
    readFrom_ = std::numeric_limits<int>::max();
}

void MemoLines::Forget() const {
  cachedCount_ = -1;
  readFrom_ = 0;
  raw_ = QString();
  starts_ = std::vector<int>();
}

void MemoLines::Replace(int j, const QString& text) {
  if (j < 0) return;  // j past the end is dropped when applied
  pending_.push_back({j, text});
  if (!batching_) Flush();
}

void MemoLines::Clear() {
  Forget();
  pending_.clear();
  edit_->clear();  // Qt's clear() empties the undo history too
}

void MemoLines::Add(const QString& text) {
  Forget();
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  // An empty last block is the place of the new line; otherwise a new block starts.
  if (Count() < edit_->document()->blockCount())
    cursor.insertText(text);
  else
    cursor.insertText(QLatin1Char('\n') + text);
  edit_->document()->clearUndoRedoStacks();
}

void MemoLines::BeginBatch() {
  Forget();
  batching_ = true;
  joinEdit_ = false;
}

void MemoLines::EndBatch() {
  Flush();
  batching_ = false;
  joinEdit_ = false;
  Forget();
}

void MemoLines::AbandonBatch() noexcept {
  pending_.clear();
  batching_ = false;
  joinEdit_ = false;
  Forget();
}

void MemoLines::Flush() {
  if (pending_.empty()) return;
  // A flush edits only the pending lines, inside their blocks: raw_ still holds every
  // later line as it is. The handler flushes before a notice, with every pending line
  // behind the one it reads, so it goes on reading raw_ (at ten thousand notices, reading
  // the text again for each would cost more than the whole exit).
  for (const Pending& p : pending_) readFrom_ = std::max(readFrom_, p.Index + 1);
  std::vector<Pending> edits;
  edits.swap(pending_);
  Apply(edits);
}

// All replacements in one edit block: one layout pass, and with the batch's earlier flushes
// one undo step, which replaces the history. Each line's text is replaced inside its
// block, so the blocks themselves (and the lines between) stay.
void MemoLines::Apply(std::vector<Pending>& edits) {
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
  if (joinEdit_) {
    cursor.joinPreviousEditBlock();
  } else {
    // The single level: what this step replaces is all Ctrl+Z gives back. The old steps go
    // before the edit, so their records are freed before this one's are made.
    doc->clearUndoRedoStacks();
    cursor.beginEditBlock();
    joinEdit_ = batching_;
  }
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
