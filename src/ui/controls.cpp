#include "ui/controls.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFocusEvent>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "io/file_write.h"
#include "report/notice.h"
#include "ui/file_text.h"
#include "ui/long_work.h"

namespace fit {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setContentsMargins(0, 0, 0, 0);
}

void TLabel::SetCaption(const QString& caption) {
  // A selectable label lays its text out as a document, a pixel taller than the plain
  // caption: the label keeps the plain caption's size.
  const Qt::TextInteractionFlags flags = textInteractionFlags();
  const Qt::FocusPolicy focus = focusPolicy();
  setTextInteractionFlags(Qt::NoTextInteraction);
  setText(caption);
  adjustSize();
  setTextInteractionFlags(flags);
  setFocusPolicy(focus);
}

void TLabel::SetSelectable() {
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::ClickFocus);  // the tab order stays read-me, data area, button
}

TStaticText::TStaticText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFocusPolicy(Qt::NoFocus);
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(this) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Lines wrap at blanks. A word wider than the area runs past its edge instead of being
  // broken: Qt's break-anywhere fallback rescans the rest of the paragraph for every shown
  // line, so a pasted line of a megabyte without blanks would take minutes to lay out.
  setWordWrapMode(QTextOption::WordWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  // A narrow margin like the classic edit control's: the read-me's lines were broken by
  // hand to fit the area's width.
  document()->setDocumentMargin(2);
  // The document announces a change before its layout runs.
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int, int added) { KeepGlyphsOfLongLines(from, added); });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this,
          [this] { SteadyCursorOnLongLines(); });
}

TMemo::~TMemo() {
  SetSteadyCursor(false);
}

void TMemo::SteadyCursorOnLongLines() {
  SetSteadyCursor(hasFocus() && textCursor().block().length() > kCachedLayoutMax);
}

void TMemo::SetSteadyCursor(bool steady) {
  QStyleHints* hints = QGuiApplication::styleHints();
  if (steady == (savedFlashTime_ >= 0)) return;
  if (steady) {
    savedFlashTime_ = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
  } else {
    hints->setCursorFlashTime(savedFlashTime_);
    savedFlashTime_ = -1;
  }
  // The text control takes the blink time when its cursor is shown again: hide and show it.
  const Qt::TextInteractionFlags flags = textInteractionFlags();
  setTextInteractionFlags(flags & ~Qt::TextEditable);
  setTextInteractionFlags(flags);
}

void TMemo::KeepGlyphsOfLongLines(int from, int added) {
  const QTextDocument* doc = document();
  QTextBlock block = doc->findBlock(from);
  // Only a change of at least kCachedLayoutMin characters can make a long line elsewhere
  // than in the block where it starts; a paste of many short lines is walked once.
  const QTextBlock last = added >= kCachedLayoutMin ? doc->findBlock(from + added) : block;
  for (; block.isValid(); block = block.next()) {
    const int length = block.length();
    if (length >= kCachedLayoutMin) block.layout()->setCacheEnabled(length <= kCachedLayoutMax);
    if (block == last) break;
  }
}

void TMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  SteadyCursorOnLongLines();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
  SetSteadyCursor(false);
  QPlainTextEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Activation of another window (a dialog included) and popups such as the context
  // menu take the focus only for a while: the focus has not moved to another control.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  // Qt names the new focus widget before it tells the old one; none, or one in another
  // window, means the window is closing or the focus was cleared: no control took it.
  const QWidget* next = QApplication::focusWidget();
  if (!next || next == this || next->window() != window()) return;
  if (OnExit) OnExit(reason);
}

namespace {

// The busy cursor for the length of a scope.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Where a piece of `text` that starts at `from` and takes at least `want` characters ends:
// after the first line break from there on ("\r\n" counting as one), or at the end. A line
// is never cut: Qt lays out the whole line again for each piece that goes into it.
qsizetype PieceEnd(const QString& text, qsizetype from, qsizetype want) {
  for (qsizetype end = from + want; end < text.size(); ++end) {
    const QChar c = text[end];
    if (c == QLatin1Char('\n')) return end + 1;
    if (c == QLatin1Char('\r'))
      return end + 1 < text.size() && text[end + 1] == QLatin1Char('\n') ? end + 2 : end + 1;
  }
  return text.size();
}

// The local files a mime source carries (a file manager's drag or copy), in its order;
// empty when any of its URLs is not a local file, so that a link is pasted as its text.
QStringList LocalFiles(const QMimeData* source) {
  QStringList files;
  if (!source->hasUrls()) return files;
  for (const QUrl& url : source->urls()) {
    if (!url.isLocalFile()) return {};
    files << url.toLocalFile();
  }
  return files;
}

}  // namespace

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText() || !LocalFiles(source).isEmpty();
}

