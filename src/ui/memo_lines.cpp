#include "ui/memo_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>

#include "base/line_break.h"

namespace fit {

namespace {

constexpr int kContinuationProperty = QTextFormat::UserProperty + 1;
constexpr const char* kSegmentsProperty = "fitSegments";

QTextBlockFormat WithContinuation(QTextBlockFormat format, bool continuation) {
  if (continuation)
    format.setProperty(kContinuationProperty, true);
  else
    format.clearProperty(kContinuationProperty);
  return format;
}

}  // namespace

bool IsContinuation(const QTextBlock& block) {
  return block.blockFormat().boolProperty(kContinuationProperty);
}

bool HasSegments(const QTextDocument* doc) {
  return doc->property(kSegmentsProperty).toBool();
}

void ForgetSegments(QTextDocument* doc) {
  doc->setProperty(kSegmentsProperty, false);
}

void SplitLongBlocks(QTextDocument* doc, int from, int to) {
  QTextCursor cursor(doc);
  // Moves with the cuts, so that it keeps marking the end of the range.
  QTextCursor end(doc);
  end.setPosition(std::min(to, doc->characterCount() - 1));
  for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
    const int length = block.length() - 1;
    if (length > kSegmentMax) {
      doc->setProperty(kSegmentsProperty, true);
      // Pieces of at most kSegmentMax - 1 by the count, so that a cut moved back by one for
      // a surrogate pair still leaves every piece within kSegmentMax.
      const qint64 pieces = (length + kSegmentMax - 2) / (kSegmentMax - 1);
      const QTextBlockFormat format = WithContinuation(block.blockFormat(), true);
      const int start = block.position();
      for (qint64 i = 1; i < pieces; ++i) {
        // Each cut before this one put a separator in front.
        int at = start + static_cast<int>(i * length / pieces) + static_cast<int>(i - 1);
        if (QChar(doc->characterAt(at - 1)).isHighSurrogate() &&
            QChar(doc->characterAt(at)).isLowSurrogate())
          --at;
        cursor.setPosition(at);
        cursor.insertBlock(format);
      }
      block = cursor.block();  // the last segment
    }
    if (end.position() <= block.position() + block.length() - 1) break;
  }
}

void SetContinuation(const QTextBlock& block, bool continuation) {
  if (!block.isValid() || IsContinuation(block) == continuation) return;
  QTextCursor edit(block);
  edit.setBlockFormat(WithContinuation(block.blockFormat(), continuation));
  if (continuation) edit.document()->setProperty(kSegmentsProperty, true);
}

LineStartKeeper::LineStartKeeper(const QTextCursor& cursor) {
  QTextDocument* doc = cursor.document();
  if (!HasSegments(doc)) return;
  const int start = cursor.selectionStart();
  const QTextBlock block = doc->findBlock(start);
  if (!block.isValid() || block.position() != start) return;
  continuation_ = IsContinuation(block);
  marker_ = new QTextCursor(doc);
  marker_->setPosition(start);
  // Text inserted at the start (a move dropped where it was) goes after the mark.
  marker_->setKeepPositionOnInsert(true);
}

LineStartKeeper::~LineStartKeeper() {
  delete marker_;
}

void LineStartKeeper::Restore() {
  if (marker_) SetContinuation(marker_->block(), continuation_);
}

void InsertLines(QTextCursor& cursor, const QString& text) {
  QTextDocument* doc = cursor.document();
  cursor.beginEditBlock();
  if (cursor.hasSelection()) {
    LineStartKeeper keeper(cursor);
    cursor.removeSelectedText();
    keeper.Restore();
  }
  const int from = cursor.position();
  // Qt gives a block it starts the format of the block the cursor is in: in a segment that
  // continues a line, the first break is made by hand as a real one.
  qsizetype rest = 0;
  if (HasSegments(doc) && IsContinuation(cursor.block())) {
    qsizetype i = 0;
    while (i < text.size() && !IsLineBreak(text[i].unicode())) ++i;
    if (i < text.size()) {
      cursor.insertText(text.left(i));
      rest = i + (text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
                          text[i + 1] == QLatin1Char('\n')
                      ? 2
                      : 1);
      cursor.insertBlock(WithContinuation(cursor.blockFormat(), false));
    }
  }
  cursor.insertText(rest == 0 ? text : text.mid(rest));
  const QTextBlock first = doc->findBlock(from), last = cursor.block();
  // Only a long text, or the lines it joins, can make a block longer than a segment.
  if (first != last || first.length() - 1 > kSegmentMax || text.size() > kSegmentMax)
    SplitLongBlocks(doc, from, cursor.position());
  cursor.endEditBlock();
}

void DropSoftBreaks(const QTextDocument* doc, QString& text, int from) {
  if (!HasSegments(doc) || text.isEmpty()) return;
  const qsizetype size = text.size();
  QChar* data = nullptr;
  qsizetype read = 0, write = 0;
  for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
    const qsizetype separator = qsizetype(block.position()) - 1 - from;
    if (separator >= size) break;
    if (separator < 0 || !IsContinuation(block)) continue;
    if (!data) data = text.data();
    std::memmove(data + write, data + read, sizeof(QChar) * std::size_t(separator - read));
    write += separator - read;
    read = separator + 1;
  }
  if (!data) return;
  std::memmove(data + write, data + read, sizeof(QChar) * std::size_t(size - read));
  text.truncate(write + size - read);
}

MemoLines::MemoLines(QPlainTextEdit* edit) : edit_(edit) {}

