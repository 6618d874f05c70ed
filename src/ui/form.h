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
// An arithmetic error ends either handler where it occurs (what was done stays) and is
// reported once, after the handler, by the error report.
//
// The layout is that of a screen of 96 pixels per inch, scaled once for the screen the
// window opens on (window_scale.h): at QT_SCALE_FACTOR=1.5 the plot's bitmap is 989 x 407
// device pixels and the built-in points' dots lie at (98,365) (296,299) (494,218) (692,152)
// (890,39). The window opens centred on that screen, or at its available area's top-left
// where it does not fit (window_placement.h).
#pragma once

#include <QWidget>
#include <string>

#include "core/points.h"
#include "ui/controls.h"

namespace fit {

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The controls, in the order the window creates them.
  TStaticText* StaticText1;
  TPanel* Panel1;
  TImage* Image1;
  TLabel* Label1;
  TLabel* EquationLbl;
  TLabel* RLbl;
  TLabel* R2Lbl;
  TMemo* Memo5;
  TMemo* Memo1;
  TButton* CalcBtn;

  TRealPointArray Points;
  TPointArray ScreenPoints;  // the pixels of the last plot

  // Memo1Exit leaves alone a line whose text already is its rewrite (after one exit every
  // accepted line is). Off, it replaces every accepted line; the text, notices and points
  // are the same either way, which the tests check and the window benchmark times.
  bool SkipUnchangedLines = true;

  // The handlers; each may throw ArithError. The window calls them inside one guard
  // that reports the error, so no exception reaches Qt.
  void FormCreate();

  // The data area holds the lines of the file at `path` in place of the built-in points;
  // once the window is shown they are read as leaving the area reads them (notices
  // appear then), so the first click calculates them. A file that ReadTextFile refuses
  // (unreadable, not a regular file, binary) is reported then ("Cannot read PATH:
  // reason.") and the built-in points stay.
  void StartWithFile(const std::string& path);
  void Memo1Exit(Qt::FocusReason reason);
  void CalcBtnClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int creditHeight_ = 0;      // the credit line's height at the window's scale
  bool exitRunning_ = false;  // inside Memo1Exit
};

// The nine lines of the read-me area, each exactly as shown (several end with a blank).
extern const char* const kReadMeLines[9];

}  // namespace fit
