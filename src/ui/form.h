// The program's one window: the read-me, the data area, the calculate button, the plot
// and the three result labels.
//
// Start-up: the data area holds the five built-in points in normal form
//   "   1.0,   2.1" "   2.0,   3.9" "   3.0,   6.1" "   4.0,   7.9" "   5.0,  11.0"
// and Points the same five points; the keyboard focus is in the read-me.
//
// Memo1Exit (the focus leaves the data area for another control) applies the data area's
// rule (area/data_area.h): Points becomes the accepted points sorted by X, an accepted line
// is rewritten in normal form only when that reads back as the same point (else it keeps
// its typed text), and "Err. " goes before a line whose X is not a number; the lines keep
// their order, and all edits are one undo step. A line that already is its normal form is
// not touched, so an exit without edits leaves the text and its undo history as they are
// (marked lines apart: each exit marks them again). Each notice is shown as its line is
// read, with the area rewritten up to that line behind it; from the second one on the
// dialog offers "Skip the rest". Closing the window or the program while a notice is open
// ends the exit at once (Points stay as they were). A press on the button that moved the
// focus here and led to a notice produces no click.
//
// CalcBtnClick fits Points and draws frame, dots and the fitted line into Image1; with the
// built-in points the captions become
//   "Best fit line Y=   2.2X -    0.3"  "Correlation Coefficient (R)= 0.9946"
//   "R Squared = 0.9893"
// and the plot's accessible description "Plot of 5 points and the best fit line Y= 2.2X - 0.3".
//
// Keys that work from every control of the window:
//   Ctrl+Shift+C  Copy results (ResultsText)       Ctrl+Shift+I  Copy image (the plot)
//   Ctrl+S        Save image as… (the plot)        Ctrl+O        open a data file
//   Shift+F10, Menu  the context menu of the control with the focus: a text area's own, the
//                 plot's when the button has the focus
//   Ctrl+Q (the platform's Quit key) closes the window.
// The first three are also items of the captions' and the plot's context menus, which show
// them; the text areas bind none of them.
// An arithmetic error ends either handler where it occurs (what was done stays) and is
// reported once, after the handler, by the error report.
//
// The layout is that of a screen of 96 pixels per inch, scaled once for the screen the
// window opens on (window_scale.h): at QT_SCALE_FACTOR=1.5 the plot's bitmap is 989 x 407
// device pixels and the built-in points' dots lie at (98,365) (296,299) (494,218) (692,152)
// (890,39). The window opens centred on that screen, or at its available area's top-left
// where it does not fit (window_placement.h).
#pragma once

#include <QAction>
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/points.h"
#include "text/separators.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/file_load.h"

namespace fit {

// What the window's owner chooses; the defaults are the program's.
//   TForm1 form(messages, {.LoadProgressDelayMs = 0});  // a load shows its dialog at once
struct WindowSettings {
  // What the window reads and writes numbers with until the next change of the system's
  // settings (QEvent::LocaleChange), which reads the locale's pair again
  // (text/separators.h: LoadSeparators).
  SeparatorPair Separators = {};
  // How long a file's load runs before its progress dialog shows (ui/file_load.h).
  int LoadProgressDelayMs = kLoadProgressDelayMs;
};

// The controls have these object names (QObject::findChild), each its member's:
//   "StaticText1" "Panel1" "Image1" "Label1" "EquationLbl" "RLbl" "R2Lbl" "Memo5" "Memo1"
//   "CalcBtn"
class TForm1 : public QWidget {
 public:
  // `messages` tells the user of every notice and report of the window's handlers.
  explicit TForm1(UserMessages messages, WindowSettings settings = {}, QWidget* parent = nullptr);

  // The points the next calculation fits, and the pixels of the last plot's dots.
  const TRealPointArray& Points() const { return Points_; }
  const TPointArray& ScreenPoints() const { return ScreenPoints_; }

  // The full-precision table of the last calculation (text/results_table.h), as
  // `linefit --batch` writes it: the statistics of the points that calculation fitted,
  // and as "rejected" the lines that gave no point when the data area was last read (an
  // exit, or the load of a file). Empty before the first calculation, and after one that
  // could not fit or ended in an arithmetic error. "Copy results" in the captions'
  // context menu puts it on the clipboard (disabled while it is empty).
  std::string ResultsText() const { return resultsText_; }

