// The few controls the window is built from, each a thin Qt widget with the behaviour the
// window relies on and nothing more.
//
//   TLabel      a caption that sizes itself to its text (SetCaption resizes); a selectable
//               one lets the mouse select its text and has a context menu: "Copy" (the
//               selection, or the whole caption when nothing is selected), "Select all",
//               then the actions AddMenuAction gave it. It never takes the keyboard focus,
//               so a click on it leaves the focus (and the data area) where it was; its
//               menu's items are reached by keyboard through their window-wide shortcuts,
//               and by assistive technologies as its accessible actions (see below)
//   TStaticText one line of centred text
//   TPanel      a flat container with a raised bevel one pixel wide
//   TMemo       an editable text area: wraps at blanks within its width, and a word wider
//               than the area at the area's edge; no scroll bars, Enter starts a line, Tab
//               moves the focus on. A typed line longer than kSegmentMax characters is held
//               as segments (ui/memo_lines.h), each shown from the start of a display line;
//               its text, copied, read or saved, has no break there. Should a block longer
//               than kWrapAnywhereMax characters come about all the same, words wider than
//               the area run past its edge instead while it is there (see below). Its exit runs
//               when the focus moves from it to another control of the window (not when the window
//               loses activation or its context menu opens, nor when the focus goes to no control
//               as the window closes). A paste (Ctrl+V, the context menu, middle-click) or a drop
//               inserts plain text at the cursor (the drop point) as one undo step; local files,
//               pasted or dropped, are read as data files and insert their points' lines
//               (ui/file_load.h), on lines of their own, as one undo step; so does pasted text in
//               which every line that is not blank holds a TAB (spreadsheet cells:
//               IsSpreadsheetText). A file (or pasted cells) of more than two columns opens the
//               import dialog first (ui/import_dialog.h), after the drop has ended. One that cannot
//               be read inserts nothing (of any file of the drop) and gives the error report; a
//               long text shows its progress and can be cancelled (InsertPlainText). In a line of
//               over 2^21 characters the cursor does not blink
//   TButton     a push button that is neither default nor cancel; Space and Enter on it
//               click it, one click per key press; DropPressInProgress() makes the mouse
//               press being delivered produce no click
//   TImage      shows a picture of its fixed size in device pixels, created white on first
//               use of its canvas and kept between drawings, 1:1 on the screen (nothing is
//               resampled); its size never follows the window. Its context menu offers
//               "Copy image" (to the clipboard, Ctrl+Shift+I) and "Save image as…" (a file
//               dialog, then PNG; Ctrl+S), both at the picture's own resolution and
//               disabled while there is no picture. The two keys work from any control of
//               the window and are shown in the menu. Assistive technologies see it as an
//               image (its accessible description says what it shows)
//
// Roles for assistive technologies (InstallAccessibleRoles): a TImage is an image, a TPanel
// a panel and a top-level plain widget a window; Qt's default for all three is a filler.
// A TLabel is a label named by its caption (or its accessible name). The items of the
// context menus of a TImage and of a TLabel are also their accessible actions, named as in
// the menu, with "ShowMenu" (QAccessibleActionInterface::showMenuAction, Shift+F10) first:
//   the plot:          ShowMenu, "Copy image" (Ctrl+Shift+I), "Save image as…" (Ctrl+S)
//   a result caption:  ShowMenu, "Copy", "Select all", "Copy results" (Ctrl+Shift+C)
//   the column heading: ShowMenu, "Copy", "Select all"
// An action runs from the event loop right after the request, so that an assistive
// technology's call returns before a dialog it opens; a disabled item does nothing.
#pragma once

#include <QImage>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "text/separators.h"
#include "ui/dialogs.h"
#include "ui/import_dialog.h"
#include "ui/memo_lines.h"

class QAction;
class QMenu;

