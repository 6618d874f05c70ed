#include "ui/form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QKeySequence>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <chrono>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "area/data_area.h"
#include "canvas/calculation.h"
#include "canvas/window_scale.h"
#include "core/arith_error.h"
#include "core/fit_inference.h"
#include "core/least_squares.h"
#include "core/point_order.h"
#include "report/notice.h"
#include "text/normal_form.h"
#include "text/results_table.h"
#include "text/separators.h"
#include "ui/area_rewrites.h"
#include "ui/dialogs.h"
#include "ui/file_load.h"
#include "ui/file_text.h"
#include "ui/fitted_font.h"
#include "ui/import_dialog.h"
#include "ui/long_work.h"
#include "ui/window_placement.h"

namespace fit {

const char* const kReadMeLines[9] = {
    "Find the best fit linear least squares  line for a given set of X,Y points. This is the "
    "unique line which ",
    "minimizes the sum of squares of the differences between  the Y value for each X point and "
    "the Y ",
    "value for the line at that X.  Whew!",
    " ",
    "New points may be pasted or entered in the data area a  at right.  Enter one X and one Y "
    "value per ",
    "line separated by at least one space character. ",
    " ",
    "The Calculate button generates the slope (M) and intercept (B) for the least squares "
    "line  as ",
    "defined by the equation y = Mx + B.  The input points and the best fit  line are "
    "displayed below.",
};

namespace {

constexpr int kClientWidth = 942;
constexpr int kClientHeight = 578;
constexpr int kCreditHeight = 22;

QFont Arial(int pixelHeight, bool bold = false, bool underline = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

void SetTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
}

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The exit's temporaries (the copy of the area's text, the sort's index) come to tens of MB
// at a million lines. glibc keeps freed blocks of that size in its heap once it has seen
// one, so each exit would otherwise leave the resident size a little higher than the one
// before; they go back to the system at the end of the exit, a few ms.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The data area's rewrites of one handler, batched; End() applies them. A handler left by
// an exception (in practice a failed allocation) applies nothing more: the destructor only
// drops what is pending, which cannot fail, so the area keeps the text it had at the last
// flush (the last notice) and the report follows.
class MemoBatch {
 public:
  explicit MemoBatch(MemoLines& lines) : lines_(lines) { lines_.BeginBatch(); }
  ~MemoBatch() {
    if (open_) lines_.AbandonBatch();
  }
  MemoBatch(const MemoBatch&) = delete;
  MemoBatch& operator=(const MemoBatch&) = delete;

  void End() {
    lines_.EndBatch();
    open_ = false;
  }

