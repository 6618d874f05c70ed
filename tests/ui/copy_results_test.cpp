// Taking the results out of the window: the captions selected and copied with the mouse
// and the keyboard, the plot copied or saved from its context menu.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

#include "ui/controls.h"
#include "ui_support.h"

namespace fit {
namespace {

using testing::Recorder;
using testing::ShownForm;

// Calls `step` every few milliseconds while a nested event loop (a menu, a dialog) runs,
// until it returns true.
class Poller : public QObject {
 public:
  explicit Poller(std::function<bool()> step) : step_(std::move(step)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

// Opens the plot's context menu with a right click and clicks the item `text` (an empty
// text: Esc closes the menu). Returns whether each item was enabled, copy first.
std::pair<bool, bool> ChooseFromPlotMenu(TForm1& form, const QString& text) {
  std::pair<bool, bool> enabled{false, false};
  bool seen = false;
  Poller poller([&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return false;
    seen = true;
    const QList<QAction*> actions = menu->actions();
    EXPECT_EQ(actions.size(), 2);
    if (actions.size() != 2) return true;
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8(kCopyImageText));
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("Save image as\u2026"));
    enabled = {actions[0]->isEnabled(), actions[1]->isEnabled()};
    for (QAction* a : actions)
      if (a->text() == text && a->isEnabled()) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return true;
      }
    QTest::keyClick(menu, Qt::Key_Escape);
    return true;
  });
  // Through the window, as the platform delivers a right click: Qt turns it into the
  // context menu request.
  QTest::mouseClick(form.windowHandle(), Qt::RightButton, {},
                    form.Image1->mapTo(&form, QPoint(100, 100)));
  QTest::qWait(50);
  EXPECT_TRUE(seen) << "the context menu opened";
  return enabled;
}

TEST(CopyResults, CaptionsSelectedWithTheMouseAndCopied) {
  auto form = ShownForm();
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  TLabel* label = form->RLbl;
  ASSERT_EQ(label->text(), "Correlation Coefficient (R)= 0.9946");
  // A drag from the left edge past the end of the text selects all of it.
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, label->height() / 2));
  QMouseEvent move(QEvent::MouseMove, QPointF(label->width() + 20, label->height() / 2),
                   label->mapToGlobal(QPointF(label->width() + 20, label->height() / 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &move);
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() / 2));
  EXPECT_EQ(label->selectedText(), label->text());
  EXPECT_EQ(QApplication::focusWidget(), label) << "a click gives the caption the focus";
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Correlation Coefficient (R)= 0.9946");
}

TEST(CopyResults, CaptionsSelectedWithTheKeyboardAndCopied) {
  auto form = ShownForm();
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  for (TLabel* label : {form->EquationLbl, form->RLbl, form->R2Lbl}) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(QApplication::focusWidget(), label);
    QTest::keyClick(label, Qt::Key_Home);
    QTest::keyClick(label, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(label->selectedText(), label->text());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), label->text());
  }
  EXPECT_EQ(form->EquationLbl->text(), "Best fit line Y=   2.2X -    0.3");
}

// Selectable captions take the focus only by a click: Tab still runs read-me, data area,
// button; the captions keep the sizes of plain ones.
TEST(CopyResults, CaptionsStayOutOfTheTabOrder) {
  auto form = ShownForm();
  for (TLabel* label : {form->EquationLbl, form->RLbl, form->R2Lbl})
    EXPECT_EQ(label->focusPolicy(), Qt::ClickFocus);
  form->CalcBtn->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->CalcBtn, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->Memo5);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  for (TLabel* label : {form->EquationLbl, form->RLbl, form->R2Lbl}) {
    TLabel plain(form->Panel1);  // the same caption, not selectable
    plain.setFont(label->font());
    plain.SetCaption(label->text());
    EXPECT_EQ(label->size(), plain.size()) << label->text().toStdString();
  }
}

// Clicking a caption while the data area holds the focus moves the focus to another
// control, so the data area is read as on any other exit.
TEST(CopyResults, ClickOnACaptionLeavesTheDataArea) {
  Recorder recorder;
  auto form = ShownForm();
  form->Memo1->setPlainText("3 4\n5 6.25");
  form->Memo1->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(form->R2Lbl, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(testing::MemoText(*form), "   3.0,   4.0\n5 6.25");
  EXPECT_EQ(form->Points, (TRealPointArray{{3, 4}, {5, 6.25L}}));
}

TEST(CopyResults, PlotMenuCopiesTheImage) {
  auto form = ShownForm();
  EXPECT_EQ(ChooseFromPlotMenu(*form, QString::fromUtf8(kCopyImageText)),
            std::make_pair(false, false))
      << "nothing to copy before the first calculation";
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(ChooseFromPlotMenu(*form, QString::fromUtf8(kCopyImageText)),
            std::make_pair(true, true));
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            form->Image1->Picture().convertToFormat(QImage::Format_RGB32));
}

TEST(CopyResults, PlotMenuSavesThePngThroughTheFileDialog) {
  Recorder recorder;
  auto form = ShownForm();
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  const QString dir = QDir::tempPath() + "/linefit_save_test";
  QDir().mkpath(dir);
  const QString path = dir + "/plot.png";
  QFile::remove(path);
  for (const QString& target : {path, dir + "/no/such/dir/plot.png"}) {
    Poller dialogs([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return false;
      EXPECT_EQ(dialog->objectName(), QString::fromLatin1(kSaveImageDialogName));
      // The name typed into the dialog's own field, then Enter.
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      EXPECT_NE(edit, nullptr);
      if (!edit) {
        dialog->reject();
        return true;
      }
      edit->setText(target);
      QTest::keyClick(edit, Qt::Key_Return);
      return true;
    });
    ChooseFromPlotMenu(*form, QString::fromUtf8("Save image as\u2026"));
  }
  const QImage saved(path, "PNG");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), form->Image1->Picture().size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            form->Image1->Picture().convertToFormat(QImage::Format_RGB32));
  ASSERT_EQ(recorder.Log.size(), 1u) << "the write that failed is reported";
  EXPECT_TRUE(recorder.Log[0].starts_with("R:Cannot write " + dir.toStdString() +
                                          "/no/such/dir/plot.png: "))
      << recorder.Log[0];
  QDir(dir).removeRecursively();
}

// The picture is written whole or not at all: a device that is full reports it, and a
// full file system leaves no file (the menu path reports the reason, as above).
TEST(CopyResults, SavingToAFullDiskFailsAndLeavesNoFile) {
  auto form = ShownForm();
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  QString reason;
  EXPECT_FALSE(form->Image1->SaveImage("/dev/full", reason));
  EXPECT_EQ(reason.toStdString(), std::strerror(ENOSPC));
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const QString dir = QDir::tempPath() + "/linefit_full_test";
  QDir().mkpath(dir);
  if (mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", 0, "size=4k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  {  // the one page the file system has is taken
    QFile filler(dir + "/filler");
    EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
    EXPECT_EQ(filler.write(QByteArray(4096, 'f')), 4096);
  }
  reason.clear();
  const bool saved = form->Image1->SaveImage(dir + "/plot.png", reason);
  const QStringList left =
      QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  umount(dir.toLocal8Bit().constData());
  QDir(dir).removeRecursively();
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason.toStdString(), std::strerror(ENOSPC));
  EXPECT_EQ(left, QStringList{"filler"});
}

}  // namespace
}  // namespace fit
