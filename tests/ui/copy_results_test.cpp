// Taking the results out of the window: the captions selected and copied with the mouse
// and the keyboard, the plot copied or saved from its context menu.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

#include "support/built_in_points.h"
#include "support/window_support.h"
#include "ui/controls.h"

namespace fit {
namespace {

using testing::BuiltInResultsTable;
using testing::ChooseFromMenuAt;
using testing::Poller;
using testing::Recorder;
using testing::ShownForm;

// Opens the plot's context menu with a right click and clicks the item `text` (an empty
// text: Esc closes the menu). Returns whether each item was enabled, copy first.
std::pair<bool, bool> ChooseFromPlotMenu(TForm1& form, const QString& text) {
  std::pair<bool, bool> enabled{false, false};
  const QStringList items =
      ChooseFromMenuAt(form, Image1(form)->mapTo(&form, QPoint(100, 100)), text, [&](QMenu& menu) {
        const QList<QAction*> actions = menu.actions();
        if (actions.size() == 2) enabled = {actions[0]->isEnabled(), actions[1]->isEnabled()};
      });
  EXPECT_EQ(items, (QStringList{QString::fromUtf8(kCopyImageText),
                                QString::fromUtf8("Save image as\u2026")}));
  return enabled;
}

// Opens a caption's context menu with a right click and clicks the item `text`. Returns
// the items' texts ("-" for a separator).
QStringList ChooseFromCaptionMenu(TForm1& form, TLabel* label, const QString& text) {
  return ChooseFromMenuAt(form, label->mapTo(&form, QPoint(3, label->height() / 2)), text);
}

// The window adds "Copy results" to each caption's menu, below a separator.
const QStringList kCaptionMenu = {QString::fromUtf8(kCopyCaptionText),
                                  QString::fromUtf8(kSelectAllCaptionText), QStringLiteral("-"),
                                  QString::fromUtf8(kCopyResultsText)};

TEST(CopyResults, CaptionsSelectedWithTheMouseAndCopied) {
  auto form = ShownForm();
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  TLabel* label = RLbl(*form);
  ASSERT_EQ(label->text(), "Correlation Coefficient (R)= 0.9946");
  // A drag from the left edge to the middle selects the first part of the text.
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, label->height() / 2));
  QMouseEvent move(QEvent::MouseMove, QPointF(label->width() / 2, label->height() / 2),
                   label->mapToGlobal(QPointF(label->width() / 2, label->height() / 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &move);
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() / 2, label->height() / 2));
  const QString selected = label->selectedText();
  ASSERT_FALSE(selected.isEmpty());
  EXPECT_TRUE(label->text().startsWith(selected)) << selected.toStdString();
  EXPECT_LT(selected.size(), label->text().size());
  EXPECT_EQ(QApplication::focusWidget(), CalcBtn(*form)) << "the caption took the focus";
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(ChooseFromCaptionMenu(*form, label, QString::fromUtf8(kCopyCaptionText)), kCaptionMenu);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
}

// Through the context menu of each caption: Copy with nothing selected gives the whole
// caption; Select all then Copy gives it as well.
TEST(CopyResults, CaptionMenuCopiesTheCaption) {
  auto form = ShownForm();
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  for (TLabel* label : {EquationLbl(*form), RLbl(*form), R2Lbl(*form)}) {
    SCOPED_TRACE(label->text().toStdString());
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(ChooseFromCaptionMenu(*form, label, QString::fromUtf8(kCopyCaptionText)),
              kCaptionMenu);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), label->text());
    ChooseFromCaptionMenu(*form, label, QString::fromUtf8(kSelectAllCaptionText));
    EXPECT_EQ(label->selectedText(), label->text());
    QGuiApplication::clipboard()->clear();
    ChooseFromCaptionMenu(*form, label, QString::fromUtf8(kCopyCaptionText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), label->text());
  }
  EXPECT_EQ(EquationLbl(*form)->text(), "Best fit line Y=   2.2X -    0.3");
}

// Actions the window adds come after the caption's own, below a separator, and act.
TEST(CopyResults, CaptionMenuTakesAddedActions) {
  auto form = ShownForm();
  QAction extra(QStringLiteral("Extra"));
  int triggered = 0;
  QObject::connect(&extra, &QAction::triggered, [&] { ++triggered; });
  RLbl(*form)->AddMenuAction(&extra);
  const QStringList withExtra = kCaptionMenu + QStringList{"Extra"};
  EXPECT_EQ(ChooseFromCaptionMenu(*form, RLbl(*form), QStringLiteral("Extra")), withExtra);
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(ChooseFromCaptionMenu(*form, R2Lbl(*form), QString()), kCaptionMenu);
}

