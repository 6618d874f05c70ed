#include "ui/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "base/line_break.h"
#include "io/file_write.h"
#include "report/notice.h"
#include "ui/dialogs.h"
#include "ui/file_load.h"
#include "ui/file_text.h"
#include "ui/import_dialog.h"
#include "ui/long_work.h"

namespace fit {

namespace {

// A control whose context menu's items are also its accessible actions. The items are
// read when asked for, so that they follow the menu (an enabled state, an added action).
class MenuAccessible : public QAccessibleWidget {
 public:
  MenuAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  QStringList actionNames() const override {
    QStringList names{showMenuAction()};
    for (const Item& item : Items()) names << item.name;
    return names;
  }
  QString localizedActionName(const QString& name) const override {
    return name == showMenuAction() ? QStringLiteral("Show menu") : name;
  }
  QString localizedActionDescription(const QString& name) const override {
    return name == showMenuAction() ? QStringLiteral("Opens the context menu") : name;
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == showMenuAction()) return {QStringLiteral("Shift+F10")};
    for (const Item& item : Items())
      if (item.name == name && !item.key.isEmpty()) return {item.key.toString()};
    return {};
  }
  void doAction(const QString& name) override {
    // Later, from the event loop: a dialog or a menu that the action opens must not run
    // inside the assistive technology's call, which would wait for it.
    QPointer<QWidget> target(widget());
    if (name == showMenuAction()) {
      QTimer::singleShot(0, target, [target] {
        if (target) OpenContextMenuByKeyboard(target);
      });
      return;
    }
    for (const Item& item : Items())
      if (item.name == name) {
        QTimer::singleShot(0, target, [target, run = item.run] {
          if (target) run();
        });
        return;
      }
  }

 protected:
  struct Item {
    QString name;
    QKeySequence key;
    std::function<void()> run;
  };
  virtual std::vector<Item> Items() const = 0;
  static Item FromAction(QAction* action) {
    QPointer<QAction> a(action);
    return {action->text(), action->shortcut(), [a] {
              if (a) a->trigger();  // a disabled action does nothing
            }};
  }
};

class ImageAccessible : public MenuAccessible {
 public:
  explicit ImageAccessible(TImage* image) : MenuAccessible(image, QAccessible::Graphic) {}

 private:
  std::vector<Item> Items() const override {
    auto* image = static_cast<TImage*>(widget());
    return {FromAction(image->CopyImageAction()), FromAction(image->SaveImageAction())};
  }
};

// Qt's own label interface names a label by its text; this one does the same and adds the
// menu of a selectable caption.
class LabelAccessible : public MenuAccessible {
 public:
  explicit LabelAccessible(TLabel* label) : MenuAccessible(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<TLabel*>(widget())->text();
    return MenuAccessible::text(t);
  }
  QStringList actionNames() const override {
    return Selectable() ? MenuAccessible::actionNames() : QStringList();
  }

 private:
  bool Selectable() const {
    return static_cast<TLabel*>(widget())->textInteractionFlags() != Qt::NoTextInteraction;
  }
  std::vector<Item> Items() const override {
    auto* label = static_cast<TLabel*>(widget());
    if (!Selectable()) return {};
    QPointer<TLabel> l(label);
    std::vector<Item> items{
        {QString::fromUtf8(kCopyCaptionText), {}, [l] { l->CopyText(); }},
        {QString::fromUtf8(kSelectAllCaptionText), {}, [l] { l->SelectAll(); }}};
    for (QAction* action : label->AddedActions()) items.push_back(FromAction(action));
    return items;
  }
};

QAccessibleInterface* AccessibleRoleOf(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (auto* image = dynamic_cast<TImage*>(widget)) return new ImageAccessible(image);
  if (auto* label = dynamic_cast<TLabel*>(widget)) return new LabelAccessible(label);
  if (dynamic_cast<TPanel*>(widget)) return new QAccessibleWidget(widget, QAccessible::Pane);
  // Only a widget of no subclass with a meta-object of its own, such as the main window;
  // Qt's factory has the others.
  if (widget->isWindow() && widget->metaObject() == &QWidget::staticMetaObject)
    return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleRoleOf);
    return true;
  }();
  (void)installed;
}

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
  // Keyboard selection would need the focus, and a caption that takes the focus would end
  // the data area's edit (its exit) with a mere click; Qt gives a selectable label click
  // focus, taken back here.
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TLabel::AddMenuAction(QAction* action) {
  addedActions_.append(action);
}

