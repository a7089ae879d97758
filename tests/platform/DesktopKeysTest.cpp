// Enter presses the focused button in every kind of window, once; F1 opens
// the window's help topic; F10 goes into the window's menu bar.
#include "platform/Ui.h"
#include "platform/testing/FakePlatform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::makeControl;

namespace {

struct Window {
    QWidget top;
    QPushButton* button = makeControl<QPushButton>(&top, "Command1", QStringLiteral("OK"));
    QLineEdit* box = makeControl<QLineEdit>(&top, "Text1");
    Window() {
        box->move(0, 40);
        top.show();
        top.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
};

} // namespace

TEST(DesktopKeys, EnterAndSpacePressTheFocusedButtonOfAPlainWindowOnce) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier, 1},
                 {Qt::Key_Enter, Qt::KeypadModifier, 1},
                 {Qt::Key_Space, Qt::NoModifier, 1},
                 {Qt::Key_Return, Qt::ControlModifier, 0},
                 {Qt::Key_A, Qt::NoModifier, 0}};
    for (const auto& c : cases) {
        Window w;
        w.button->setFocus();
        QSignalSpy clicked(w.button, &QPushButton::clicked);
        QTest::keyClick(w.button, c.key, c.modifiers);
        EXPECT_EQ(clicked.count(), c.clicks) << c.key;
    }
}

TEST(DesktopKeys, NoPressForADisabledButtonAHeldKeyOrATextBox) {
    Window w;
    QSignalSpy clicked(w.button, &QPushButton::clicked);
    w.button->setFocus();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.button, &repeat);
    EXPECT_EQ(clicked.count(), 0);

    w.button->setEnabled(false);
    QTest::keyClick(w.button, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);

    // Enter in a text box keeps its own meaning.
    QSignalSpy returned(w.box, &QLineEdit::returnPressed);
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(DesktopKeys, ADialogsAutoDefaultButtonIsPressedOnceNotTwice) {
    QDialog dialog;
    auto* button = makeControl<QPushButton>(&dialog, "Command1", QStringLiteral("OK"));
    button->setAutoDefault(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    button->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

// F1 from an open list belongs to the window the list opened from; a held
// key opens the topic once, and Ctrl+F1 is not F1.
TEST(DesktopKeys, F1InAnOpenListOrHeldOpensTheWindowsTopicOnce) {
    platform::testing::FakePlatform fakes;
    Window w;
    platform::setHelpTopic(w.top, 50000);
    auto* list = makeControl<QComboBox>(&w.top, "Combo1");
    list->addItems({QStringLiteral("Mat"), QStringLiteral("Hyra")});
    list->move(0, 80);
    list->show();
    list->showPopup();
    QWidget* popup = list->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_F1);
    EXPECT_EQ(fakes.help->contexts, std::vector<int>{50000});
    list->hidePopup();

    QKeyEvent held(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.box, &held);
    QTest::keyClick(w.box, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(fakes.help->contexts, std::vector<int>{50000});
}

// F10 takes the keyboard into the menu bar of any window that has one and out
// again, as a press and release of Alt does; a held key or Shift+F10 does not.
// A window without a bar leaves F10 to its controls.
TEST(DesktopKeys, F10TakesTheKeyboardIntoTheWindowsMenuBarAndOut) {
    Window w;
    auto* bar = new QMenuBar(&w.top);
    QAction* help = bar->addAction(QStringLiteral("Hjälp"));
    bar->show();
    QSignalSpy ran(help, &QAction::triggered);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.top));
    w.box->setFocus();

    QTest::keyClick(w.box, Qt::Key_F10);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_EQ(bar->activeAction(), help);
    QTest::keyClick(bar, Qt::Key_F10);
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(bar->activeAction(), nullptr);

    QKeyEvent held(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.box, &held);
    QTest::keyClick(w.box, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(w.box->hasFocus());

    QTest::keyClick(w.box, Qt::Key_F10);
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_EQ(ran.count(), 1);
    EXPECT_TRUE(w.box->hasFocus());

    Window plain;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain.top));
    plain.box->setFocus();
    int reached = 0;
    struct Spy : QObject {
        int& count;
        explicit Spy(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10)
                ++count;
            return false;
        }
    } spy(reached);
    plain.box->installEventFilter(&spy);
    QTest::keyClick(plain.box, Qt::Key_F10);
    EXPECT_EQ(reached, 1);
    plain.box->removeEventFilter(&spy);
}