int MemoLines::Count() const {
  const QTextDocument* doc = edit_->document();
  const int blocks = doc->blockCount();
  const QTextBlock last = doc->lastBlock();
  const bool lastEmpty = last.length() <= 1 && !(HasSegments(doc) && IsContinuation(last));
  if (!HasSegments(doc)) return lastEmpty ? blocks - 1 : blocks;
  int lines = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    if (!IsContinuation(b)) ++lines;
  return lastEmpty ? lines - 1 : lines;
}

QTextBlock MemoLines::LineStart(int j) const {
  const QTextDocument* doc = edit_->document();
  if (!HasSegments(doc)) return doc->findBlockByNumber(j);
  QTextBlock block = doc->begin();
  int line = 0;
  if (hintLine_ >= 0 && hintLine_ <= j) {
    const QTextBlock hint = doc->findBlock(hintPosition_);
    if (hint.isValid() && hint.position() == hintPosition_ && !IsContinuation(hint)) {
      block = hint;
      line = hintLine_;
    }
  }
  for (; block.isValid() && line < j; ++line) block = NextLine(block, true);
  return block;
}

QTextBlock MemoLines::NextLine(QTextBlock block, bool segments) {
  block = block.next();
  if (!segments) return block;
  while (block.isValid() && IsContinuation(block)) block = block.next();
  return block;
}

int MemoLines::LineAt(int position) const {
  const QTextDocument* doc = edit_->document();
  const QTextBlock at = doc->findBlock(position);
  if (!at.isValid()) return 0;
  if (!HasSegments(doc)) return at.blockNumber();
  int line = -1;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (!IsContinuation(b)) ++line;
    if (b == at) break;
  }
  return std::max(line, 0);
}

QString MemoLines::DocumentLine(int j) const {
  if (j < 0 || j >= Count()) return QString();
  QTextBlock block = LineStart(j);
  QString text = block.text();
  if (HasSegments(edit_->document()))
    for (block = block.next(); block.isValid() && IsContinuation(block); block = block.next())
      text += block.text();
  return text;
}

QString MemoLines::Line(int j) const {
  if (!batching_) return DocumentLine(j);
  return LineView(j).toString();
}

QStringView MemoLines::LineView(int j) const {
  if (!batching_) {
    scratch_ = DocumentLine(j);
    return scratch_;
  }
  if (cachedCount_ < 0) cachedCount_ = Count();
  if (j < 0 || j >= cachedCount_) return QStringView();
  if (starts_.empty()) ReadAll();
  if (j < readFrom_) {
    scratch_ = DocumentLine(j);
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
  const qsizetype blocks = raw_.size();
  DropSoftBreaks(doc, raw_, 0);
  // Every separator dropped was one block more than the lines.
  const qsizetype lines = doc->blockCount() - (blocks - raw_.size());
  starts_.clear();
  starts_.reserve(static_cast<std::size_t>(lines) + 1);
  starts_.push_back(0);
  const QChar* text = raw_.constData();
  for (qsizetype i = 0, size = raw_.size(); i < size; ++i)
    if (text[i] == QChar::ParagraphSeparator) starts_.push_back(static_cast<int>(i + 1));
  starts_.push_back(static_cast<int>(raw_.size() + 1));
  readFrom_ = 0;
  // Should a block ever hold the separator after all, every line is read on its own.
  if (starts_.size() != static_cast<std::size_t>(lines) + 1)
    readFrom_ = std::numeric_limits<int>::max();
}

void MemoLines::Forget() const {
  cachedCount_ = -1;
  hintLine_ = -1;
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
  ForgetSegments(edit_->document());
}

void MemoLines::Add(const QString& text) {
  Forget();
  QTextDocument* doc = edit_->document();
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  // An empty last line is the place of the new line; otherwise a new one starts.
  const QTextBlock last = doc->lastBlock();
  if (last.length() <= 1 && !(HasSegments(doc) && IsContinuation(last)))
    InsertLines(cursor, text);
  else
    InsertLines(cursor, QLatin1Char('\n') + text);
  doc->clearUndoRedoStacks();
}

void MemoLines::BeginBatch() {
  Forget();
  batching_ = true;
  joinEdit_ = false;
}

void MemoLines::ReadAllAside(const std::function<void()>& wait) {
  if (!batching_ || !starts_.empty()) return;
  if (cachedCount_ < 0) cachedCount_ = Count();
  std::future<void> read = std::async(std::launch::async, [this] { ReadAll(); });
  while (read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wait();
  read.get();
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
  // Looked up once: a property read per line would cost more than the walk itself.
  bool segments = HasSegments(doc);
  QTextBlock block = LineStart(edits.front().Index);
  int index = edits.front().Index;
  for (std::size_t e = 0; e < edits.size(); ++e) {
    // Several replacements of one line: the last one counts.
    if (e + 1 < edits.size() && edits[e + 1].Index == edits[e].Index) continue;
    while (index < edits[e].Index) {
      block = NextLine(block, segments);
      ++index;
    }
    // The line's last segment ends it.
    QTextBlock end = block;
    if (segments)
      while (end.next().isValid() && IsContinuation(end.next())) end = end.next();
    const int start = block.position();
    cursor.setPosition(start);
    cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
    if (end != block) {
      LineStartKeeper keeper(cursor);
      cursor.removeSelectedText();
      keeper.Restore();
    }
    cursor.insertText(edits[e].Text);
    if (edits[e].Text.size() > kSegmentMax) {
      SplitLongBlocks(doc, start, cursor.position());
      segments = true;
    }
    // A removal over several blocks from a block's start keeps the last of them, not the
    // first: the line starts in another block now.
    if (end != block || edits[e].Text.size() > kSegmentMax) block = doc->findBlock(start);
    hintLine_ = index;
    hintPosition_ = start;
  }
  cursor.endEditBlock();
}

}  // namespace fit
