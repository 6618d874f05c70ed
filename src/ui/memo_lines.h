// The lines of a text area as the window's handlers see them: the typed lines (the
// document's blocks), not the lines the area shows after wrapping.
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
#pragma once

#include <QString>
#include <QTextBlock>
#include <vector>

class QPlainTextEdit;

namespace fit {

class MemoLines {
 public:
  explicit MemoLines(QPlainTextEdit* edit);

  int Count() const;
  QString Line(int j) const;  // j in [0, Count()); any other j reads ""
  // Line(j) without a copy of its own; valid until the next Line(), LineView() or edit.
  QStringView LineView(int j) const;
  // Line j's text becomes `text` (which holds no line break); any other j changes nothing.
  void Replace(int j, const QString& text);
  void Clear();
  void Add(const QString& text);  // appends a line after the last one

  void BeginBatch();
  void Flush();
  void EndBatch();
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
};

}  // namespace fit