QMenu* TLabel::CreateMenu() {
  auto* menu = new QMenu(this);
  QAction* copy = menu->addAction(QString::fromUtf8(kCopyCaptionText));
  connect(copy, &QAction::triggered, this, [this] { CopyText(); });
  QAction* all = menu->addAction(QString::fromUtf8(kSelectAllCaptionText));
  connect(all, &QAction::triggered, this, [this] { SelectAll(); });
  if (!addedActions_.isEmpty()) {
    menu->addSeparator();
    menu->addActions(addedActions_);
  }
  return menu;
}

void TLabel::SelectAll() {
  setSelection(0, static_cast<int>(text().size()));
}

void TLabel::CopyText() {
  QGuiApplication::clipboard()->setText(hasSelectedText() ? selectedText() : text());
}

void TLabel::contextMenuEvent(QContextMenuEvent* event) {
  if (textInteractionFlags() == Qt::NoTextInteraction) {
    QLabel::contextMenuEvent(event);
    return;
  }
  std::unique_ptr<QMenu> menu(CreateMenu());
  menu->exec(event->globalPos());
}

void OpenContextMenuByKeyboard(QWidget* control) {
  if (!control || control->contextMenuPolicy() == Qt::NoContextMenu) return;
  QPoint at = control->rect().center();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    const QRect cursor = edit->cursorRect();
    if (edit->viewport()->rect().intersects(cursor))
      at = edit->viewport()->mapTo(edit, cursor.center());
  }
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at));
  QApplication::sendEvent(control, &event);
}

TStaticText::TStaticText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFocusPolicy(Qt::NoFocus);
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  InstallAccessibleRoles();
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
}

TMemo::TMemo(QWidget* parent, UserMessages messages, ImportChoices& importChoices,
             std::function<void(Qt::FocusReason)> onExit)
    : QPlainTextEdit(parent),
      onExit_(std::move(onExit)),
      lines_(this),
      messages_(std::move(messages)),
      importChoices_(importChoices) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  // A narrow margin like the classic edit control's: the read-me's lines were broken by
  // hand to fit the area's width.
  document()->setDocumentMargin(2);
  // The document announces a change before its layout runs.
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int removed, int added) { FollowChange(from, removed, added); });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    SteadyCursorOnLongLines();
    TrackLineStart();
  });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] { TrackLineStart(); });
  // Qt adds an undo step before it announces the change: what it announces without one
  // is an undo or a redo (or a keystroke merged into the step before).
  connect(document(), &QTextDocument::undoCommandAdded, this, [this] { freshEdit_ = true; });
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

namespace {

// The longest line of `text`.
int LongestLine(QStringView text) {
  qsizetype longest = 0, start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsLineBreak(text[i].unicode())) continue;
    longest = std::max(longest, i - start);
    if (i + 1 < text.size() && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  return static_cast<int>(std::min<qsizetype>(longest, INT_MAX));
}

}  // namespace