namespace fit {

// Opens the context menu of `control` as the Menu key or Shift+F10 do: a keyboard context
// menu event, placed at a text area's cursor or else at the control's centre.
void OpenContextMenuByKeyboard(QWidget* control);

inline constexpr const char* kCopyCaptionText = "Copy";
inline constexpr const char* kSelectAllCaptionText = "Select all";

// Once per process, before the first control is made; later calls do nothing.
void InstallAccessibleRoles();

class TLabel : public QLabel {
 public:
  explicit TLabel(QWidget* parent);
  void SetCaption(const QString& caption);
  void SetSelectable();

  // Appends `action` to the context menu, below a separator, in the order added; the label
  // does not own it. For example the window's "Copy results" on each result caption.
  void AddMenuAction(QAction* action);
  // The context menu as it opens now: Copy, Select all, the added actions. The caller
  // owns it; the built-in actions act on this label when triggered.
  QMenu* CreateMenu();
  // The selected text, or the whole caption when none is selected, to the clipboard.
  void CopyText();
  void SelectAll();
  const QList<QAction*>& AddedActions() const { return addedActions_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QList<QAction*> addedActions_;
};

inline constexpr const char* kCopyResultsText = "Copy results";
// The name a paste of spreadsheet cells goes by in its notice and its import dialog.
inline constexpr const char* kPastedTextName = "the pasted text";

class TStaticText : public QLabel {
 public:
  explicit TStaticText(QWidget* parent);
};

class TPanel : public QFrame {
 public:
  explicit TPanel(QWidget* parent);
};

class TMemo : public QPlainTextEdit {
 public:
  // `messages` tells of what a paste or a drop of files could not take in; `importChoices`
  // is the window's memory of the import dialog's choices (ui/import_dialog.h), which must
  // outlive the area's handlers. `onExit` runs, with the reason of the focus change, when
  // the focus moves from the area to another control of the window (see above); none for
  // an area whose exit means nothing.
  TMemo(QWidget* parent, UserMessages messages, ImportChoices& importChoices,
        std::function<void(Qt::FocusReason)> onExit = {});
  ~TMemo() override;
  MemoLines& Lines() { return lines_; }

  // The longest line (in characters) with which a word wider than the area is still broken
  // at the area's edge. Qt breaks such a word only after looking for a blank in the rest of
  // the line, once for every display line, so a blank-free line of n characters takes
  // time in n squared. While any line is longer, the area wraps at blanks only and such a
  // word runs past the edge, as a single display line costs.
  static constexpr int kWrapAnywhereMax = 1 << 12;

  // The separators that the points of a dropped or pasted data file are written with
  // (ui/file_load.h): the window's, so that its exit reads them back. "." and "," until set.
  void UseSeparators(const SeparatorPair& separators) { separators_ = separators; }

  // Replaces the selection by `text` (line breaks "\n", "\r\n", "\r" each start a line)
  // in one undo step, without Qt's rich-text fragment: the paths of a paste and a drop, and
  // of any other long insertion. The busy cursor shows from the call on. A long text goes
  // in by pieces of a few tens of milliseconds, each ending at a line break (or inside a
  // line too long for one piece), its long lines as segments, the window repainted between
  // them (no user input reaches it meanwhile); once the insertion has
  // run kProgressDelayMs, a window-modal progress dialog (LongWork: `label`, by default
  // kInsertProgressText, and a Cancel button) shows how far it is. Cancel, or the window
  // closing, undoes what was inserted: the area, its selection, its undo history and its
  // view are as before the call, and the result is false. A call made while an insertion runs
  // (from an event between two pieces) inserts nothing and returns false.
  //   InsertPlainText("1 2\r\n3 4")  -> true, two lines at the cursor, one undo step
  //   InsertPlainText(8 MB of lines) -> the dialog after 0.5 s; Cancel: false, area unchanged
  bool InsertPlainText(const QString& text, const QString& label = QString());
  // QPlainTextEdit's, with the wrap mode chosen for `text` before Qt lays it out; a line
  // longer than kSegmentMax goes in as segments (ui/memo_lines.h).
  void setPlainText(const QString& text);
  // The typed text, each line break "\n": QPlainTextEdit's with no break where a segment
  // ends. (It hides the base class's, which would show one there.)
  QString toPlainText() const;

