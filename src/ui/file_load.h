// A data file opened in the window (`linefit FILE`, Ctrl+O, a drop or a paste of a file on
// the data area), or cells pasted from a spreadsheet: read by the batch mode's reader
// (datafile/data_file.h; its default options, whatever the locale, unless the caller's
// Choose sets others), its points written into the data area as lines that the area's exit
// reads back to the same values (text/point_lines.h). Typed text and other pastes never
// come here.
//
// The load is never silent: the busy cursor from its start; when it runs longer than
// kLoadProgressDelayMs, a progress dialog (kLoadProgressDialogName) with Cancel, the window
// painted meanwhile. Cancel stops the load wherever it is and leaves the data area as it
// was. A file that cannot be read (file_text.h), or that the reader refuses (a zero byte:
// "not a text file"), changes nothing and gives `Error` ("Cannot read PATH: reason").
//
// The lines that gave no point are told of once, in one notice (LoadNoticeText): how many,
// the first few with their line numbers and reasons; so is every point whose line reads
// back to another point (no text reaches it). The notice is left to the caller, after the
// edit.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/points.h"
#include "datafile/data_file.h"
#include "text/separators.h"
#include "ui/long_work.h"

class QPlainTextEdit;

namespace fit {

inline constexpr int kLoadProgressDelayMs = kProgressDelayMs;  // as for every long work
inline constexpr const char* kLoadProgressDialogName = "LoadProgressDialog";
inline constexpr std::size_t kNoticeNamesLines = 5;  // the rejections a notice names

enum class LoadPlace {
  Replace,   // the file's lines become the whole data area (linefit FILE, Ctrl+O)
  AtCursor,  // they replace the selection, as a paste does (a drop, a pasted file)
};

struct FileLoad {
  enum class Outcome { Loaded, Refused, Cancelled };
  Outcome Result = Outcome::Cancelled;
  TRealPointArray Points;           // the files' points in file order (or sorted: SortByX)
  std::uint64_t LinesRejected = 0;  // lines with fields that gave no point
  std::string Notice;               // empty when every line with fields gave a point exactly
  std::string Error;                // with Refused
};

// The notice of one load of the file named `name`: `result`'s rejections, and the points
// (0-based indexes into result.Points) whose data-area lines read back to other points,
// `firstLine` being the data-area line (1-based) of the first point. Empty when there is
// nothing to say.
//   3 lines rejected, none inexact ->
//     "3 lines of data.csv gave no point and are left out:\n"
//     "line 2: 'x' is not a number\n"
//     "line 5: too few fields (1, column 2 needed)\n"
//     "line 9: 'a' is not a number"
//   12 rejected -> the first kNoticeNamesLines named, then "and 7 more."
//   one inexact point at index 3, firstLine 1 ->
//     "1 point of data.csv has no text that reads back to it exactly; line 4 of the data
//      area shows the nearest, and the fit uses the file's value until the data area is
//      read again."
std::string LoadNoticeText(const std::string& name, const DataFileResult& result,
                           const std::vector<std::size_t>& inexact, std::size_t firstLine);

// Chooses how one file is read from its start, before anything else of it is read: its
// name, its first bytes (at most kLoadHeadBytes) and whether they are the whole file.
// False cancels the load. The window's is the import dialog's (ui/import_dialog.h).
using ChooseLoadOptions = std::function<bool(const std::string& name, std::string_view head,
                                             bool complete, DataFileOptions& options)>;
inline constexpr std::size_t kLoadHeadBytes = kLayoutSampleBytes;
// The first kLoadHeadBytes of the file at `path` (fewer when it is shorter: `complete`);
// false when it cannot be read, the load's own reading then saying why.
bool ReadLoadHead(const std::string& path, std::string& head, bool& complete);

// How a load shows itself: the progress dialog's delay (the window passes its own,
// WindowSettings in ui/form.h).
struct LoadSettings {
  int ProgressDelayMs = kLoadProgressDelayMs;
  // Points sorted by SortPointsByX (core/point_order.h), as an exit sorts them. The sort
  // runs on a thread of its own while the window goes on answering (10^7 points take over
  // a second).
  bool SortByX = false;
  // Empty: every file read with the reader's default options.
  ChooseLoadOptions Choose;
  // What the points' lines are written with: the data area's separators, so that its exit
  // reads them back.
  SeparatorPair Separators;
};

// Loads the files at `paths` into `memo` at `place`, one after the other, inside one undo
// step. Every file is read before the area changes: one that cannot be read changes
// nothing, and the load is Refused with its error. The notice has one part per file.
//
// At the cursor the points go in on lines of their own: a line break comes before them
// when the selection does not start at a line's start, and after them when the rest of
// that line is not empty (else the area ends, or goes on, with the last point's line).
// A file without points inserts nothing, but still replaces the selection.
//   "1 2|3 4" (the cursor at |), a file of (5,6) -> "1 2\n5 6\n3 4"
//   "1 2|" then "\n7 8"                         -> "1 2\n5 6\n7 8"
//   "|1 2"                                      -> "5 6\n1 2"
FileLoad LoadFilesIntoMemo(QPlainTextEdit* memo, const std::vector<std::string>& paths,
                           LoadPlace place, const LoadSettings& settings = {});

// Cells copied from a spreadsheet: text in which every line that is not blank holds a TAB,
// and at least one line does. Typed text and other pastes keep the data area's rules.
//   "x\ty\n1\t2\n\n3\t4\n" -> true     "1\t2\n3 4" -> false     "" -> false
bool IsSpreadsheetText(const QString& text);

// The points of `text` read as a TAB-delimited data file named `name` would be (its start
// given to settings.Choose too), at the cursor as LoadFilesIntoMemo puts a file's, in one
// undo step. A paste of spreadsheet cells comes here.
FileLoad LoadTextIntoMemo(QPlainTextEdit* memo, const QString& text, const std::string& name,
                          const LoadSettings& settings = {});

}  // namespace fit