  // Once the window runs, the data area is replaced by the points of the data file at
  // `path` (OpenDataFile); the built-in points stay when it cannot be read.
  void StartWithFile(const std::string& path);
  // The data area is replaced by the points of the data file at `path`, read as the batch
  // mode reads it (ui/file_load.h), and Points by the same points sorted as an exit sorts
  // them, so that a click calculates what `linefit --batch` does on the file. The lines
  // that gave no point are told of in one notice after the load; a file that cannot be
  // read is reported ("Cannot read PATH: reason.") and changes nothing, nor does Cancel in
  // the load's progress dialog. A file of more than two columns opens the import dialog
  // first (ui/import_dialog.h), whose Cancel changes nothing either. Ctrl+O does this after
  // a file dialog (kOpenFileDialogName). May throw ArithError, as the handlers below.
  void OpenDataFile(const std::string& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The handlers, each named by the event it answers; each may throw ArithError. The
  // window calls them inside one guard that reports the error, so no exception reaches Qt.
  void FormCreate();
  void OpenFileDialog();                   // Ctrl+O
  void Memo1Exit(Qt::FocusReason reason);  // the focus leaves the data area
  void CalcBtnClick();

  std::string CalculatedResultsText() const;

  TStaticText* StaticText1_;
  TPanel* Panel1_;
  TImage* Image1_;
  TLabel* Label1_;
  TLabel* EquationLbl_;
  TLabel* RLbl_;
  TLabel* R2Lbl_;
  TMemo* Memo5_;
  TMemo* Memo1_;
  TButton* CalcBtn_;

  UserMessages messages_;
  TRealPointArray Points_;
  TPointArray ScreenPoints_;
  SeparatorPair separators_;  // WindowSettings::Separators until the locale changes
  const int loadProgressDelayMs_;
  // The import dialog's choices of this window's session, shared by both text areas.
  ImportChoices importChoices_;

  int creditHeight_ = 0;             // the credit line's height at the window's scale
  std::uint64_t linesRejected_ = 0;  // at the last reading of the data area
  std::string resultsText_;
  QAction* copyResults_ = nullptr;
  bool exitRunning_ = false;  // inside Memo1Exit
};

// What assistive technologies read for the controls (accessible names and descriptions).
// A caption's name is its text; the plot's description is PlotDescription after each
// calculation (calculation.h), kEmptyPlotDescription before the first.
inline constexpr const char* kWindowDescription =
    "Fits a straight line to X,Y points by linear least squares";
inline constexpr const char* kCreditDescription = "About the program";
inline constexpr const char* kPlotName = "Plot";
inline constexpr const char* kHeadingName = "X and Y";
inline constexpr const char* kHeadingDescription = "Column heading of the data points";
inline constexpr const char* kEquationDescription =
    "Equation of the best fit line: slope M and intercept B";
inline constexpr const char* kRDescription = "Correlation coefficient R of the points";
inline constexpr const char* kR2Description = "R squared, the square of R";
inline constexpr const char* kReadMeName = "Read me";
inline constexpr const char* kReadMeDescription = "How to use the program";
inline constexpr const char* kDataAreaName = "Data points: one X and one Y value per line";
inline constexpr const char* kDataAreaDescription =
    "The points are read when the focus leaves this area";
inline constexpr const char* kButtonDescription =
    "Fits the line to the data points, draws the plot and shows M, B, R and R squared";

// What a right-click on a result caption and on the plot offers.
inline constexpr const char* kCaptionToolTip =
    "Right-click: Copy, Select all, Copy results (Ctrl+Shift+C)";
inline constexpr const char* kPlotToolTip =
    "Right-click: Copy image (Ctrl+Shift+I), Save image as\u2026 (Ctrl+S)";

inline constexpr const char* kOpenFileDialogName = "OpenFileDialog";

// The nine lines of the read-me area, each exactly as shown (several end with a blank).
extern const char* const kReadMeLines[9];

}  // namespace fit
