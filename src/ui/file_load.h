// A data file opened in the window (`linefit FILE`, Ctrl+O, a drop or a paste of a file on
// the data area): read by the batch mode's reader (datafile/data_file.h, default options:
// the first two fields, "." as the decimal point, whatever the locale), its points written
// into the data area as lines that the area's exit reads back to the same values
// (text/point_lines.h). Typed and pasted text never comes here.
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
#include <string>
#include <vector>

#include "core/points.h"
#include "datafile/data_file.h"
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

// How a load shows itself: the progress dialog's delay (tests and benchmarks shorten it).
struct LoadSettings {
  int ProgressDelayMs = kLoadProgressDelayMs;
  // Points sorted by SortPointsByX (core/point_order.h), as an exit sorts them. The sort
  // runs on a thread of its own while the window goes on answering (10^7 points take over
  // a second).
  bool SortByX = false;
};

// Loads the files at `paths` into `memo` at `place`, one after the other, inside one undo
// step. Every file is read before the area changes: one that cannot be read changes
// nothing, and the load is Refused with its error. The notice has one part per file.
FileLoad LoadFilesIntoMemo(QPlainTextEdit* memo, const std::vector<std::string>& paths,
                           LoadPlace place, const LoadSettings& settings = {});

}  // namespace fit
