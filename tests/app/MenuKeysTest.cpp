// The main window's menu bar by keys, as on the desktop the program comes
// from: F10 or a press and release of Alt puts the keyboard in the bar on
// "Arkiv", the arrows walk the menus and their items, Esc steps back out to
// where the focus was; Alt with a menu's underlined letter opens it. A screen
// reader reads the menus' names as they were, without the letter's mark.
#include "app/ProgramDriver.h"

#include <QAccessible>

using namespace fyn;

namespace {

class MenuKeys : public test::ProgramTest {
protected:
    // A key as the user presses it: into an open menu, else the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* at = QApplication::activePopupWidget();
        QTest::keyClick(at ? at : QApplication::focusWidget(), key, modifiers);
    }
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // The open menu's highlighted item by name; "-" when no menu is open.
    static QString openItem() {
        QMenu* m = openMenu();
        return !m ? QStringLiteral("-") : m->activeAction() ? m->activeAction()->objectName() : "";
    }
    // What has run: boxes asked, help opened, windows shown.
    QStringList ran() const {
        QStringList seen;
        for (const auto& c : fakes.messages->calls)
            seen << "box " + c.title;
        for (int topic : fakes.help->contexts)
            seen << "help " + QString::number(topic);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form.get() && !w->parentWidget() && w->isVisible() &&
                w->objectName().endsWith("Form"))
                seen << "window " + w->objectName();
        return seen;
    }
};

TEST_F(MenuKeys, F10OrAltTakesTheKeyboardIntoTheBarAndEscBackToWhereItWas) {
    HeadForm& f = startProgram();
    activate(f);
    QMenuBar* bar = f.menuBar();
    f.Combo3->setFocus();
    const std::pair<const char*, Qt::Key> roads[] = {{"F10", Qt::Key_F10}, {"Alt", Qt::Key_Alt}};
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        press(road);
        ASSERT_TRUE(bar->hasFocus());
        EXPECT_EQ(bar->activeAction(), f.Ark_mn->menuAction());
        EXPECT_EQ(openItem(), "-"); // highlighted, not yet open

        press(Qt::Key_Down);
        EXPECT_EQ(openMenu(), f.Ark_mn);
        EXPECT_EQ(openItem(), "Nykonto_mn");
        press(Qt::Key_Right);
        EXPECT_EQ(openMenu(), f.KB_InfAnv_mn);
        EXPECT_EQ(openItem(), "over_mn");
        press(Qt::Key_Left);
        EXPECT_EQ(openMenu(), f.Ark_mn);

        // Esc closes the menu, then leaves the bar.
        press(Qt::Key_Escape);
        EXPECT_EQ(openItem(), "-");
        EXPECT_EQ(bar->activeAction(), f.Ark_mn->menuAction());
        press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), f.Combo3);
        EXPECT_EQ(bar->activeAction(), nullptr);

        // The same key again leaves the bar, from an open menu too.
        press(road);
        press(road);
        EXPECT_EQ(QApplication::focusWidget(), f.Combo3);
        press(road);
        press(Qt::Key_Down);
        ASSERT_EQ(openMenu(), f.Ark_mn);
        press(road);
        EXPECT_EQ(openItem(), "-");
        EXPECT_EQ(QApplication::focusWidget(), f.Combo3);
        EXPECT_EQ(bar->activeAction(), nullptr);
    }
    EXPECT_EQ(ran(), QStringList{});
}

// Each menu's letter, as shown and as read out; Alt with it opens the menu on
// its first item, and Enter runs that.
TEST_F(MenuKeys, AltWithAMenusUnderlinedLetterOpensIt) {
    HeadForm& f = startProgram();
    activate(f);
    f.Combo3->setFocus();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f);
    QAccessibleInterface* bar = nullptr;
    for (int i = 0; i < window->childCount(); ++i)
        if (window->child(i)->role() == QAccessible::MenuBar)
            bar = window->child(i);
    ASSERT_TRUE(bar);
    const struct {
        QMenu* menu;
        QString name;
        Qt::Key letter;
        QString runs;
    } menus[] = {{f.Ark_mn, "Arkiv", Qt::Key_A, "box Nytt konto"},
                 {f.KB_InfAnv_mn, "Info/Hjälp (F1)", Qt::Key_I, "help 10000"}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = menus[i];
        SCOPED_TRACE(m.name.toStdString());
        EXPECT_EQ(QKeySequence::mnemonic(m.menu->title()).toString(),
                  QKeySequence(Qt::ALT | m.letter).toString());
        EXPECT_EQ(QString(m.menu->title()).remove('&'), m.name); // the caption as it was
        EXPECT_EQ(bar->child(i)->text(QAccessible::Name), m.name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(m.menu)->text(QAccessible::Name), m.name);

        if (m.runs.startsWith("box "))
            fakes.messages->answers.push_back(platform::Answer::No);
        press(m.letter, Qt::AltModifier);
        EXPECT_EQ(openMenu(), m.menu);
        EXPECT_EQ(openItem(), m.menu->actions().first()->objectName());
        press(Qt::Key_Return);
        EXPECT_EQ(openItem(), "-");
        EXPECT_EQ(ran(), QStringList{m.runs});
        fakes.messages->calls.clear();
        fakes.help->contexts.clear();
    }
}

// "Arkiv" waits while an entry is under way, by keys as by the mouse; help is
// there. Esc that leaves the bar leaves the entry alone: the next one cancels it.
TEST_F(MenuKeys, AnEntryLocksArkivByKeysTooAndEscLeavesTheBarBeforeTheEntry) {
    HeadForm& f = startProgram();
    activate(f);
    pick("Hyra");
    QLineEdit* box = firstBox();
    ASSERT_TRUE(box->hasFocus());
    const QString entry = Module1.Avb;
    ASSERT_FALSE(entry.isEmpty());

    for (const auto& into : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_A, Qt::AltModifier}, {Qt::Key_F10, Qt::NoModifier}}) {
        press(into.first, into.second);
        EXPECT_EQ(f.menuBar()->activeAction(), f.Ark_mn->menuAction());
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Return})
            press(k);
        EXPECT_EQ(openItem(), "-");
        EXPECT_EQ(ran(), QStringList{});
        press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(Module1.Avb, entry);
    }

    press(Qt::Key_I, Qt::AltModifier);
    press(Qt::Key_Down);
    EXPECT_EQ(openItem(), "trans_mn");
    press(Qt::Key_Return);
    EXPECT_EQ(ran(), QStringList{"help 20000"});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(Module1.Avb, entry);
    press(Qt::Key_Escape);
    EXPECT_EQ(Module1.Avb, "");
}

} // namespace