// Selectable captions never take the focus: Tab still runs read-me, data area, button;
// the captions keep the sizes of plain ones.
TEST(CopyResults, CaptionsStayOutOfTheTabOrder) {
  auto form = ShownForm();
  for (TLabel* label : {EquationLbl(*form), RLbl(*form), R2Lbl(*form)})
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  CalcBtn(*form)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(CalcBtn(*form), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Memo5(*form));
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  for (TLabel* label : {EquationLbl(*form), RLbl(*form), R2Lbl(*form)}) {
    TLabel plain(Panel1(*form));  // the same caption, not selectable
    plain.setFont(label->font());
    plain.SetCaption(label->text());
    EXPECT_EQ(label->size(), plain.size()) << label->text().toStdString();
  }
}

// A click, a selection or the context menu on a caption leaves the focus in the data area:
// its exit does not run, so a bad line there raises no notice, until the focus really
// moves on.
TEST(CopyResults, ClickOnACaptionKeepsTheDataArea) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  Memo1(*form)->setPlainText("3 4\nabc");
  Memo1(*form)->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(R2Lbl(*form), Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseDClick(EquationLbl(*form), Qt::LeftButton, {}, QPoint(2, 2));
  ChooseFromCaptionMenu(*form, RLbl(*form), QString::fromUtf8(kCopyCaptionText));
  // The window's own focus: the offscreen platform may leave the window inactive after a
  // popup, and then no widget of the application has the focus.
  EXPECT_EQ(form->focusWidget(), Memo1(*form));
  EXPECT_TRUE(recorder.Log.empty()) << recorder.Log.front();
  EXPECT_EQ(testing::MemoText(*form), "3 4\nabc");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), Memo1(*form));
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  ASSERT_EQ(recorder.Log.size(), 1u);
  EXPECT_TRUE(recorder.Log[0].starts_with("N:")) << recorder.Log[0];
  EXPECT_EQ(testing::MemoText(*form), "   3.0,   4.0\nErr. abc");
}

TEST(CopyResults, PlotMenuCopiesTheImage) {
  auto form = ShownForm();
  EXPECT_EQ(ChooseFromPlotMenu(*form, QString::fromUtf8(kCopyImageText)),
            std::make_pair(false, false))
      << "nothing to copy before the first calculation";
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(ChooseFromPlotMenu(*form, QString::fromUtf8(kCopyImageText)),
            std::make_pair(true, true));
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            Image1(*form)->Picture().convertToFormat(QImage::Format_RGB32));
}

TEST(CopyResults, PlotMenuSavesThePngThroughTheFileDialog) {
  Recorder recorder;
  auto form = ShownForm(recorder.Messages());
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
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
  EXPECT_EQ(saved.size(), Image1(*form)->Picture().size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            Image1(*form)->Picture().convertToFormat(QImage::Format_RGB32));
  ASSERT_EQ(recorder.Log.size(), 1u) << "the write that failed is reported";
  EXPECT_TRUE(recorder.Log[0].starts_with("R:Cannot write " + dir.toStdString() +
                                          "/no/such/dir/plot.png: "))
      << recorder.Log[0];
  QDir(dir).removeRecursively();
}

// "Copy results" in a caption's context menu: disabled before the first calculation, then
// the full-precision table of the batch mode's default output on the clipboard.
TEST(CopyResults, CaptionMenuCopiesTheResultsTable) {
  Recorder recorder;  // the failed fit's notice below
  auto form = ShownForm(recorder.Messages());
  const auto choose = [&](TLabel* label, bool click) {
    bool enabled = false, seen = false;
    Poller poller([&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return false;
      seen = true;
      QStringList texts;
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
      EXPECT_EQ(texts, (QStringList{"Copy", "Select all", QString::fromUtf8(kCopyResultsText)}));
      for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(kCopyResultsText)) {
          enabled = a->isEnabled();
          if (click && enabled) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return true;
          }
        }
      QTest::keyClick(menu, Qt::Key_Escape);
      return true;
    });
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      label->mapTo(form.get(), QPoint(5, label->height() / 2)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 2000));
    return enabled;
  };
  EXPECT_FALSE(choose(RLbl(*form), false)) << "nothing to copy before the first calculation";
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  const std::string table = BuiltInResultsTable();
  EXPECT_EQ(form->ResultsText(), table);
  for (TLabel* label : {EquationLbl(*form), RLbl(*form), R2Lbl(*form)}) {
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(choose(label, true));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), table);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{"text/plain"});
  }
  // A calculation that cannot fit leaves nothing to copy.
  // The offscreen platform may leave the window inactive after a popup.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  testing::ExitDataArea(*form, "1 2\n1 3\n");
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  EXPECT_EQ(form->ResultsText(), "");
  EXPECT_FALSE(choose(RLbl(*form), false));
}

// The picture is written whole or not at all: a device that is full reports it, and a
// full file system leaves no file (the menu path reports the reason, as above).
TEST(CopyResults, SavingToAFullDiskFailsAndLeavesNoFile) {
  auto form = ShownForm();
  QTest::mouseClick(CalcBtn(*form), Qt::LeftButton);
  QString reason;
  EXPECT_FALSE(Image1(*form)->SaveImage("/dev/full", reason));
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
  const bool saved = Image1(*form)->SaveImage(dir + "/plot.png", reason);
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
