#include "ui/file_load.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string_view>

#include "core/point_order.h"
#include "text/point_lines.h"
#include "ui/controls.h"
#include "ui/file_text.h"
#include "ui/memo_lines.h"

namespace fit {
namespace {

// Points written and inserted per step of the data area's edit: the first step's size,
// then halved or doubled within the bounds so that a step takes about kStepMs (a step
// costs more the longer the document grows), small enough that the window answers between
// steps, large enough that the steps cost little.
constexpr std::size_t kFirstStepPoints = std::size_t{1} << 12;
constexpr std::size_t kFewestStepPoints = std::size_t{1} << 10;
constexpr std::size_t kMostStepPoints = std::size_t{1} << 17;
constexpr qint64 kStepMs = 50;
// The event loop runs at most this often during a load.
constexpr qint64 kEventsEveryMs = 40;
// Reading takes this share of the progress bar (of 1000), writing the lines the rest.
constexpr int kReadShare = 500;

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The busy cursor from the first moment, and the progress dialog once the load has run
// kLoadProgressDelayMs; Step() lets the window paint and answer, and tells whether to go on.
class LoadProgress {
 public:
  LoadProgress(QWidget* window, const std::string& path, int delayMs)
      : window_(window), path_(path), delayMs_(delayMs) {
    clock_.start();
  }
  // The dialog goes before the busy cursor does.
  ~LoadProgress() { delete dialog_.data(); }
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;

  // `permille` of the work is done; false once Cancel was pressed.
  bool Step(int permille) {
    if (cancelled_) return false;
    const qint64 now = clock_.elapsed();
    if (now - lastEvents_ < kEventsEveryMs) return true;
    lastEvents_ = now;
    if (!dialog_ && now >= delayMs_) Open();
    if (dialog_) dialog_->setValue(std::clamp(permille, 0, 999));
    // Until the window-modal dialog shows, the window takes no input: a key or a click
    // would edit the area or calculate in the middle of the load.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
    // The window closing (the program quitting on SIGTERM closes it, and the dialog with
    // it) ends the load as Cancel does.
    if ((dialog_ && dialog_->wasCanceled()) || !window_->isVisible()) cancelled_ = true;
    return !cancelled_;
  }