 private:
  MemoLines& lines_;
  bool open_ = true;
};

}  // namespace

TForm1::TForm1(UserMessages messages, WindowSettings settings, QWidget* parent)
    : QWidget(parent),
      messages_(std::move(messages)),
      separators_(settings.Separators),
      loadProgressDelayMs_(settings.LoadProgressDelayMs) {
  InstallAccessibleRoles();
  // The layout's lengths are those of a screen of 96 pixels per inch; the screen the
  // window opens on gives their scale once (window_scale.h). Qt applies the device pixel
  // ratio itself; L() applies the rest, to each left, top, width, height and font height.
  const QScreen* onScreen = screen() ? screen() : QGuiApplication::primaryScreen();
  const double layoutScale = LayoutScale(onScreen);
  const auto L = [layoutScale](int a) { return ScaledLength(a, layoutScale); };
  const auto Geometry = [&L](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(L(left), L(top), L(width), L(height));
  };
  creditHeight_ = L(kCreditHeight);

  setWindowTitle(QStringLiteral("Linear Least Squares"));
  setAccessibleDescription(QString::fromUtf8(kWindowDescription));
  setFont(Arial(L(11)));
  setAutoFillBackground(true);

  StaticText1_ = new TStaticText(this);
  StaticText1_->setObjectName(QStringLiteral("StaticText1"));
  StaticText1_->setFont(Arial(L(15), true, true));
  SetTextColour(StaticText1_, QPalette::WindowText, QColor(0, 0, 255));
  StaticText1_->setCursor(Qt::PointingHandCursor);
  StaticText1_->setText(QStringLiteral("LineFit: straight-line fit by linear least squares"));
  StaticText1_->setAccessibleDescription(QString::fromUtf8(kCreditDescription));

  Panel1_ = new TPanel(this);
  Panel1_->setObjectName(QStringLiteral("Panel1"));

  // The plot's bitmap in device pixels, at the whole scale.
  const qreal ratio = onScreen ? onScreen->devicePixelRatio() : 1.0;
  Image1_ = new TImage(Panel1_, PlotBitmapSize(WindowScale(onScreen)), ratio, messages_);
  Image1_->setObjectName(QStringLiteral("Image1"));
  Image1_->move(L(35), L(216));
  Image1_->setAccessibleName(QString::fromUtf8(kPlotName));
  Image1_->setAccessibleDescription(QString::fromUtf8(kEmptyPlotDescription));

  Label1_ = new TLabel(Panel1_);
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setFont(Arial(L(16)));
  Label1_->move(L(752), L(24));
  Label1_->SetCaption(QStringLiteral("  X      Y"));
  Label1_->setAccessibleName(QString::fromUtf8(kHeadingName));
  Label1_->setAccessibleDescription(QString::fromUtf8(kHeadingDescription));

  EquationLbl_ = new TLabel(Panel1_);
  EquationLbl_->setObjectName(QStringLiteral("EquationLbl"));
  EquationLbl_->SetSelectable();
  EquationLbl_->setFont(Arial(L(19)));
  SetTextColour(EquationLbl_, QPalette::WindowText, QColor(255, 0, 0));
  EquationLbl_->move(L(48), L(496));
  EquationLbl_->SetCaption(QStringLiteral("Best fit line:  y = Mx + B"));
  EquationLbl_->setAccessibleDescription(QString::fromUtf8(kEquationDescription));

  RLbl_ = new TLabel(Panel1_);
  RLbl_->setObjectName(QStringLiteral("RLbl"));
  RLbl_->SetSelectable();
  RLbl_->setFont(Arial(L(16)));
  RLbl_->move(L(48), L(528));
  RLbl_->SetCaption(QStringLiteral("Corelation Coefficient (R)"));
  RLbl_->setAccessibleDescription(QString::fromUtf8(kRDescription));

  R2Lbl_ = new TLabel(Panel1_);
  R2Lbl_->setObjectName(QStringLiteral("R2Lbl"));
  R2Lbl_->SetSelectable();
  R2Lbl_->setFont(Arial(L(16)));
  R2Lbl_->move(L(464), L(528));
  R2Lbl_->SetCaption(QStringLiteral("R Squared"));
  R2Lbl_->setAccessibleDescription(QString::fromUtf8(kR2Description));

  copyResults_ = new QAction(QString::fromUtf8(kCopyResultsText), this);
  copyResults_->setEnabled(false);
  copyResults_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  copyResults_->setShortcutContext(Qt::WindowShortcut);
  addAction(copyResults_);
  connect(copyResults_, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(resultsText_)); });
  for (TLabel* caption : {EquationLbl_, RLbl_, R2Lbl_}) {
    caption->AddMenuAction(copyResults_);
    caption->setToolTip(QString::fromUtf8(kCaptionToolTip));
  }
  Image1_->setToolTip(QString::fromUtf8(kPlotToolTip));

  Memo5_ = new TMemo(Panel1_, messages_, importChoices_);
  Memo5_->setObjectName(QStringLiteral("Memo5"));
  Memo5_->setFont(Arial(L(15)));
  SetTextColour(Memo5_, QPalette::Base, QColor(0xFF, 0xFF, 0xDD));
  Geometry(Memo5_, 28, 32, 661, 177);
  Memo5_->setAccessibleName(QString::fromUtf8(kReadMeName));
  Memo5_->setAccessibleDescription(QString::fromUtf8(kReadMeDescription));
  {
    QStringList lines;
    for (const char* line : kReadMeLines) lines << QString::fromLatin1(line);
    // The lines were broken by hand for the area's width: at a scale where the rounded
    // font height comes out wider than the area, the font is narrowed (fitted_font.h). The
    // text may use the area's width less its frame and both document margins.
    const qreal width = Memo5_->contentsRect().width() - 2 * Memo5_->document()->documentMargin();
    Memo5_->setFont(NarrowedToFit(Memo5_->font(), lines, width - 1));
    Memo5_->setPlainText(lines.join(QLatin1Char('\n')));
  }

  Memo1_ = new TMemo(Panel1_, messages_, importChoices_, [this](Qt::FocusReason reason) {
    RunEventHandler(messages_.Report, [&] { Memo1Exit(reason); });
  });
  Memo1_->setObjectName(QStringLiteral("Memo1"));
  Memo1_->setFont(Arial(L(16)));
  Geometry(Memo1_, 726, 50, 162, 415);
  Memo1_->setAccessibleName(QString::fromUtf8(kDataAreaName));
  Memo1_->setAccessibleDescription(QString::fromUtf8(kDataAreaDescription));
  // A data file dropped on either text area is written with the window's separators.
  for (TMemo* memo : {Memo5_, Memo1_}) memo->UseSeparators(separators_);

  CalcBtn_ = new TButton(Panel1_);
  CalcBtn_->setObjectName(QStringLiteral("CalcBtn"));
  CalcBtn_->setFont(Arial(L(16), true));
  SetTextColour(CalcBtn_, QPalette::ButtonText, QColor(255, 0, 0));
  CalcBtn_->setText(QStringLiteral("Calculate best fit line"));
  Geometry(CalcBtn_, 720, 480, 201, 25);
  CalcBtn_->setAccessibleDescription(QString::fromUtf8(kButtonDescription));
  connect(CalcBtn_, &QPushButton::clicked, this,
          [this] { RunEventHandler(messages_.Report, [this] { CalcBtnClick(); }); });

  QWidget::setTabOrder(Memo5_, Memo1_);
  QWidget::setTabOrder(Memo1_, CalcBtn_);

  // The platform's Quit key (Ctrl+Q on Linux desktops) closes the window from any control.
  QKeySequence quitKey(QKeySequence::Quit);
  if (quitKey.isEmpty()) quitKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
  auto* quit = new QShortcut(quitKey, this);
  quit->setContext(Qt::WindowShortcut);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  // Centred on the screen where the frame fits, else at the available area's top-left
  // (window_placement.h). The platform window is made first, so that a window manager can
  // tell the frame's margins before the window is shown; the client area goes inside them.
  resize(L(kClientWidth), L(kClientHeight));
  create();
  if (onScreen) {
    const QMargins frame = FrameMarginsBeforeShow(this);
    const QPoint frameAt =
        PlacedFrameTopLeft((QRect(QPoint(), size()) + frame).size(), onScreen->availableGeometry());
    setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), size()));
  }

  // The context menu of the control with the focus, the plot's for the button (which has
  // none of its own): the captions and the plot take no focus.
  for (const QKeySequence& key :
       {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
    auto* menuKey = new QShortcut(key, this);
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
      QWidget* focused = focusWidget();
      OpenContextMenuByKeyboard(focused == CalcBtn_ ? Image1_ : focused);
    });
  }

  auto* open = new QAction(this);
  open->setShortcut(QKeySequence::Open);
  open->setShortcutContext(Qt::WindowShortcut);
  connect(open, &QAction::triggered, this,
          [this] { RunEventHandler(messages_.Report, [this] { OpenFileDialog(); }); });
  addAction(open);

  Memo5_->setFocus();
  RunEventHandler(messages_.Report, [this] { FormCreate(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width(), h = height();
  StaticText1_->setGeometry(0, h - creditHeight_, w, creditHeight_);
  Panel1_->setGeometry(0, 0, w, h - creditHeight_);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    separators_ = LoadSeparators();
    for (TMemo* memo : {Memo5_, Memo1_}) memo->UseSeparators(separators_);
  }
  QWidget::changeEvent(event);
}

void TForm1::FormCreate() {
  MemoLines& lines = Memo1_->Lines();
  lines.Clear();
  Points_.resize(5);
  for (std::size_t i = 0; i < 5; ++i) {
    Points_[i] = {StartX[i], StartY[i]};
    lines.Add(FromUtf8(NormalForm(Points_[i].X, Points_[i].Y, separators_)));
  }
}

void TForm1::StartWithFile(const std::string& path) {
  // After the window is shown, so that a long load is seen with its progress.
  QTimer::singleShot(
      0, this, [this, path] { RunEventHandler(messages_.Report, [&] { OpenDataFile(path); }); });
}

void TForm1::OpenDataFile(const std::string& path) {
  LoadSettings settings;
  settings.ProgressDelayMs = loadProgressDelayMs_;
  settings.SortByX = true;
  settings.Separators = separators_;
  settings.Choose = [this](const std::string& name, std::string_view head, bool complete,
                           DataFileOptions& options) {
    return ChooseImportOptions(this, importChoices_, name, head, complete, options);
  };
  FileLoad load = LoadFilesIntoMemo(Memo1_, {path}, LoadPlace::Replace, settings);
  switch (load.Result) {
    case FileLoad::Outcome::Refused:
      messages_.Report(ReportText(load.Error));
      return;
    case FileLoad::Outcome::Cancelled:
      return;
    case FileLoad::Outcome::Loaded:
      break;
  }
  Points_ = std::move(load.Points);
  linesRejected_ = load.LinesRejected;
  ReturnFreedMemory();
  if (!load.Notice.empty()) messages_.Notice(load.Notice);
}

void TForm1::OpenFileDialog() {
  QFileDialog dialog(this, QStringLiteral("Open a data file"));
  dialog.setObjectName(QString::fromLatin1(kOpenFileDialogName));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {QStringLiteral("Data files (*.txt *.csv *.tsv *.dat)"), QStringLiteral("All files (*)")});
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenDataFile(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

void TForm1::Memo1Exit(Qt::FocusReason reason) {
  BusyCursor busy;
  MemoLines& lines = Memo1_->Lines();
  NoticeSeries series;
  exitRunning_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{exitRunning_};

  DataAreaResult result;
  int shown = 0;
  {
    MemoBatch batch(lines);
    std::size_t applied = 0;  // the edits in the area so far, a prefix of the result's
    const auto apply = [&](std::span<const LineEdit> edits) {
      ApplyLineEdits(lines, edits.subspan(applied));
      applied = edits.size();
    };
    DataAreaOptions options;
    options.SortPoints = false;  // sorted below, off the event loop
    options.Separators = separators_;
    // A long exit shows how far it is and keeps the window painted; it cannot be cancelled.
    LongWork work(this, QString::fromUtf8(kExitProgressText), LongWork::NotCancellable);
    // The copy of the area's text that the lines are read from, made while the window
    // is painted.
    lines.ReadAllAside([&] { work.Step(0, 1); });
    // The reading is the first half of the bar, the rewrites the second.
    options.OnProgress = [&](std::size_t done, std::size_t total) {
      const ExitProgress at = ReadingProgress(done, total);
      work.Step(at.Done, at.Total);
    };
    // What the user sees behind a notice is the data area as far as the exit got.
    options.OnNotice = [&](const AreaNotice& notice, std::span<const LineEdit> earlier) {
      if (series.Ended()) return NoticeAnswer::Abort;
      apply(earlier);
      lines.Flush();
      busy.Suspend();
      ++shown;
      messages_.Notice(notice.Text);
      busy.Resume();
      if (series.Ended()) return NoticeAnswer::Abort;
      return series.SkipChosen() ? NoticeAnswer::SkipRest : NoticeAnswer::Continue;
    };
    std::string bytes;
    // Each view is valid until the next line is read: the flush before a notice leaves the
    // lines after the noticed one alone.
    result = ReadDataArea(
        static_cast<std::size_t>(lines.Count()),
        [&](std::size_t j) { return AreaLineOf(lines.LineView(static_cast<int>(j)), bytes); },
        options);
    // The program is closing: the area stays as the last notice showed it.
    if (result.Aborted) return;
    linesRejected_ = result.LinesRejected;
    // The sort runs beside the rewrites, off the event loop (at 10^7 points it takes
    // seconds); the exit waits for it at the end, the window painted meanwhile.
    std::future<void> sorted =
        std::async(std::launch::async, [&points = result.Points] { SortPointsByX(points); });
    // The rewrites go in by groups (ui/area_rewrites.h), the window painted between them.
    std::size_t editsPerFlush = kMostEditsPerFlush;
    const std::span<const LineEdit> edits(result.Edits);
    const qint64 lineCount = static_cast<qint64>(lines.Count());
    QElapsedTimer flushClock;
    while (applied < edits.size()) {
      flushClock.start();
      apply(edits.first(RewriteGroupEnd(edits, applied, editsPerFlush)));
      lines.Flush();
      editsPerFlush = NextGroupSize(editsPerFlush, flushClock.elapsed());
      const ExitProgress at = RewriteProgress(lineCount, applied, edits.size());
      work.Step(at.Done, at.Total);
    }
    while (sorted.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      const ExitProgress at = SortWaitProgress(lineCount);
      work.Step(at.Done, at.Total);
    }
    sorted.get();  // a failure of the sort (memory) ends the handler
    batch.End();
  }
  Points_ = std::move(result.Points);
  result = DataAreaResult();
  ReturnFreedMemory();

  // A modal dialog takes the press that moved the focus: the button is not pressed, and
  // the next click calculates at once.
  if (reason == Qt::MouseFocusReason && shown > 0 && focusWidget() == CalcBtn_)
    CalcBtn_->DropPressInProgress();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the window while an exit's notices are pending ends that exit at once.
  if (exitRunning_) EndNoticeSeries();
  QWidget::closeEvent(event);
}

void TForm1::CalcBtnClick() {
  resultsText_.clear();
  copyResults_->setEnabled(false);
  BusyCursor busy;

  // At millions of points the steps take a tenth of a second each: the window answers
  // its events between them (not the user's input), with a progress dialog past half a
  // second.
  LongWork work(this, QString::fromUtf8(kCalculationProgressText), LongWork::NotCancellable);
  int step = 0;
  const ResultCaptions captions = RunCalculation(
      Points_, Image1_->Width(), Image1_->Height(),
      [this]() -> TCanvas& { return Image1_->Canvas(); }, ScreenPoints_,
      [&](std::string_view notice) {
        busy.Suspend();
        messages_.Notice(notice);
        busy.Resume();
      },
      [&] { work.Step(++step, 4); }, separators_);
  EquationLbl_->SetCaption(FromUtf8(captions.Equation));
  RLbl_->SetCaption(FromUtf8(captions.R));
  R2Lbl_->SetCaption(FromUtf8(captions.R2));
  Image1_->setAccessibleDescription(FromUtf8(PlotDescription(Points_.size(), captions)));
  resultsText_ = CalculatedResultsText();
  copyResults_->setEnabled(!resultsText_.empty());
}

std::string TForm1::CalculatedResultsText() const {
  // The statistics repeat the fit the captions show, bit for bit; an arithmetic error only
  // they meet (a spread that overflows) leaves the table empty rather than reporting an
  // error the calculation did not have.
  try {
    const FitInference fit = InferFit(ExactSumsOf(Points_), InferenceOptions{});
    if (!fit.Fitted) return {};
    return ResultsTable(fit, linesRejected_);
  } catch (const ArithError&) {
    return {};
  }
}

}  // namespace fit
