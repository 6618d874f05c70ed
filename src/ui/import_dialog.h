// How a data file with more than two columns is read in the window. Before such a file's
// points go into the data area (`linefit FILE`, Ctrl+O, a drop, a pasted file, cells pasted
// from a spreadsheet), a small modal dialog shows its first lines and offers the choice the
// reader would make on its own: X and Y by name, the delimiter and the decimal mark. OK
// reads the file with the choice shown; Cancel (or Esc, or closing the dialog) leaves the
// data area as it was. A file of one or two columns is read at once, as the reader finds it.
//
// The dialog, top to bottom and in tab order: the preview (read-only, the first
// kImportPreviewLines lines as written), "X column", "Y column", "Delimiter",
// "Decimal mark", then OK (the default button: Enter) and Cancel (Esc). Each control has a
// label with a mnemonic whose buddy it is (Alt+P, Alt+X, Alt+Y, Alt+D, Alt+M) and an
// accessible name and description; the focus starts on the X column.
//
// The columns are listed by their header names, every column (the row-name column too,
// as "(row names)"; one without a header, or with an empty or repeated name, as
// "column N"; a name of more than kLongestShownName characters cut with "…"). The choice
// offered first is the one last made for a file whose first line was the same, for the
// rest of the session; else the reader's own: the first two columns after the row names,
// the detected delimiter and decimal mark. Changing the delimiter splits the header again
// and offers the first two columns of that split, and the decimal mark the reader takes
// with that delimiter.
//
//   "t,x,y\n0,1,2\n"                  -> the dialog: t, x, y; X "t", Y "x"; comma; point
//   R's write.csv(cars):
//   "\"\",\"speed\",\"dist\"\n\"1\",4,2\n" -> (row names), speed, dist; X "speed", Y "dist"
//   "a;b;c\n1,5;2;3\n"                -> a, b, c; semicolon; comma as the decimal mark
//   "1 2\n3 4\n", "x,y\n1,2\n"        -> no dialog
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"

class QComboBox;
class QPlainTextEdit;
class QLabel;

namespace fit {

inline constexpr const char* kImportDialogName = "ImportDialog";
inline constexpr std::size_t kImportPreviewLines = 8;
// Names longer than this many characters are listed cut, with an ellipsis; the lists are
// about kShownNameWidth characters wide.
inline constexpr int kLongestShownName = 60;
inline constexpr int kShownNameWidth = 24;

// What the dialog chooses. Columns are 1-based and count every field, the row-name
// column included; Delimiter is ',' ';' '\t' '|', or kBlankRuns.
struct ImportChoice {
  std::size_t XColumn = 1, YColumn = 2;
  char Delimiter = ',';
  bool DecimalComma = false;
  bool operator==(const ImportChoice&) const = default;
};

// The columns of a file's start as the reader finds them (DetectDataFileLayout), with
// `delimiter` (0: detected).
struct ImportColumns {
  std::vector<QString> Names;  // as the dialog lists them, one per column
  bool RowNames = false;       // column 1 holds row names
  std::string FirstLine;       // the first line with fields, as written
  QString Preview;             // the first lines, each ending "\n"
  ImportChoice Detected;       // the reader's own choice with that delimiter
};
// `head` is the file's first bytes (at most kLayoutSampleBytes), `complete` whether that is
// the whole file (else its last line may be cut and is not looked at).
ImportColumns FindImportColumns(std::string_view head, bool complete, char delimiter = 0);

// The reader's options for a choice.
DataFileOptions ImportOptions(const ImportChoice& choice);

class ImportDialog : public QDialog {
 public:
  // For the file named `name` (shown in the caption and the text above the preview).
  ImportDialog(QWidget* parent, const QString& name, std::string head, bool complete,
               const ImportChoice& offered);

  ImportChoice Choice() const;

  QPlainTextEdit* Preview() const { return preview_; }
  QComboBox* XColumn() const { return x_; }
  QComboBox* YColumn() const { return y_; }
  QComboBox* Delimiter() const { return delimiter_; }
  QComboBox* DecimalMark() const { return decimal_; }

 private:
  // The columns with the delimiter shown, and the lists set to them (x, y where they exist,
  // else the detected pair).
  ImportColumns Columns() const;
  void ShowColumns(const ImportColumns& found, std::size_t x, std::size_t y);
  void DelimiterChanged();

  QString name_;
  std::string head_;
  bool complete_;
  QLabel* intro_;
  QPlainTextEdit* preview_;
  QComboBox* x_;
  QComboBox* y_;
  QComboBox* delimiter_;
  QComboBox* decimal_;
};

// The choices of one window's session, by the first line of the file each was made for.
using ImportChoices = std::map<std::string, ImportChoice>;

// The session's memory and the dialog together: for a file whose start (`head`,
// `complete` as above) has more than two columns with options.Delimiter (0: detected),
// shows the dialog over `parent` with the choice `remembered` holds for its first line
// (else the detected one) and, on OK, remembers the choice there and sets `options` from
// it; false on Cancel. A file of at most two columns: true at once, `options` untouched.
bool ChooseImportOptions(QWidget* parent, ImportChoices& remembered, const std::string& name,
                         std::string_view head, bool complete, DataFileOptions& options);
// Whether ChooseImportOptions would show the dialog for that start.
bool NeedsImportDialog(std::string_view head, bool complete);

}  // namespace fit