  // The area before a long insertion, when setting it back is all that Cancel needs: no
  // undo or redo history (which only Qt's undo would keep), no segments (positions are
  // offsets in the text) and at most kQuickRestoreMost characters: Qt's undo of a long
  // insertion removes its blocks one by one, where setting the text back is one edit.
  // Usable is false when the area is not such.
  //   TakeQuickRestore() on "1 2" with the cursor at 3, then a long paste, then
  //   Restore(r)  -> "1 2", the cursor at 3, no undo step, modified as before
  static constexpr int kQuickRestoreMost = 1 << 20;
  // ViewTop is taken whether the rest is usable or not: after a Cancel, by either way
  // back, the view is set where it was (SetViewTop), not where the cursor lies.
  struct QuickRestore {
    bool Usable = false;
    QString Text;
    int Anchor = 0, Position = 0;
    bool Modified = false;
    int ViewTop = 0;
  };
  QuickRestore TakeQuickRestore() const;
  void Restore(const QuickRestore& before);
  // The first display line the area shows (its scroll position), and setting it.
  int ViewTop() const;
  void SetViewTop(int top);

 protected:
  // After Qt's own painting, the frame once more on the outermost device pixels of each
  // side where an edge falls between device pixels (QT_SCALE_FACTOR=1.25 or 1.5), where
  // Qt's lands under the viewport or off the control. After the event that led to a
  // cancelled insertion (which Qt ends by bringing the cursor into view), the view is set
  // back where it was before the insertion.
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The selection's text, each line break as "\n", as text/plain and nothing else: Qt's
  // own copy also offers HTML, Markdown and ODF renderings, whose writers take minutes
  // for a long selection once another program asks for them.
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  // Editing where a segment ends is editing as if the line went on: Backspace at the start
  // of a continuation deletes the character before it, Delete at the end of a segment the
  // character after it, Enter makes a real line break. A key whose edit leaves the
  // cursor's block longer than kSegmentMax cuts it into segments in the same undo step.
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // A drag that moves text within the area removes it from where it was: that line start
  // is kept as for any removal (TrackLineStart below), wherever the text is dropped.
  void dropEvent(QDropEvent* event) override;

 private:
  // Qt lays out each line in one QTextLayout and, by default, frees its shaped glyphs after
  // the layout, so every repaint (each blink of the cursor) shapes the whole line again: a
  // line of a megabyte keeps a core busy. Lines of kCachedLayoutMin..kCachedLayoutMax
  // characters keep their glyphs (about 20 bytes a character), so that a repaint only
  // draws. Longer lines are left as Qt has them: their glyphs would take gigabytes.
  static constexpr int kCachedLayoutMin = 1 << 14;
  static constexpr int kCachedLayoutMax = 1 << 21;
  // Called for every change before its layout: keeps the glyphs of long lines, and picks
  // the wrap mode by the length of the longest line.
  void FollowChange(int from, int removed, int added);
  bool HasLineLongerThan(int length) const;
  // The edits of keyPressEvent's first sentence; false when the key is not one of them.
  bool EditAcrossSegments(QKeyEvent* event);
  // After an edit at the cursor: its block cut into segments if it has grown too long.
  void SplitAtCursor();
  // After a key: the mode for the longest block, as FollowChange would have chosen it.
  void WrapForLongestBlock();
  // Qt's own removals (keys, Cut and Delete of the context menu, a drag moving text) that
  // start at a block's start give the joined block the format of the last block removed
  // into (ui/memo_lines.h, LineStartKeeper): the selection's start is followed, and a
  // removal from there gets the state it had back, in the removal's undo step.
  void TrackLineStart();
  void NoteLineStartChange(int from, int removed);
  void FixLineStart();  // the fix noted, if any; also from the event loop right after
  int edgeStart_ = -1;  // the selection's start when it is a block's start, else -1
  bool edgeContinuation_ = false;
  bool freshEdit_ = false;  // an undo step was added since the last change
  QTextCursor fixAt_;       // null when no fix is due
  bool fixContinuation_ = false;
  bool fixing_ = false;  // while the fix itself changes the document
  // Qt lays out some text before it announces the change (setPlainText moves a cursor over
  // the new text inside its edit), so the two ways whole texts come in set the mode first.
  void WrapForLongestLine(int longest);
  bool holdWrapMode_ = false;
  // Lines over kCachedLayoutMax are shaped again at each repaint, so the cursor does not
  // blink while it is in one: each blink would shape the whole line. Qt reads the blink
  // time from the application's style hints; this sets it to 0 while the focused cursor is
  // in such a line and gives the previous value back when it leaves it or the focus goes.
  void SteadyCursorOnLongLines();
  void SetSteadyCursor(bool steady);