  // Before the undo of a cancelled insertion, which runs in one piece (a few seconds for
  // millions of lines): the dialog says so and is painted, the busy cursor stays.
  void ShowUndoing() {
    if (!dialog_) return;
    dialog_->setLabelText(QStringLiteral("Cancelling\u2026"));
    dialog_->setCancelButton(nullptr);
    dialog_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  void Open() {
    dialog_ =
        new QProgressDialog(QStringLiteral("Opening ") + QString::fromStdString(FileName(path_)) +
                                QStringLiteral("\u2026"),
                            QStringLiteral("Cancel"), 0, 1000, window_);
    dialog_->setObjectName(QString::fromLatin1(kLoadProgressDialogName));
    dialog_->setWindowTitle(QStringLiteral("Opening a file"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
  }

  QWidget* window_;
  std::string path_;
  int delayMs_;
  QElapsedTimer clock_;
  qint64 lastEvents_ = 0;
  QPointer<QProgressDialog> dialog_;
  BusyCursor busy_;  // from the first moment
  bool cancelled_ = false;
};

}  // namespace

std::string LoadNoticeText(const std::string& name, const DataFileResult& result,
                           const std::vector<std::size_t>& inexact, std::size_t firstLine) {
  std::string text;
  if (result.LinesRejected > 0) {
    text += std::to_string(result.LinesRejected) +
            (result.LinesRejected == 1 ? " line of " : " lines of ") + name +
            " gave no point and " + (result.LinesRejected == 1 ? "is" : "are") + " left out:";
    const std::size_t named = std::min(result.Rejections.size(), kNoticeNamesLines);
    for (std::size_t i = 0; i < named; ++i)
      text += "\nline " + std::to_string(result.Rejections[i].Line) + ": " +
              result.Rejections[i].Reason;
    if (result.LinesRejected > named)
      text += "\nand " + std::to_string(result.LinesRejected - named) + " more.";
  }
  if (!inexact.empty()) {
    if (!text.empty()) text += "\n\n";
    const bool one = inexact.size() == 1;
    text += std::to_string(inexact.size()) + (one ? " point of " : " points of ") + name +
            (one ? " has" : " have") + " no text that reads back to " + (one ? "it" : "them") +
            " exactly; " + (one ? "line " : "lines ");
    const std::size_t named = std::min(inexact.size(), kNoticeNamesLines);
    for (std::size_t i = 0; i < named; ++i) {
      if (i > 0) text += ", ";
      text += std::to_string(firstLine + inexact[i]);
    }
    if (inexact.size() > named) text += " and " + std::to_string(inexact.size() - named) + " more";
    text += " of the data area " + std::string(one ? "shows" : "show") +
            " the nearest text, which the data area reads a few units in the last place away.";
  }
  return text;
}

namespace {

// One input of a load: a file, or text already in memory.
struct LoadSource {
  std::string Name;  // for the dialogs and the notice
  std::string Path;  // a file's, unless Bytes is set
  const std::string* Bytes = nullptr;
  DataFileOptions Options;
};

}  // namespace

bool ReadLoadHead(const std::string& path, std::string& head, bool& complete) {
  std::string error;
  complete = true;
  head.clear();
  const FileRead read = ReadFileChunks(
      path,
      [&](std::string_view chunk, std::int64_t done, std::int64_t size) {
        head.append(chunk.substr(0, kLoadHeadBytes - head.size()));
        complete = size >= 0 && done >= size && static_cast<std::int64_t>(head.size()) == done;
        return head.size() < kLoadHeadBytes && !complete;
      },
      error);
  return read != FileRead::Refused;
}

namespace {

// Whether `position` is where a typed line starts, and where one ends.
bool AtLineStart(const QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  return block.position() == position && !IsContinuation(block);
}
bool AtLineEnd(const QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  if (position != block.position() + block.length() - 1) return false;
  const QTextBlock next = block.next();
  return !next.isValid() || !IsContinuation(next);
}

FileLoad Load(QPlainTextEdit* memo, std::vector<LoadSource>& sources, LoadPlace place,
              const LoadSettings& settings);

}  // namespace

FileLoad LoadFilesIntoMemo(QPlainTextEdit* memo, const std::vector<std::string>& paths,
                           LoadPlace place, const LoadSettings& settings) {
  std::vector<LoadSource> sources;
  for (const std::string& path : paths) sources.push_back({FileName(path), path, nullptr, {}});
  return Load(memo, sources, place, settings);
}

bool IsSpreadsheetText(const QString& text) {
  bool tab = false, any = false;
  for (qsizetype from = 0; from <= text.size();) {
    qsizetype end = from;
    while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
      ++end;
    bool blank = true, lineTab = false;
    for (qsizetype i = from; i < end; ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('\t'))
        lineTab = true;
      else if (c != QLatin1Char(' '))
        blank = false;
    }
    if (!blank || lineTab) {
      if (!lineTab) return false;
      tab = true;
    }
    any = any || !blank;
    from = end + 1;
  }
  return tab && any;
}

FileLoad LoadTextIntoMemo(QPlainTextEdit* memo, const QString& text, const std::string& name,
                          const LoadSettings& settings) {
  const QByteArray utf8 = text.toUtf8();
  const std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  std::vector<LoadSource> sources{{name, name, &bytes, {}}};
  sources.front().Options.Delimiter = '\t';
  return Load(memo, sources, LoadPlace::AtCursor, settings);
}

namespace {

// The options of each source, chosen before any is read (a dialog may ask); false when
// the choice was cancelled. A file whose start cannot be read is left to the reading,
// which says why.
bool ChooseOptions(std::vector<LoadSource>& sources, const LoadSettings& settings) {
  if (!settings.Choose) return true;
  for (LoadSource& source : sources) {
    std::string head;
    bool complete = true;
    if (source.Bytes) {
      head = source.Bytes->substr(0, kLoadHeadBytes);
      complete = head.size() == source.Bytes->size();
    } else if (!ReadLoadHead(source.Path, head, complete)) {
      continue;
    }
    if (!settings.Choose(source.Name, head, complete, source.Options)) return false;
  }
  return true;
}

// Every source read, in order, into `results`, the first kReadShare of the progress bar;
// false when one cannot be read (`load` then Refused with its error) or Cancel was pressed.
bool ReadSources(const std::vector<LoadSource>& sources, LoadProgress& progress,
                 std::vector<DataFileResult>& results, FileLoad& load) {
  const int readShare = kReadShare / static_cast<int>(sources.size());
  for (std::size_t f = 0; f < sources.size(); ++f) {
    const LoadSource& source = sources[f];
    DataFileReader reader{source.Options};
    std::string error;
    const auto sink = [&](std::string_view chunk, std::int64_t done, std::int64_t size) {
      reader.Feed(chunk);
      if (reader.Failed()) return false;
      const std::int64_t part = size > 0 ? readShare * std::min(done, size) / size : 0;
      return progress.Step(readShare * static_cast<int>(f) + static_cast<int>(part));
    };
    FileRead read = FileRead::Read;
    if (source.Bytes) {
      const std::string_view all = *source.Bytes;
      const auto size = static_cast<std::int64_t>(all.size());
      for (std::size_t at = 0; at < all.size() && read == FileRead::Read; at += kFileReadChunk) {
        const std::string_view chunk = all.substr(at, kFileReadChunk);
        if (!sink(chunk, static_cast<std::int64_t>(at + chunk.size()), size))
          read = FileRead::Cancelled;
      }
    } else {
      read = ReadFileChunks(source.Path, sink, error);
    }
    if (read == FileRead::Refused || reader.Failed()) {
      load.Result = FileLoad::Outcome::Refused;
      load.Error = read == FileRead::Refused
                       ? error
                       : "Cannot read " + source.Path + ": " + reader.Result().Fatal;
      return false;
    }
    if (read == FileRead::Cancelled) return false;
    reader.Finish();
    results.push_back(reader.TakeResult());
  }
  return true;
}

// The points of every result, in order; the results keep none.
TRealPointArray JoinPoints(std::vector<DataFileResult>& results) {
  if (results.size() == 1) return std::move(results.front().Points);
  TRealPointArray points;
  std::size_t total = 0;
  for (const DataFileResult& r : results) total += r.Points.size();
  points.reserve(total);
  for (DataFileResult& r : results) {
    points.insert(points.end(), r.Points.begin(), r.Points.end());
    TRealPointArray().swap(r.Points);
  }
  return points;
}

// Where the lines go: the cursor over what they replace, whether a line break goes before
// and after them (at the cursor they are lines of their own), and the area's line number
// (from 1) of the first point's line.
struct LinePlace {
  QTextCursor Cursor;
  bool AtCursor = false, BreakBefore = false, BreakAfter = false;
  std::size_t FirstLine = 1;
};

LinePlace PlaceLines(QPlainTextEdit* memo, LoadPlace place) {
  const QTextDocument* document = memo->document();
  LinePlace at;
  at.Cursor = memo->textCursor();
  if (place == LoadPlace::Replace) at.Cursor.select(QTextCursor::Document);
  at.AtCursor = place == LoadPlace::AtCursor;
  at.BreakBefore = at.AtCursor && !AtLineStart(document, at.Cursor.selectionStart());
  at.BreakAfter = at.AtCursor && !AtLineEnd(document, at.Cursor.selectionEnd());
  if (at.AtCursor)
    at.FirstLine = static_cast<std::size_t>(MemoLines(memo).LineAt(at.Cursor.selectionStart())) +
                   1 + (at.BreakBefore ? 1 : 0);
  return at;
}

// Closed however a step ends, a failed allocation included.
class EditStep {
 public:
  EditStep(QTextCursor& cursor, bool join) : cursor_(cursor) {
    if (join)
      cursor_.joinPreviousEditBlock();
    else
      cursor_.beginEditBlock();
  }
  ~EditStep() { cursor_.endEditBlock(); }
  EditStep(const EditStep&) = delete;
  EditStep& operator=(const EditStep&) = delete;

