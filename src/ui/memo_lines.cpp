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
  return LineView(j).toString();
}

QStringView TMemoLines::LineView(int j) const {
  if (!batching_) {
    chunkFirst_ = -1;
    chunk_ = Line(j);
    return chunk_;
  }
  if (cachedCount_ < 0) cachedCount_ = Count();
  if (j < 0 || j >= cachedCount_) return QStringView();
  const qsizetype held = static_cast<qsizetype>(chunkStarts_.size()) - 1;
  if (chunkFirst_ < 0 || j < chunkFirst_ || j >= chunkFirst_ + held) Load(j);
  const std::size_t i = static_cast<std::size_t>(j - chunkFirst_);
  const qsizetype from = chunkStarts_[i];
  return QStringView(chunk_).mid(from, chunkStarts_[i + 1] - 1 - from);
}

// Lines j.. (4096 of them at most) as one selection's text, in which each block ends with
// U+2029; no block's own text holds that character, since inserting it starts a block.
void TMemoLines::Load(int j) const {
  constexpr int kChunkLines = 4096;
  QTextDocument* doc = edit_->document();
  const int last = std::min(j + kChunkLines, cachedCount_) - 1;
  const QTextBlock first = doc->findBlockByNumber(j);
  const QTextBlock end = doc->findBlockByNumber(last);
  QTextCursor cursor(doc);
  cursor.setPosition(first.position());
  cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
  chunk_ = cursor.selectedText();
  chunkStarts_.clear();
  chunkStarts_.push_back(0);
  const QChar* text = chunk_.constData();
  for (qsizetype i = 0, size = chunk_.size(); i < size; ++i)
    if (text[i] == QChar::ParagraphSeparator) chunkStarts_.push_back(i + 1);
  chunkStarts_.push_back(chunk_.size() + 1);
  chunkFirst_ = j;
  if (chunkStarts_.size() != static_cast<std::size_t>(last - j + 2)) {
    // Should a block ever hold the separator after all: that one line, read on its own.
    chunk_ = first.text();
    chunkStarts_.assign({0, chunk_.size() + 1});
  }
}

void TMemoLines::Replace(int j, const QString& text) {
  if (j < 0) return;  // j past the end is dropped when applied
  pending_.push_back({j, text});
  if (!batching_) Flush();
}

void TMemoLines::Clear() {
  Forget();
  pending_.clear();
  edit_->clear();  // Qt's clear() empties the undo history too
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
  edit_->document()->clearUndoRedoStacks();
}

void TMemoLines::BeginBatch() {
  Forget();
  chunk_.clear();  // a run read in an earlier batch is not kept alive in between
  batching_ = true;
  joinEdit_ = false;
}

void TMemoLines::EndBatch() {
  Flush();
  batching_ = false;
  joinEdit_ = false;
  Forget();
}

void TMemoLines::AbandonBatch() noexcept {
  pending_.clear();
  batching_ = false;
  joinEdit_ = false;
  Forget();
}

void TMemoLines::Flush() {
  if (pending_.empty()) return;
  // A flush edits only the pending lines, inside their blocks: the run read so far still
  // holds every later line as it is. The handler flushes before a notice, with every
  // pending line behind the one it reads, so it goes on reading the same run (at ten
  // thousand notices a fresh run per notice would cost more than the whole exit).
  int highest = -1;
  for (const Pending& p : pending_) highest = std::max(highest, p.Index);
  if (chunkFirst_ >= 0 && highest >= chunkFirst_) {
    const qsizetype held = static_cast<qsizetype>(chunkStarts_.size()) - 1;
    const int drop = std::min(highest + 1 - chunkFirst_, static_cast<int>(held));
    chunkStarts_.erase(chunkStarts_.begin(), chunkStarts_.begin() + drop);
    chunkFirst_ += drop;
    if (chunkStarts_.size() < 2) chunkFirst_ = -1;
  }
  std::vector<Pending> edits;
  edits.swap(pending_);
  Apply(edits);
}

// All replacements in one edit block: one layout pass, and with the batch's earlier flushes
// one undo step, which replaces the history. Each line's text is replaced inside its
// block, so the blocks themselves (and the lines between) stay.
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
