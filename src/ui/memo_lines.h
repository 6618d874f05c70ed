// The lines of a text area as the window's handlers see them: the typed lines, not the
// lines the area shows after wrapping.
//
//   text "a\nb"    -> Count() = 2, Line(1) = "b", Line(2) = ""   (past the end reads empty)
//   text "a\nb\n"  -> Count() = 2                                 (a final empty line is not
//   text ""        -> Count() = 0                                  counted)
//   text "a\n\nb"  -> Count() = 3, Line(1) = ""
//
// Lines are QStrings and are never converted on the way in or out, so a line that is not
// replaced keeps every UTF-16 unit it had (lone surrogates included).
//
// Replacements can be batched: between BeginBatch() and EndBatch(), Replace() only records
// the new text and Line() still reads the document as it was (a pending line is never read
// back by the handlers, which visit each line once). Flush() applies everything pending in
// one document edit, one layout pass. EndBatch() flushes; AbandonBatch() drops them.
//
// Undo keeps a single level for the rewrites: all that one batch (or one Replace outside a
// batch) changes is one undo step, and the only one, since the history before it is
// dropped. Ctrl+Z after an exit gives back the area as the user left it; the exits' own
// rewrites never pile up. A batch that changes nothing leaves the history as it was.
// Clear() and Add() set the area up as start-up does: no undo step is left afterwards.
//
// Segments. Qt lays out a whole block at every change in it, and the layout of a block of
// n characters takes time and memory in n, so no block of the
// document holds more than kSegmentMax characters: a longer typed line is held as several
// blocks, its segments, each after the first marked as the continuation of the block before
// it (a block-format property, which undo and redo keep). The area shows a segment's end
// as a wrap; everything that reads lines sees it as no break at all:
//   the typed line "77…7x" of 10000 characters -> blocks of 3333, 3333 and 3334
//   characters, the last two continuations; Count() = 1, Line(0) = the 10000 characters
// Segments are made only through the functions below (InsertLines, SplitLongBlocks,
// SetContinuation); the document remembers that it may hold some (HasSegments), so that an
// area of short lines never pays for looking at block formats.
#pragma once

#include <QString>
#include <QTextBlock>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QTextCursor;
class QTextDocument;

namespace fit {

inline constexpr int kSegmentMax = 1 << 12;

// Whether `block` continues the typed line of the block before it.
bool IsContinuation(const QTextBlock& block);
// Whether `doc` holds, or its undo history may bring back, a continuation block.
bool HasSegments(const QTextDocument* doc);
// After the document was emptied together with its undo history: it holds no segment.
void ForgetSegments(QTextDocument* doc);

// Replaces `cursor`'s selection by `text`, where "\n", "\r\n" and "\r" start a typed line
// and a line of more than kSegmentMax characters goes in as segments; the cursor ends
// after the text. Each line break is a real one whatever block the cursor is in. Runs in
// an edit block of its own (nested in the caller's, if any), so Qt lays out only segments.
//   cursor in the middle of a continuation, text "1 2\n3" -> "1 2" continues the typed
//   line there, "3" and the rest of that line start a typed line of their own
void InsertLines(QTextCursor& cursor, const QString& text);
// Cuts every block that meets the positions from..to and is longer than kSegmentMax into
// segments of nearly equal length (never between the two halves of a surrogate pair).
// To be called inside an edit block, before Qt lays the blocks out.
void SplitLongBlocks(QTextDocument* doc, int from, int to);
// Qt keeps, of the blocks that a removal joins, the format of the last one when the
// removal starts at a block's start, and of the first one otherwise. So a removal from the
// start of a typed line into a continuation would join that line to the one before it,
// and one from the start of a continuation into the next line would cut a line in two. A
// keeper made before a removal of the cursor's selection gives the block that holds the
// selection's start back the state it had (TMemo does the same for Qt's own removals):
//   lines "1 2", "3…" (two segments); the selection from "3" into the second segment
//   deleted -> without the keeper one line "1 2…", with it two lines as typed
class LineStartKeeper {
 public:
  explicit LineStartKeeper(const QTextCursor& cursor);
  ~LineStartKeeper();
  LineStartKeeper(const LineStartKeeper&) = delete;
  LineStartKeeper& operator=(const LineStartKeeper&) = delete;
  // After the removal, in the caller's edit block.
  void Restore();

 private:
  QTextCursor* marker_ = nullptr;  // at the start, moved by the edit as a cursor is
  bool continuation_ = false;
};
// Makes `block` a continuation, or the start of a typed line.
void SetContinuation(const QTextBlock& block, bool continuation);

// Removes from `text`, which holds the document's characters from position `from` on,
// the block separators that end a segment: what remains is the typed text, the real line
// breaks still where they were.
void DropSoftBreaks(const QTextDocument* doc, QString& text, int from);

class MemoLines {
 public:
  explicit MemoLines(QPlainTextEdit* edit);

  int Count() const;
  QString Line(int j) const;  // j in [0, Count()); any other j reads ""
  // The line that holds the document position `position` (0 for a position past the end).
  int LineAt(int position) const;
  // Line(j) without a copy of its own; valid until the next Line(), LineView() or edit.
  QStringView LineView(int j) const;
  // Line j's text becomes `text` (which holds no line break); any other j changes nothing.
  void Replace(int j, const QString& text);
  void Clear();
  void Add(const QString& text);  // appends a line after the last one

  void BeginBatch();
  void Flush();
  void EndBatch();
  // Inside a batch, before the first LineView: the copy of the area's text that a batch
  // reads its lines from is made now, on another thread, `wait` called every 10 ms until
  // it is done. `wait` must not change the
  // document: LongWork::Step, which runs paint events and timers, not the user's input.
  void ReadAllAside(const std::function<void()>& wait);
  // Ends a batch without applying what is pending and without touching the document: for a
  // handler abandoned by an exception, where an edit could fail again.
  void AbandonBatch() noexcept;
  int PendingCount() const { return static_cast<int>(pending_.size()); }

 private:
  struct Pending {
    int Index;
    QString Text;
  };
  void Apply(std::vector<Pending>& edits);
  void Forget() const;
  void ReadAll() const;
  // The first block of line j, and the first block of the line after `block`'s (in a
  // document with `segments`: HasSegments).
  QTextBlock LineStart(int j) const;
  static QTextBlock NextLine(QTextBlock block, bool segments);
  QString DocumentLine(int j) const;  // line j read from the document, batch or not

  QPlainTextEdit* edit_;
  bool batching_ = false;
  bool joinEdit_ = false;  // an earlier flush of this batch began its undo step
  std::vector<Pending> pending_;
  // Within a batch the document changes only at a flush, so the batch's first read copies
  // the whole text out of it in one pass: Qt's text() of a block searches the document for
  // the block's start and end, which costs more than the rest of an exit's reading.
  // Outside a batch every read goes to the document.
  mutable int cachedCount_ = -1;  // Count() in the batch, -1 until asked
  mutable QString raw_;           // the lines, each but the last followed by U+2029
  // Where line j starts in raw_, then raw_'s size + 1; empty until the text is read.
  mutable std::vector<int> starts_;
  // Lines below this one were flushed since raw_ was read, so raw_ no longer holds them.
  mutable int readFrom_ = 0;
  mutable QString scratch_;  // a line read from the document
  // In a batch on an area with segments: where the last replaced line starts, so that the
  // next flush need not walk the blocks from the top again.
  mutable int hintLine_ = -1;
  int hintPosition_ = 0;
};

}  // namespace fit