  void DrawFrameOnDevicePixels();
  // After a cancelled insertion: the view it had, set once the event that inserted is over.
  void SetPendingViewTop();
  int pendingViewTop_ = -1;

  std::function<void(Qt::FocusReason)> onExit_;
  MemoLines lines_;
  UserMessages messages_;
  ImportChoices& importChoices_;
  bool inserting_ = false;
  bool dropping_ = false;    // inside a drop from another program
  int savedFlashTime_ = -1;  // the application's blink time while it is held at 0
  SeparatorPair separators_;
};

class TButton : public QPushButton {
 public:
  explicit TButton(QWidget* parent);

  // A modal dialog opened while a press on this button was being delivered (before Qt
  // hands the press to the button itself) takes that press away: it produces no click.
  // Only the press in delivery is dropped; the flag clears at the next event-loop turn.
  void DropPressInProgress();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool dropPress_ = false;
};

inline constexpr const char* kCopyImageText = "Copy image";
inline constexpr const char* kSaveImageText = "Save image as\u2026";
inline constexpr const char* kSaveImageDialogName = "SaveImageDialog";

class TImage : public QWidget {
 public:
  // A picture of `bitmap` device pixels for a screen of `devicePixelRatio` device pixels
  // per logical pixel. The control's logical size is the bitmap's over the ratio, rounded
  // up, so that the whole bitmap shows wherever Qt rounds the control's edges; at a
  // fractional ratio up to one device pixel of the parent shows right of and below it:
  //   TImage(parent, {659, 271}, 1)   -> a 659 x 271 control
  //   TImage(parent, {989, 407}, 1.5) -> a 660 x 272 control (990 x 408 device pixels)
  //   TImage(parent, {1318, 542}, 2)  -> a 659 x 271 control
  // `messages` reports a failed save.
  TImage(QWidget* parent, QSize bitmap, qreal devicePixelRatio, UserMessages messages);

  // The picture's size in device pixels, the size the plot is drawn for.
  int Width() const { return bitmap_.width(); }
  int Height() const { return bitmap_.height(); }
  TCanvas& Canvas();  // creates the picture on first use; schedules a repaint
  const QImage& Picture() const { return picture_; }  // null until first use

  // The context menu's two actions. SaveImage writes PNG and returns false with the
  // reason when the file cannot be written; SaveImageAs asks for the path first
  // (kSaveImageDialogName) and reports a failed write ("Cannot write PATH: reason").
  void CopyImage() const;
  bool SaveImage(const QString& path, QString& reason) const;
  void SaveImageAs();
  // The same two as the menu's items, with their window-wide shortcuts (Ctrl+Shift+I,
  // Ctrl+S); enabled once there is a picture. The control owns them.
  QAction* CopyImageAction() const { return copyImage_; }
  QAction* SaveImageAction() const { return saveImage_; }
  // The context menu as it opens now; the caller owns it.
  QMenu* CreateMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QSize bitmap_;
  qreal ratio_;
  QImage picture_;
  std::unique_ptr<TCanvas> canvas_;
  QAction* copyImage_;
  QAction* saveImage_;
  UserMessages messages_;
};

}  // namespace fit