void TMemo::WrapForLongestLine(int longest) {
  const QTextOption::WrapMode mode = longest > kWrapAnywhereMax
                                         ? QTextOption::WordWrap
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void TMemo::setPlainText(const QString& text) {
  const int longest = LongestLine(text);
  const bool segmented = longest > kSegmentMax;
  // A text with segments has no block longer than kSegmentMax.
  WrapForLongestLine(segmented ? kSegmentMax : longest);
  holdWrapMode_ = true;  // Qt empties the area first: that change must not pick the mode
  QPlainTextEdit::setPlainText(segmented ? QString() : text);
  holdWrapMode_ = false;
  QTextDocument* doc = document();
  ForgetSegments(doc);
  if (!segmented) return;
  // As Qt sets a text: no undo step, the cursor at the start, the text unmodified.
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  InsertLines(cursor, text);
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
  setTextCursor(QTextCursor(doc));
}

TMemo::QuickRestore TMemo::TakeQuickRestore() const {
  QuickRestore before;
  before.ViewTop = ViewTop();
  const QTextDocument* doc = document();
  if (doc->isUndoAvailable() || doc->isRedoAvailable() || HasSegments(doc) ||
      doc->characterCount() > kQuickRestoreMost)
    return before;
  before.Usable = true;
  before.Text = QPlainTextEdit::toPlainText();
  before.Anchor = textCursor().anchor();
  before.Position = textCursor().position();
  before.Modified = doc->isModified();
  return before;
}

void TMemo::Restore(const QuickRestore& before) {
  setPlainText(before.Text);
  QTextCursor cursor = textCursor();
  cursor.setPosition(before.Anchor);
  cursor.setPosition(before.Position, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  document()->setModified(before.Modified);
  SetViewTop(before.ViewTop);
}

int TMemo::ViewTop() const {
  return verticalScrollBar()->value();
}

void TMemo::SetViewTop(int top) {
  verticalScrollBar()->setValue(top);
}

QString TMemo::toPlainText() const {
  QString text = QPlainTextEdit::toPlainText();
  DropSoftBreaks(document(), text, 0);
  return text;
}

void TMemo::FollowChange(int from, int removed, int added) {
  static_assert(kSegmentMax <= kWrapAnywhereMax && kWrapAnywhereMax <= kCachedLayoutMin);
  NoteLineStartChange(from, removed);
  const QTextDocument* doc = document();
  QTextBlock block = doc->findBlock(from);
  const QTextBlock first = block;
  // Only a change of more than kWrapAnywhereMax characters can make a long line elsewhere
  // than in the block where it starts; a paste of many short lines is walked once.
  const QTextBlock last = added > kWrapAnywhereMax ? doc->findBlock(from + added) : block;
  bool longLine = false;
  for (; block.isValid(); block = block.next()) {
    const int length = block.length();
    if (length >= kCachedLayoutMin) block.layout()->setCacheEnabled(length <= kCachedLayoutMax);
    longLine = longLine || length - 1 > kWrapAnywhereMax;
    if (block == last) break;
  }
  // The mode changes before the layout runs: a long line is never laid out breaking
  // anywhere. A change of mode lays out the whole text again; it happens only when the
  // first long line comes or the last one goes.
  if (holdWrapMode_) return;
  const bool anywhere = wordWrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (longLine) {
    if (anywhere) setWordWrapMode(QTextOption::WordWrap);
    return;
  }
  if (anywhere || removed == 0) return;
  // A line that was long lost characters only if it met the removed range, and what is
  // left of it is now the text before the change in the block where it starts and the text
  // after it in the block where the inserted text ends: if those two with every removed
  // character stay short, every long line is still there.
  const QTextBlock end = doc->findBlock(from + added);
  if (first.isValid() && end.isValid()) {
    const qint64 before = from - first.position();
    const qint64 after = end.position() + end.length() - 1 - (from + added);
    if (before + removed + after <= kWrapAnywhereMax) return;
  }
  if (!HasLineLongerThan(kWrapAnywhereMax))
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

bool TMemo::EditAcrossSegments(QKeyEvent* event) {
  QTextDocument* doc = document();
  if (isReadOnly() || !HasSegments(doc)) return false;
  QTextCursor cursor = textCursor();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(modifiers & Qt::ShiftModifier)) {
    // Qt's Enter gives the new block the format of the one it splits: in a continuation,
    // the rest of the line would stay a continuation.
    InsertLines(cursor, QStringLiteral("\n"));
  } else if (cursor.hasSelection()) {
    return false;
  } else if (event->key() == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) {
    // Back over the ends of segments (an emptied segment included) to the character before.
    int at = cursor.position();
    QTextBlock block = cursor.block();
    while (at == block.position() && IsContinuation(block) && block.previous().isValid()) {
      block = block.previous();
      at = block.position() + block.length() - 1;
    }
    if (at == cursor.position()) return false;
    QTextCursor edit(doc);
    edit.setPosition(at);
    edit.deletePreviousChar();
  } else if (event == QKeySequence::Delete) {
    int at = cursor.position();
    QTextBlock block = cursor.block();
    while (at == block.position() + block.length() - 1 && IsContinuation(block.next())) {
      block = block.next();
      at = block.position();
    }
    if (at == cursor.position()) return false;
    QTextCursor edit(doc);
    edit.setPosition(at);
    edit.deleteChar();
  } else {
    return false;
  }
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void TMemo::SplitAtCursor() {
  const QTextBlock block = textCursor().block();
  if (block.length() - 1 <= kSegmentMax) return;
  QTextCursor edit(document());
  edit.joinPreviousEditBlock();
  SplitLongBlocks(document(), block.position(), block.position() + block.length() - 1);
  edit.endEditBlock();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (EditAcrossSegments(event)) {
    event->accept();
    return;
  }
  const int revision = document()->revision();
  // Undo and redo only go back to states that had their segments and line starts; a step
  // joined to them would drop the redo history.
  const bool history = event == QKeySequence::Undo || event == QKeySequence::Redo;
  // The block the key made too long is cut right after it: the wrap mode waits for that.
  holdWrapMode_ = true;
  QPlainTextEdit::keyPressEvent(event);
  holdWrapMode_ = false;
  if (document()->revision() == revision) return;
  if (!history) {
    FixLineStart();
    SplitAtCursor();
  }
  WrapForLongestBlock();
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  const int revision = document()->revision();
  holdWrapMode_ = true;
  QPlainTextEdit::inputMethodEvent(event);
  holdWrapMode_ = false;
  if (document()->revision() == revision) return;
  FixLineStart();
  SplitAtCursor();
  WrapForLongestBlock();
}

void TMemo::dropEvent(QDropEvent* event) {
  // Qt moves the text only when the drag came from this area (its viewport starts it).
  const bool move = event->dropAction() == Qt::MoveAction &&
                    (event->source() == viewport() || event->source() == this);
  if (!move) {
    dropping_ = true;
    QPlainTextEdit::dropEvent(event);
    dropping_ = false;
    return;
  }
  const int revision = document()->revision();
  LineStartKeeper keeper(textCursor());
  QPlainTextEdit::dropEvent(event);
  if (document()->revision() == revision) return;
  QTextCursor edit(document());
  edit.joinPreviousEditBlock();
  keeper.Restore();
  edit.endEditBlock();
}

void TMemo::TrackLineStart() {
  edgeStart_ = -1;
  if (!HasSegments(document())) return;
  const int start = textCursor().selectionStart();
  const QTextBlock block = document()->findBlock(start);
  if (block.position() != start) return;
  edgeStart_ = start;
  edgeContinuation_ = IsContinuation(block);
}

void TMemo::NoteLineStartChange(int from, int removed) {
  const bool fresh = freshEdit_;
  freshEdit_ = false;
  if (fixing_ || !fresh || removed == 0 || from != edgeStart_) return;
  if (IsContinuation(document()->findBlock(from)) == edgeContinuation_) return;
  // Not now: the document is not to be changed while it announces a change.
  fixAt_ = QTextCursor(document());
  fixAt_.setPosition(from);
  fixContinuation_ = edgeContinuation_;
  QTimer::singleShot(0, this, [this] { FixLineStart(); });
}

void TMemo::FixLineStart() {
  if (fixAt_.isNull()) return;
  const QTextBlock block = fixAt_.block();
  fixAt_ = QTextCursor();
  // After an undo since, a step joined to the last one would drop the redo history.
  if (document()->availableRedoSteps() > 0 || IsContinuation(block) == fixContinuation_) return;
  QTextCursor edit(document());
  fixing_ = true;  // Qt announces the new format as a change of the block's text
  edit.joinPreviousEditBlock();
  SetContinuation(block, fixContinuation_);
  edit.endEditBlock();
  fixing_ = false;
}

void TMemo::WrapForLongestBlock() {
  // A key changes the text around the cursor only, but it may have taken away the last
  // long block elsewhere (undo): the whole text is looked at only while the mode is the
  // one for a long block.
  if (textCursor().block().length() - 1 > kWrapAnywhereMax) {
    WrapForLongestLine(textCursor().block().length() - 1);
  } else if (wordWrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere &&
             !HasLineLongerThan(kWrapAnywhereMax)) {
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  }
}

bool TMemo::HasLineLongerThan(int length) const {
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    if (b.length() - 1 > length) return true;
  return false;
}

bool TMemo::event(QEvent* event) {
  const bool handled = QPlainTextEdit::event(event);
  if (event->type() == QEvent::Paint) DrawFrameOnDevicePixels();
  SetPendingViewTop();
  return handled;
}

bool TMemo::viewportEvent(QEvent* event) {
  const bool handled = QPlainTextEdit::viewportEvent(event);
  SetPendingViewTop();
  return handled;
}

void TMemo::SetPendingViewTop() {
  if (pendingViewTop_ < 0 || inserting_) return;
  SetViewTop(pendingViewTop_);
  pendingViewTop_ = -1;
}

void TMemo::DrawFrameOnDevicePixels() {
  if (frameShape() == QFrame::NoFrame) return;
  QPainter painter(this);
  // Where the control lies on the device. At whole positions the style's frame is there
  // already; a fractional edge (a position or scale of a quarter or a half pixel) has it
  // painted over by the viewport or outside the device pixels Qt gives the control.
  const QTransform toDevice = painter.deviceTransform();
  const QRectF device = toDevice.mapRect(QRectF(rect()));
  const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (whole(device.left()) && whole(device.top()) && whole(device.right()) &&
      whole(device.bottom()) && whole(devicePixelRatioF()))
    return;
  // The style's colour of each side, as it draws the frame at scale 1.
  constexpr int kProbe = 16;
  QImage probe(kProbe, kProbe, QImage::Format_ARGB32_Premultiplied);
  probe.fill(Qt::transparent);
  {
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = probe.rect();
    QPainter probePainter(&probe);
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &probePainter, this);
  }
  // The outermost device pixels the control owns, as Qt rounds its edges.
  const int left = qRound(device.left()), top = qRound(device.top());
  const int right = qRound(device.right()) - 1, bottom = qRound(device.bottom()) - 1;
  const QTransform toLogical = toDevice.inverted();
  const auto fill = [&](int x, int y, int w, int h, QPoint sample) {
    const QColor colour = QColor::fromRgba(probe.pixel(sample));
    if (colour.alpha() == 0) return;
    painter.fillRect(toLogical.mapRect(QRectF(x, y, w, h)), colour);
  };
  constexpr int kMiddle = kProbe / 2;
  fill(left, top, 1, bottom - top + 1, {0, kMiddle});
  fill(right, top, 1, bottom - top + 1, {kProbe - 1, kMiddle});
  fill(left, top, right - left + 1, 1, {kMiddle, 0});
  fill(left, bottom, right - left + 1, 1, {kMiddle, kProbe - 1});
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
  if (onExit_) onExit_(reason);
}

namespace {

// Where a piece of `text` that starts at `from` and takes at least `want` characters ends:
// after the first line break (base/line_break.h) from there on ("\r\n" counting as one) when one
// comes within `want` more characters, else inside the long line there (between two characters,
// never in a surrogate pair, whose halves would go in separately), or at the end. A long line goes
// in as segments, so a piece that ends inside it costs no layout of the whole line.
qsizetype PieceEnd(const QString& text, qsizetype from, qsizetype want) {
  const qsizetype cut = from + 2 * want;
  for (qsizetype end = from + want; end < text.size(); ++end) {
    const QChar c = text[end];
    if (IsLineBreak(c.unicode()))
      return c == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n')
                 ? end + 2
                 : end + 1;
    if (end == cut) return text[end - 1].isHighSurrogate() && c.isLowSurrogate() ? end + 1 : end;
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
  RunEventHandler(messages_.Report, [&] {
    // Busy from the first moment: another program's clipboard text or a file is fetched
    // before anything is inserted.
    const BusyCursor busy;
    LoadSettings settings;
    settings.Separators = separators_;
    settings.Choose = [this](const std::string& name, std::string_view head, bool complete,
                             DataFileOptions& options) {
      return ChooseImportOptions(window(), importChoices_, name, head, complete, options);
    };
    // The notice and the report come once the drop is over: a modal dialog inside the drop
    // would keep the dragging program waiting for its answer.
    const auto tell = [this](const FileLoad& load) {
      if (!load.Notice.empty())
        QTimer::singleShot(0, this, [this, notice = load.Notice] { messages_.Notice(notice); });
      if (load.Result == FileLoad::Outcome::Refused)
        QTimer::singleShot(0, this,
                           [this, error = load.Error] { messages_.Report(ReportText(error)); });
    };
    const QStringList files = LocalFiles(source);
    if (files.isEmpty()) {
      if (!source->hasText()) return;
      const QString text = source->text();
      // Cells pasted from a spreadsheet are read as a file's lines are; a drop is no paste.
      if (!dropping_ && IsSpreadsheetText(text))
        tell(LoadTextIntoMemo(this, text, kPastedTextName, settings));
      else
        InsertPlainText(text);
      return;
    }
    // The files' points at the cursor, as data files (ui/file_load.h).
    std::vector<std::string> paths;
    bool ask = false;
    for (const QString& file : files) {
      paths.push_back(QFile::encodeName(file).toStdString());
      std::string head;
      bool complete = true;
      ask = ask || (dropping_ && ReadLoadHead(paths.back(), head, complete) &&
                    NeedsImportDialog(head, complete));
    }
    if (!ask) {
      tell(LoadFilesIntoMemo(this, paths, LoadPlace::AtCursor, settings));
      return;
    }
    // The import dialog, too, waits for the drop to end; the drop point moves with any edit.
    QTimer::singleShot(0, this, [this, paths, settings, tell, at = textCursor()] {
      RunEventHandler(messages_.Report, [&] {
        const BusyCursor busy;
        setTextCursor(at);
        tell(LoadFilesIntoMemo(this, paths, LoadPlace::AtCursor, settings));
      });
    });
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
  // A long line goes in as segments: no block grows past kWrapAnywhereMax, and the wrap
  // mode stays.
  QTextCursor cursor = textCursor();
  const int anchor = cursor.anchor(), position = cursor.position();
  bool started = false;
  const QuickRestore quick = TakeQuickRestore();
  // The undo gives the replaced text back but not its selection.
  const auto undoStarted = [&] {
    if (!started) return;
    // The key, click or drop that led here brings the cursor into view once this returns:
    // the view is set back after that as well (event, viewportEvent).
    pendingViewTop_ = quick.ViewTop;
    if (quick.Usable) {
      Restore(quick);
      return;
    }
    undo();
    document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    QTextCursor before = textCursor();
    before.setPosition(anchor);
    before.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(before);
    SetViewTop(quick.ViewTop);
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
      InsertLines(cursor, at == 0 && end == text.size() ? text : text.mid(at, end - at));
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
  DropSoftBreaks(document(), text, start);  // a segment's end is no line break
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

TImage::TImage(QWidget* parent, QSize bitmap, qreal devicePixelRatio, UserMessages messages)
    : QWidget(parent), bitmap_(bitmap), ratio_(devicePixelRatio), messages_(std::move(messages)) {
  InstallAccessibleRoles();
  // Added to the control, the shortcuts work wherever the focus is in its window.
  const auto Action = [this](const char* text, QKeySequence key, std::function<void()> run) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, std::move(run));
    addAction(action);
    return action;
  };
  copyImage_ = Action(kCopyImageText, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                      [this] { CopyImage(); });
  saveImage_ =
      Action(kSaveImageText, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveImageAs(); });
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
    copyImage_->setEnabled(true);
    saveImage_->setEnabled(true);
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

QMenu* TImage::CreateMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(copyImage_);
  menu->addAction(saveImage_);
  return menu;
}

void TImage::SaveImageAs() {
  if (picture_.isNull()) return;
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
    messages_.Report(ReportText(("Cannot write " + path + ": " + reason).toStdString()));
}

void TImage::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(CreateMenu());
  menu->exec(event->globalPos());
}

void TImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), picture_);
}

}  // namespace fit
