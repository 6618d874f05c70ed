// Every action of the window by keyboard and by assistive technology: the window-wide
// shortcuts of Copy results, Copy image and Save image as, the keys that open a context
// menu, the menus' items as accessible actions, and the tooltips that tell of the menus.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <string>

#include "support/built_in_points.h"
#include "support/window_support.h"
#include "ui/controls.h"

namespace fit {
namespace {

using testing::BuiltInResultsTable;
using testing::OnMenuOpenedBy;
using testing::Poller;
using testing::ShownForm;

QImage Rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// What the clipboard holds, as text and as an image, after `press` runs; both emptied first.
struct Clip {
  QString Text;
  QImage Image;
};
template <typename Press>
Clip ClipboardAfter(Press press) {
  QGuiApplication::clipboard()->clear();
  press();
  return {QGuiApplication::clipboard()->text(), QGuiApplication::clipboard()->image()};
}

// Runs `open` and, while the menu it opens is up, records its items ("-" a separator, an
// action's shortcut after a tab), then presses `keys` in the menu (none: Esc). Returns the
// items; empty when no menu opened.
QStringList MenuOpenedBy(const std::function<void()>& open, const std::vector<Qt::Key>& keys = {}) {
  QStringList items;
  OnMenuOpenedBy(open, [&](QMenu& menu) {
    for (QAction* a : menu.actions()) {
      QString item = a->isSeparator() ? QStringLiteral("-") : a->text();
      if (!a->shortcut().isEmpty()) item += QLatin1Char('\t') + a->shortcut().toString();
      items << item;
    }
    if (keys.empty()) QTest::keyClick(&menu, Qt::Key_Escape);
    for (Qt::Key key : keys) QTest::keyClick(&menu, key);
  });
  return items;
}

const QStringList kPlotMenu = {"Copy image\tCtrl+Shift+I",
                               QString::fromUtf8("Save image as\u2026\tCtrl+S")};
const QStringList kCaptionMenu = {"Copy", "Select all", "-", "Copy results\tCtrl+Shift+C"};

// The three keys from each control that takes the focus. The text areas take none of them
// for themselves: their text stays as it was and nothing is typed.
TEST(Keyboard, ShortcutsWorkFromEveryControlAndTheTextAreasBindNone) {
  auto form = ShownForm();
  TForm1& f = *form;
  struct Row {
    const char* name;
    QWidget* focus;
  };
  const Row rows[] = {{"read-me", Memo5(f)}, {"data area", Memo1(f)}, {"button", CalcBtn(f)}};

  // Before the first calculation there is nothing to copy or save: the keys do nothing.
  Memo1(f)->setFocus(Qt::TabFocusReason);
  QGuiApplication::clipboard()->setText("before");
  QTest::keyClick(Memo1(f), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Memo1(f), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  const QString memoBefore = testing::MemoText(f);

  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  const QString table = QString::fromStdString(BuiltInResultsTable());
  const QString readMe = Memo5(f)->toPlainText(), data = testing::MemoText(f);
  EXPECT_EQ(data, memoBefore);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.focus->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), r.focus);
    const Clip results = ClipboardAfter(
        [&] { QTest::keyClick(r.focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_EQ(results.Text, table);
    const Clip image = ClipboardAfter(
        [&] { QTest::keyClick(r.focus, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); });
    ASSERT_FALSE(image.Image.isNull());
    EXPECT_EQ(Rgb(image.Image), Rgb(Image1(f)->Picture()));

    QString dialogName;
    Poller dialogs([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return false;
      dialogName = dialog->objectName();
      dialog->reject();
      return true;
    });
    QTest::keyClick(r.focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogName, QString::fromLatin1(kSaveImageDialogName));

    EXPECT_EQ(Memo5(f)->toPlainText(), readMe);
    EXPECT_EQ(testing::MemoText(f), data);
    f.activateWindow();  // the offscreen platform may leave it inactive after the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  }
}

// Shift+F10 and the Menu key open the menu of the control with the focus; on the button,
// the plot's. From there the items are reached with the arrow keys and Enter.
TEST(Keyboard, MenuKeysOpenTheMenuOfTheFocusedControl) {
  auto form = ShownForm();
  TForm1& f = *form;
  // The keys are window shortcuts: they need the window active, which the offscreen
  // platform may hand back late after a menu closes.
  const auto focusIn = [&f](QWidget* control) {
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    control->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), control);
  };
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  for (Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
    const Qt::Key key = modifiers == Qt::ShiftModifier ? Qt::Key_F10 : Qt::Key_Menu;
    SCOPED_TRACE(key == Qt::Key_F10 ? "Shift+F10" : "Menu");
    focusIn(CalcBtn(f));
    EXPECT_EQ(MenuOpenedBy([&] { QTest::keyClick(CalcBtn(f), key, modifiers); }), kPlotMenu);
    for (TMemo* memo : {Memo5(f), Memo1(f)}) {
      focusIn(memo);
      const QStringList items = MenuOpenedBy([&] { QTest::keyClick(memo, key, modifiers); });
      // The text area's own editing menu.
      EXPECT_TRUE(items.join(' ').contains("Paste")) << items.join(' ').toStdString();
      EXPECT_TRUE(items.join(' ').contains("Select All")) << items.join(' ').toStdString();
      EXPECT_EQ(QApplication::focusWidget(), memo) << "the menu left the focus where it was";
    }
  }
  // The whole path: the button, Shift+F10, Down to "Copy image", Enter.
  focusIn(CalcBtn(f));
  const Clip copied = ClipboardAfter([&] {
    MenuOpenedBy([&] { QTest::keyClick(CalcBtn(f), Qt::Key_F10, Qt::ShiftModifier); },
                 {Qt::Key_Down, Qt::Key_Return});
  });
  ASSERT_FALSE(copied.Image.isNull()) << "Down and Enter chose Copy image";
  EXPECT_EQ(Rgb(copied.Image), Rgb(Image1(f)->Picture()));
}

TEST(Keyboard, MenusShowTheShortcuts) {
  auto form = ShownForm();
  TForm1& f = *form;
  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  EXPECT_EQ(MenuOpenedBy([&] {
              QTest::mouseClick(f.windowHandle(), Qt::RightButton, {},
                                Image1(f)->mapTo(&f, QPoint(50, 50)));
            }),
            kPlotMenu);
  for (TLabel* caption : {EquationLbl(f), RLbl(f), R2Lbl(f)}) {
    SCOPED_TRACE(caption->text().toStdString());
    EXPECT_EQ(MenuOpenedBy([&] {
                QTest::mouseClick(f.windowHandle(), Qt::RightButton, {},
                                  caption->mapTo(&f, QPoint(3, caption->height() / 2)));
              }),
              kCaptionMenu);
  }
}

// Each tooltip names every item its control's menu offers, with the item's shortcut.
TEST(Keyboard, TooltipsTellWhatARightClickOffers) {
  auto form = ShownForm();
  TForm1& f = *form;
  const auto expectNamesItems = [](QWidget* control, QMenu* menu) {
    const QString tip = control->toolTip();
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_TRUE(tip.contains(a->text()))
          << tip.toStdString() << " lacks " << a->text().toStdString();
      if (!a->shortcut().isEmpty()) {
        EXPECT_TRUE(tip.contains(a->text() + " (" + a->shortcut().toString() + ")"))
            << tip.toStdString();
      }
    }
    EXPECT_TRUE(tip.startsWith("Right-click: ")) << tip.toStdString();
  };
  std::unique_ptr<QMenu> plotMenu(Image1(f)->CreateMenu());
  expectNamesItems(Image1(f), plotMenu.get());
  for (TLabel* caption : {EquationLbl(f), RLbl(f), R2Lbl(f)}) {
    std::unique_ptr<QMenu> menu(caption->CreateMenu());
    expectNamesItems(caption, menu.get());
  }
}

QAccessibleActionInterface* Actions(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->actionInterface() : nullptr;
}

// The menus' items as accessible actions, as a screen reader calls them over AT-SPI.
TEST(Keyboard, MenuItemsAreAccessibleActions) {
  auto form = ShownForm();
  TForm1& f = *form;
  const QString show = QAccessibleActionInterface::showMenuAction();
  struct Row {
    const char* name;
    QWidget* control;
    QStringList actions;
  };
  const Row rows[] = {
      {"plot", Image1(f), {show, "Copy image", QString::fromUtf8("Save image as\u2026")}},
      {"EquationLbl", EquationLbl(f), {show, "Copy", "Select all", "Copy results"}},
      {"RLbl", RLbl(f), {show, "Copy", "Select all", "Copy results"}},
      {"R2Lbl", R2Lbl(f), {show, "Copy", "Select all", "Copy results"}},
      {"column heading", Label1(f), {show, "Copy", "Select all"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QAccessibleActionInterface* actions = Actions(r.control);
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), r.actions);
  }
  QAccessibleActionInterface* plot = Actions(Image1(f));
  QAccessibleActionInterface* caption = Actions(RLbl(f));
  EXPECT_EQ(plot->keyBindingsForAction("Copy image"), QStringList{"Ctrl+Shift+I"});
  EXPECT_EQ(plot->keyBindingsForAction(QString::fromUtf8("Save image as\u2026")),
            QStringList{"Ctrl+S"});
  EXPECT_EQ(caption->keyBindingsForAction("Copy results"), QStringList{"Ctrl+Shift+C"});
  EXPECT_EQ(plot->keyBindingsForAction(show), QStringList{"Shift+F10"});

  // Before a calculation the actions of the disabled items do nothing.
  QGuiApplication::clipboard()->setText("before");
  caption->doAction("Copy results");
  plot->doAction("Copy image");
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  QTest::mouseClick(CalcBtn(f), Qt::LeftButton);
  // An action runs from the event loop, after the call has returned.
  QGuiApplication::clipboard()->clear();
  caption->doAction("Copy results");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "ran inside the call";
  EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), BuiltInResultsTable());

  QGuiApplication::clipboard()->clear();
  caption->doAction("Copy");
  EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), RLbl(f)->text());

  QGuiApplication::clipboard()->clear();
  plot->doAction("Copy image");
  EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->image().isNull(); }));
  EXPECT_EQ(Rgb(QGuiApplication::clipboard()->image()), Rgb(Image1(f)->Picture()));

  // ShowMenu opens the control's own menu, as Shift+F10 would.
  EXPECT_EQ(MenuOpenedBy([&] { plot->doAction(show); }), kPlotMenu);
  EXPECT_EQ(MenuOpenedBy([&] { caption->doAction(show); }), kCaptionMenu);
}

}  // namespace
}  // namespace fit