 private:
  QTextCursor& cursor_;
};

// The points' lines into the area at `at`, the rest of the progress bar. The lines go in
// step by step, each step an edit block joined to the first one: one undo step in all, and
// the area's layout follows each step, so the area repaints with the lines that are in and
// no step leaves a long layout for the end. A step takes about kStepMs: its number of
// points is halved or doubled after each. `inexact`: the points whose line does not read
// back to them; `edited`: whether the area changed. False when Cancel was pressed.
bool InsertPointLines(LinePlace& at, const TRealPointArray& points, LoadProgress& progress,
                      std::vector<std::size_t>& inexact, bool& edited,
                      const SeparatorPair& separators) {
  const std::size_t count = points.size();
  // Replacing the area by a file without points still empties it.
  if (count == 0 && at.Cursor.hasSelection()) {
    const EditStep step(at.Cursor, false);
    at.Cursor.removeSelectedText();
    edited = true;
  }
  std::string lines;
  std::size_t stepPoints = kFirstStepPoints;
  QElapsedTimer stepClock;
  for (std::size_t from = 0, to = 0; from < count; from = to) {
    to = std::min(count, from + stepPoints);
    stepClock.start();
    lines.clear();
    if (from == 0 && at.BreakBefore) lines += '\n';
    AppendPointLines(points, from, to, lines, inexact, separators);
    if (to == count && at.AtCursor && !at.BreakAfter) lines.pop_back();
    {
      const EditStep step(at.Cursor, edited);
      InsertLines(at.Cursor, QString::fromUtf8(lines.data(), static_cast<qsizetype>(lines.size())));
      edited = true;
    }
    const qint64 took = stepClock.elapsed();
    if (took > 2 * kStepMs && stepPoints > kFewestStepPoints) stepPoints /= 2;
    if (took < kStepMs / 2 && stepPoints < kMostStepPoints) stepPoints *= 2;
    if (!progress.Step(kReadShare + static_cast<int>((1000 - kReadShare) * to / count)))
      return false;
  }
  return true;
}

// The points sorted on a thread of their own, the window answering meanwhile; false when
// Cancel was pressed during the sort (which still ends first).
bool SortShowingProgress(TRealPointArray& points, LoadProgress& progress) {
  bool cancelled = false;
  std::future<void> sorted = std::async(std::launch::async, [&points] { SortPointsByX(points); });
  while (sorted.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    cancelled = !progress.Step(999) || cancelled;
  sorted.get();  // a failure of the sort (memory) goes on as the handler's
  return !cancelled;
}

// The area as it was before the insertion: set back when that is all it needs, else by
// Qt's undo of the insertion's one step.
void UndoInsertion(QPlainTextEdit* memo, TMemo* area, const TMemo::QuickRestore& quick,
                   LoadProgress& progress) {
  progress.ShowUndoing();
  if (quick.Usable) {
    area->Restore(quick);
    return;
  }
  QTextDocument* document = memo->document();
  document->undo();
  document->clearUndoRedoStacks(QTextDocument::RedoStack);
  if (area) area->SetViewTop(quick.ViewTop);
}

// One notice for the whole load and its count of rejected lines; each file's part names its
// file and its own lines.
void TellOfTheLoad(const std::vector<LoadSource>& sources,
                   const std::vector<DataFileResult>& results,
                   const std::vector<std::size_t>& inexact, std::size_t firstLine, FileLoad& load) {
  std::size_t first = 0;
  for (std::size_t f = 0; f < results.size(); ++f) {
    const std::size_t n = results[f].LinesUsed;
    load.LinesRejected += results[f].LinesRejected;
    std::vector<std::size_t> own;
    for (const std::size_t i : inexact)
      if (i >= first && i < first + n) own.push_back(i - first);
    const std::string part = LoadNoticeText(sources[f].Name, results[f], own, firstLine + first);
    if (!part.empty()) load.Notice += (load.Notice.empty() ? "" : "\n\n") + part;
    first += n;
  }
}

FileLoad Load(QPlainTextEdit* memo, std::vector<LoadSource>& sources, LoadPlace place,
              const LoadSettings& settings) {
  FileLoad load;
  if (sources.empty() || !ChooseOptions(sources, settings)) return load;
  LoadProgress progress(memo->window(), sources.front().Name, settings.ProgressDelayMs);
  // Every file is read before the area changes: one that cannot be read leaves it as it was.
  std::vector<DataFileResult> results;
  if (!ReadSources(sources, progress, results, load)) return load;
  load.Points = JoinPoints(results);

  auto* const area = dynamic_cast<TMemo*>(memo);
  const TMemo::QuickRestore quick = area ? area->TakeQuickRestore() : TMemo::QuickRestore{};
  LinePlace at = PlaceLines(memo, place);
  std::vector<std::size_t> inexact;
  bool edited = false;
  bool cancelled =
      !InsertPointLines(at, load.Points, progress, inexact, edited, settings.Separators);
  if (!cancelled && settings.SortByX) cancelled = !SortShowingProgress(load.Points, progress);
  if (cancelled) {
    if (edited) UndoInsertion(memo, area, quick, progress);
    TRealPointArray().swap(load.Points);
    return load;
  }
  memo->setTextCursor(at.Cursor);
  memo->ensureCursorVisible();
  load.Result = FileLoad::Outcome::Loaded;
  TellOfTheLoad(sources, results, inexact, at.FirstLine, load);
  return load;
}

}  // namespace
}  // namespace fit
