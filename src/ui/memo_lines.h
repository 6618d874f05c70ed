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
// one document edit: one undo step, one layout pass. EndBatch() flushes; AbandonBatch() drops them.
#pragma once

#include <QString>
#include <QTextBlock>
#include <vector>

class QPlainTextEdit;

namespace fit {

class TMemoLines {
 public:
  explicit TMemoLines(QPlainTextEdit* edit);

  int Count() const;
  QString Line(int j) const;  // j in [0, Count()); any other j reads ""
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
  void Forget() const { cachedIndex_ = -1; }

  QPlainTextEdit* edit_;
  bool batching_ = false;
  std::vector<Pending> pending_;
  // Within a batch the document changes only at a flush, so reading line j + 1 after
  // line j steps to the next block instead of searching for it.
  mutable int cachedIndex_ = -1;
  mutable int cachedCount_ = 0;
  mutable QTextBlock cachedBlock_;
};

}  // namespace fit