// Qt's own paste turns the text into a document fragment and copies it in block by block,
// more than twice the cost of inserting the text; the result is the same plain text.
void TMemo::insertFromMimeData(const QMimeData* source) {
  RunEventHandler([&] {
    // Busy from the first moment: another program's clipboard text or a file is fetched
    // before anything is inserted.
    const BusyCursor busy;
    const QStringList files = LocalFiles(source);
    if (files.isEmpty()) {
      if (source->hasText()) InsertPlainText(source->text());
      return;
    }
    // Every file is read before anything is inserted: one that cannot be read inserts
    // nothing at all, so the area is never left with a part of what was dropped.
    QString text;
    for (const QString& file : files) {
      QString one, error;
      if (!ReadTextFile(file, one, error)) {
        // Reported once the drop is over: a modal dialog inside the drop would keep the
        // dragging program waiting for its answer.
        QTimer::singleShot(0, this, [error] {
          const QByteArray utf8 = error.toUtf8();
          ReportError(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        });
        return;
      }
      // Each further file starts a line of its own.
      if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
        text += QLatin1Char('\n');
      text += one;
    }
    InsertPlainText(text);
  });
}

bool TMemo::InsertPlainText(const QString& text, const QString& label) {
  if (inserting_) return false;
  inserting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inserting_};
  const BusyCursor busy;
  LongWork work(window(), label.isEmpty() ? QString::fromUtf8(kInsertProgressText) : label,
                LongWork::Cancellable);
  // Pieces grow or shrink to take kPieceMs each: small enough for the window to answer
  // between them, large enough that a short text goes in at once.
  constexpr qint64 kPieceMs = 30;
  qsizetype piece = 1 << 16;
  QTextCursor cursor = textCursor();
  const int anchor = cursor.anchor(), position = cursor.position();
  bool started = false;
  // The undo gives the replaced text back but not its selection.
  const auto undoStarted = [&] {
    if (!started) return;
    undo();
    document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    QTextCursor before = textCursor();
    before.setPosition(anchor);
    before.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(before);
  };
  try {
    for (qsizetype at = 0; !started || at < text.size();) {
      const qsizetype end = PieceEnd(text, at, piece);
      QElapsedTimer pieceClock;
      pieceClock.start();
      // The pieces after the first join its undo step; each is laid out as it goes in.
      if (started)
        cursor.joinPreviousEditBlock();
      else
        cursor.beginEditBlock();
      started = true;
      cursor.insertText(at == 0 && end == text.size() ? text : text.mid(at, end - at));
      cursor.endEditBlock();
      at = end;
      if (at >= text.size()) break;
      const qint64 took = pieceClock.elapsed();
      if (took < kPieceMs / 2 && piece < (qsizetype(1) << 24)) piece *= 2;
      if (took > kPieceMs * 2 && piece > 1024) piece /= 2;
      if (!work.Step(at, text.size())) {
        undoStarted();
        return false;
      }
    }
  } catch (...) {
    // Out of memory in the middle: nothing of the text stays.
    undoStarted();
    throw;
  }
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

QMimeData* TMemo::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  // The document's raw text holds the characters at their cursor positions, line breaks as
  // U+2029, and comes out at the speed of a copy; selectedText() walks the selection a
  // piece at a time, eight times slower over a million lines, but needs no copy of the
  // rest of the text.
  QString text = end - start > (1 << 16) ? document()->toRawText().mid(start, end - start)
                                         : cursor.selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
}

void TButton::DropPressInProgress() {
  dropPress_ = true;
  // The press is delivered synchronously after the focus change that led here, so a
  // zero timer only runs once that delivery is over.
  QTimer::singleShot(0, this, [this] { dropPress_ = false; });
}

void TButton::mousePressEvent(QMouseEvent* event) {
  if (dropPress_) {
    dropPress_ = false;
    event->accept();  // taken: the button is not down, so the release makes no click
    return;
  }
  QPushButton::mousePressEvent(event);
}

// Enter clicks the focused button, though it is not the default button (Qt clicks on Enter
// only a default or auto-default one); each press clicks, a held key's repeats too. Space
// stays with Qt: pressed on the key, clicked on its release.
void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

TImage::TImage(QWidget* parent, QSize bitmap, qreal devicePixelRatio)
    : QWidget(parent), bitmap_(bitmap), ratio_(devicePixelRatio) {
  // The slack keeps a quotient that is whole but comes out a hair above it from rounding up.
  const auto logical = [this](int device) {
    return static_cast<int>(std::ceil(device / ratio_ - 1e-9));
  };
  setFixedSize(logical(bitmap.width()), logical(bitmap.height()));
  setFocusPolicy(Qt::NoFocus);
}

TCanvas& TImage::Canvas() {
  if (!canvas_) {
    picture_ = QImage(bitmap_, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio_);  // drawn at its own resolution
    picture_.fill(Qt::white);
    canvas_ = std::make_unique<TCanvas>(&picture_);
  }
  update();  // drawing follows synchronously; the repaint comes from the event loop
  return *canvas_;
}

void TImage::CopyImage() const {
  if (!picture_.isNull()) QGuiApplication::clipboard()->setImage(picture_);
}

bool TImage::SaveImage(const QString& path, QString& reason) const {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(picture_)) {
    reason = writer.errorString();
    return false;
  }
  std::string error;
  if (WriteWholeFile(path.toLocal8Bit().toStdString(),
                     std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                     error))
    return true;
  reason = QString::fromLocal8Bit(error.data(), static_cast<qsizetype>(error.size()));
  return false;
}

void TImage::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QString::fromUtf8(kCopyImageText));
  QAction* save = menu.addAction(QString::fromUtf8(kSaveImageText));
  copy->setEnabled(!picture_.isNull());
  save->setEnabled(!picture_.isNull());
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == copy) {
    CopyImage();
  } else if (chosen == save) {
    QFileDialog dialog(window(), QStringLiteral("Save image as"));
    dialog.setObjectName(QString::fromLatin1(kSaveImageDialogName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG images (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    QString reason;
    if (!SaveImage(path, reason))
      ReportError(("Cannot write " + path + ": " + reason).toStdString());
  }
}

void TImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), picture_);
}

}  // namespace fit
