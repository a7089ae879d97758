// The entry row's work modes where they meet: a click on the grid, the list,
// the amount box or "Saldo" never leaves one mode running under another, and
// the button does what its caption says, storing what the boxes show.
#include "mainwindow/WindowDriver.h"
#include "platform/ClickLabel.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <functional>

using namespace fyn;
using fyn::test::rec;
using fyn::test::records;
using platform::Answer;

namespace {

const QByteArray kEnkel[] = {rec(test::enkel("2026-01-01", "1", "0", "0")),
                             rec(test::enkel("2026-03-01", "2", "1500", "1500")),
                             rec(test::enkel("2026-06-01", "3", "-500", "1000"))};
const QByteArray kBudget[] = {
    rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
    rec(test::budget("2026-03-01", "2", "1500", "1400", "1500", "1400", "-100")),
    rec(test::budget("2026-06-01", "3", "-500", "-450", "1000", "950", "-50"))};

class RowModes : public test::WindowTest {
protected:
    // The account of its kind, with a neutral transaction (record 4) for the
    // balance entry, started afresh with its window active.
    HeadForm& open(const QString& slag, std::vector<QByteArray> postings = {}) {
        form.reset();
        ledger::account().closeAll();
        if (postings.empty())
            for (const QByteArray& p : slag == "Ek" ? kEnkel : kBudget)
                postings.push_back(p);
        test::FixtureAccount a = account(slag, postings);
        a.trans.push_back({"Ändrad kurs", " "});
        HeadForm& f = start(a);
        activateForm();
        titles();
        return f;
    }

    QStringList listItems() const {
        QStringList items;
        for (int i = 0; i < combo()->count(); ++i)
            items << combo()->itemText(i);
        return items;
    }

    // The error routine asks whether to make a report: it must never come.
    bool errorRoutineRan() const {
        for (const auto& c : fakes.messages->calls)
            if (c.text.contains("Vill du skapa en felrapport"))
                return true;
        return false;
    }

    // Opens the list with a click and closes it with a click beside it.
    void openAndCloseList() {
        QTest::mouseClick(combo(), Qt::LeftButton);
        ASSERT_TRUE(combo()->view()->isVisible());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          form->Label30->mapTo(form.get(), form->Label30->rect().center()));
        ASSERT_FALSE(combo()->view()->isVisible());
        // The window is active again once its popup is gone, as on a desktop.
        activateForm();
    }

    void clickSaldo() {
        QTest::mouseClick(form->Label12, Qt::LeftButton);
        ASSERT_EQ(Module1.Avb, "saldo");
        titles();
    }

    // Types into the box with the focus, as the keyboard does.
    static void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }

    // Presses the row's button with the mouse when its caption is one that
    // stores; answers for a question and for the error routine, both No.
    void pressIfItStores() {
        const QString c = form->Command2->text();
        if (c == "Lägg in" || c == "Beräkna" || c == "Ändra" || c == "Ta bort") {
            fakes.messages->answers = {Answer::Yes, Answer::No, Answer::No};
            QTest::mouseClick(form->Command2, Qt::LeftButton);
            fakes.messages->answers.clear();
        }
    }
};

// A click on an empty row below the postings ends a marking, or the change of
// its amount, wholly: nothing is then stored under no transaction.
TEST_F(RowModes, AnEmptyRowClickedUnderAMarkingEndsItAndStoresNothing) {
    for (const char* slag : {"Ek", "Bg"}) {
        for (const bool changing : {false, true}) {
            SCOPED_TRACE(testing::Message() << slag << (changing ? " changing" : " marked"));
            HeadForm& f = open(slag);
            const QByteArray before = data();
            clickRow(1);
            if (changing) {
                QTest::mouseClick(verklBox(), Qt::LeftButton);
                key(Qt::Key_A, Qt::ControlModifier);
                keys("700");
                ASSERT_EQ(Module1.Avb, "chg");
            }
            clickRow(6);
            EXPECT_EQ(Module1.Avb, "");
            EXPECT_EQ(f.MarkRecord, 0);
            EXPECT_EQ(f.Command2->text(), "Flytta");
            EXPECT_TRUE(firstBox()->isReadOnly());
            EXPECT_EQ(Module1.WorkDate, Module1.DagensDatum);
            // What a user then types goes nowhere, and nothing is armed to store.
            QTest::mouseClick(firstBox(), Qt::LeftButton);
            keys("100");
            key(Qt::Key_Return);
            EXPECT_NE(f.Command2->text(), "Lägg in");
            pressIfItStores();
            EXPECT_EQ(data(), before);
            EXPECT_FALSE(errorRoutineRan());
        }
    }
}

// An account that already holds a posting under no transaction opens, shows
// the posting without a name, and can be marked; its file stays as it is.
TEST_F(RowModes, APostingUnderNoTransactionOpensWithoutAName) {
    for (const char* slag : {"Ek", "Bg"}) {
        SCOPED_TRACE(slag);
        fakes.messages->answers = {Answer::No, Answer::No, Answer::No};
        HeadForm& f = open(
            slag,
            {slag == QString("Ek") ? rec(test::enkel("2026-01-01", "1", "0", "0"))
                                   : rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
             slag == QString("Ek")
                 ? rec(test::enkel("2026-03-01", "0", "100", "100"))
                 : rec(test::budget("2026-03-01", "0", "100", "100", "100", "100", "0"))});
        const QByteArray before = data();
        PostingGrid* g = slag == QString("Ek") ? f.G1 : f.G2;
        EXPECT_EQ(g->cellText(1, 0), "2026-03-01");
        EXPECT_EQ(g->cellText(1, 1), "");
        clickRow(1);
        EXPECT_EQ(f.MarkRecord, 2);
        EXPECT_EQ((slag == QString("Ek") ? f.TransText_Enkel : f.TransText_Budget)->text(), "");
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        EXPECT_FALSE(errorRoutineRan());
        EXPECT_EQ(data(), before);
        fakes.messages->answers.clear();
    }
}

// No posting is marked while a fund account's balance is entered: the grid
// is closed, and "Beräkna" only ever computes the balance.
TEST_F(RowModes, TheGridTakesNoClickWhileABalanceIsEntered) {
    for (const bool enterFirst : {false, true}) {
        SCOPED_TRACE(enterFirst ? "Enter in the box" : "a click in the box");
        HeadForm& f = open("Ek");
        clickSaldo();
        clickRow(1);
        EXPECT_EQ(Module1.Avb, "saldo");
        EXPECT_EQ(f.MarkRecord, 0);
        EXPECT_FALSE(f.G1->isEnabled());
        QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton);
        if (enterFirst) {
            QTest::keyClick(f.Bel_Enkel, Qt::Key_Return);
            EXPECT_EQ(titles(), QStringList{"Inget belopp"});
        }
        EXPECT_EQ(f.Bel_Enkel->text(), "");
        EXPECT_FALSE(f.Command2->isEnabled());
        pressIfItStores();
        keys("2000");
        key(Qt::Key_Return);
        ASSERT_EQ(f.Command2->text(), "Beräkna");
        pressIfItStores();
        EXPECT_EQ(titles(), QStringList{"Belopp vid insättning av nytt saldo"});
        EXPECT_EQ(data(), records({kEnkel[0], kEnkel[1], kEnkel[2],
                                   rec(test::enkel("2026-12-09", "4", "1000", "2000"))}));
        EXPECT_FALSE(errorRoutineRan());
    }
}

// While the row shows no transaction, no balance is armed or taken; one
// chosen again arms it, and its sign is checked as always.
TEST_F(RowModes, ABalanceIsNeitherArmedNorTakenWhileTheRowShowsNoTransaction) {
    const struct {
        const char* chosenAgain;
        QStringList boxes;
        bool stored;
    } cases[] = {
        {"Ändrad kurs", {"Belopp vid insättning av nytt saldo"}, true},
        {"Uttag", {"Positivt belopp vid utgifts-transaktion"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosenAgain);
        HeadForm& f = open("Ek");
        const QByteArray before = data();
        clickSaldo();
        ASSERT_TRUE(choose("Uttag"));
        keys("2000");
        key(Qt::Key_Return);
        ASSERT_TRUE(f.Command2->isEnabled());
        openAndCloseList();
        EXPECT_EQ(f.TransText_Enkel->text(), "");
        EXPECT_FALSE(f.Command2->isEnabled());
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QTest::keyClick(f.Bel_Enkel, Qt::Key_Return);
        EXPECT_FALSE(f.Command2->isEnabled());
        EXPECT_EQ(titles(), QStringList{});
        EXPECT_EQ(data(), before);

        ASSERT_TRUE(choose(c.chosenAgain));
        ASSERT_EQ(f.Command2->text(), "Beräkna");
        ASSERT_TRUE(f.Command2->isEnabled());
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        EXPECT_EQ(titles(), c.boxes);
        EXPECT_EQ(data(),
                  c.stored ? before + rec(test::enkel("2026-12-09", "4", "1000", "2000")) : before);
        EXPECT_EQ(Module1.Avb, "");
    }
}

// Whatever ends or replaces a balance entry ends it wholly: the next entry is
// an ordinary one.
TEST_F(RowModes, WhatEndsABalanceEntryEndsItWholly) {
    const struct {
        const char* what;
        std::function<void()> act;
    } roads[] = {
        {"a subtransaction chosen, then cancelled",
         [this] {
             QTest::mouseClick(form->S_TransOptionEnk, Qt::LeftButton);
             ASSERT_TRUE(choose("Mat"));
             QTest::mouseClick(form->Command3, Qt::LeftButton);
         }},
        {"a posting clicked, then cancelled",
         [this] {
             clickRow(1);
             QTest::mouseClick(form->Command3, Qt::LeftButton);
         }},
        {"the list opened and closed, then cancelled",
         [this] {
             openAndCloseList();
             QTest::mouseClick(form->Command3, Qt::LeftButton);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.what);
        HeadForm& f = open("Ek");
        const QByteArray before = data();
        clickSaldo();
        r.act();
        EXPECT_EQ(Module1.Avb, "");
        EXPECT_EQ(f.SaldoInFlag, "0");
        EXPECT_EQ(f.Label11->text(), "Belopp");
        QTest::mouseClick(f.H_TransOptionEnk, Qt::LeftButton);
        ASSERT_TRUE(choose("Uttag"));
        QTest::keyClicks(f.Bel_Enkel, "500");
        QTest::keyClick(f.Bel_Enkel, Qt::Key_Return);
        EXPECT_EQ(f.Command2->text(), "Lägg in");
        pressIfItStores();
        EXPECT_EQ(data(), before + rec(test::enkel("2026-12-09", "3", "-500", "500")));
        EXPECT_EQ(Module1.Avb, "");
        EXPECT_FALSE(errorRoutineRan());
    }
}

// Another posting marked while a change is typed starts with no box waiting:
// its own change is taken and stored.
TEST_F(RowModes, AnotherPostingMarkedDuringAChangeIsChangedAsTyped) {
    const struct {
        const char* slag;
        QByteArray after;
        QString question;
    } cases[] = {
        {"Ek", records({kEnkel[0], kEnkel[1], rec(test::enkel("2026-06-01", "3", "-777", "723"))}),
         "Vill du ändra tidigare:\nVerkl. beloppet:  - 500,00  till  - 777,00  ?"},
        {"Bg",
         records({kBudget[0], kBudget[1],
                  rec(test::budget("2026-06-01", "3", "-500", "-777", "1000", "623", "-377"))}),
         "Vill du ändra tidigare:\nVerkl. beloppet:  - 450,00  till  - 777,00  ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slag);
        HeadForm& f = open(c.slag);
        clickRow(1);
        QTest::mouseClick(verklBox(), Qt::LeftButton);
        key(Qt::Key_A, Qt::ControlModifier);
        keys("999");
        clickRow(2);
        EXPECT_EQ(f.MarkRecord, 3);
        EXPECT_EQ(Module1.Avb, budget() ? "mkg2" : "mkg1");
        EXPECT_EQ(Module1.BelEditFlag, 0);
        QTest::mouseClick(verklBox(), Qt::LeftButton);
        key(Qt::Key_A, Qt::ControlModifier);
        keys("777");
        key(Qt::Key_Return);
        ASSERT_EQ(f.Command2->text(), "Ändra");
        ASSERT_TRUE(f.Command2->isEnabled());
        fakes.messages->answers = {Answer::Yes};
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        EXPECT_EQ(lastBox().text, c.question);
        EXPECT_EQ(data(), c.after);
        EXPECT_FALSE(errorRoutineRan());
    }
}

// A click that only places the cursor in the balance box takes nothing: the
// typing goes on, and Enter takes the whole balance.
TEST_F(RowModes, AClickThatPlacesTheCursorInTheBalanceBoxTakesNothing) {
    HeadForm& f = open("Ek");
    clickSaldo();
    keys("104250");
    QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton, {},
                      QPoint(f.Bel_Enkel->width() - 4, f.Bel_Enkel->height() / 2));
    EXPECT_EQ(f.Bel_Enkel->text(), "104250");
    EXPECT_FALSE(f.Command2->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f.Bel_Enkel);
    QTest::keyClick(f.Bel_Enkel, Qt::Key_End);
    keys(",75");
    key(Qt::Key_Return);
    ASSERT_EQ(f.Command2->text(), "Beräkna");
    pressIfItStores();
    EXPECT_EQ(data(), records({kEnkel[0], kEnkel[1], kEnkel[2],
                               rec(test::enkel("2026-12-09", "4", "103250,75", "104250,75"))}));
}

// Arrows on the closed list move its item and leave the focus there; Enter or
// Tab chooses it as a click does.
TEST_F(RowModes, ArrowsOnTheClosedListMoveItsItemAndEnterOrTabChoosesIt) {
    for (const char* slag : {"Ek", "Bg"}) {
        for (const Qt::Key chooser : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(testing::Message()
                         << slag << (chooser == Qt::Key_Tab ? " Tab" : " Enter"));
            HeadForm& f = open(slag);
            const QByteArray before = data();
            combo()->setFocus();
            // A first letter moves the item as the arrows do.
            key(Qt::Key_U);
            EXPECT_EQ(combo()->currentText(), "Uttag");
            EXPECT_EQ(QApplication::focusWidget(), combo());
            for (const char* item : {"Insättning", "Kontostart", "Insättning", "Uttag"}) {
                key(QString(item) == "Kontostart" || combo()->currentText() == "Uttag"
                        ? Qt::Key_Up
                        : Qt::Key_Down);
                EXPECT_EQ(QApplication::focusWidget(), combo());
                EXPECT_EQ(combo()->currentText(), item);
                EXPECT_EQ((budget() ? f.TransText_Budget : f.TransText_Enkel)->text(), item);
            }
            EXPECT_EQ(titles(), QStringList{});
            key(chooser);
            EXPECT_EQ(QApplication::focusWidget(), firstBox());
            keys("900");
            key(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), f.Command2);
            key(Qt::Key_Return);
            EXPECT_EQ(data(),
                      before + (budget() ? rec(test::budget("2026-12-09", "3", "-900", "-900",
                                                            "100", "50", "-50"))
                                         : rec(test::enkel("2026-12-09", "3", "-900", "100"))));
        }
    }
}

// Alt+Down opens the list; the arrows walk it and Enter chooses as a click does.
TEST_F(RowModes, AltDownOpensTheListAndEnterChoosesInIt) {
    HeadForm& f = open("Bg");
    const QByteArray before = data();
    combo()->setFocus();
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo()->view()->isVisible());
    for (int i = 0; i < 5 && combo()->view()->currentIndex().row() < 2; ++i)
        QTest::keyClick(combo()->view(), Qt::Key_Down);
    ASSERT_EQ(combo()->view()->currentIndex().data().toString(), "Uttag");
    QTest::keyClick(combo()->view(), Qt::Key_Return);
    EXPECT_FALSE(combo()->view()->isVisible());
    EXPECT_EQ(f.TransText_Budget->text(), "Uttag");
    activateForm();
    QTest::keyClicks(f.BudgBel_Budget, "900");
    QTest::keyClick(f.BudgBel_Budget, Qt::Key_Return);
    pressIfItStores();
    EXPECT_EQ(data(),
              before + rec(test::budget("2026-12-09", "3", "-900", "-900", "100", "50", "-50")));
}

// A transaction chosen after the amount re-signs it; what its field cannot
// hold then is refused there and kept in its box for correcting.
TEST_F(RowModes, AReSignedAmountTheFieldCannotHoldIsRefusedAndKept) {
    HeadForm& f = open("Ek");
    const QByteArray before = data();
    ASSERT_TRUE(choose("Insättning"));
    keys("12345678,91");
    key(Qt::Key_Return);
    ASSERT_TRUE(f.Command2->isEnabled());
    ASSERT_TRUE(choose("Uttag"));
    EXPECT_EQ(titles(), QStringList{"För långt belopp"});
    EXPECT_EQ(f.Bel_Enkel->text(), "-12 345 678,91");
    EXPECT_FALSE(f.Command2->isEnabled());
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(data(), before);
    QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    keys("1234");
    key(Qt::Key_Return);
    pressIfItStores();
    EXPECT_EQ(data(), before + rec(test::enkel("2026-12-09", "3", "-1234", "-234")));
}

// Enter in a box that shows an amount already taken takes that amount again:
// after a Tab and Shift+Tab back, after a re-sign, and in the actual amount
// the budget amount filled.
TEST_F(RowModes, EnterKeepsAnAmountTheBoxAlreadyShows) {
    const struct {
        const char* what;
        const char* slag;
        std::function<QLineEdit*()> reach; // the box Enter is pressed in
        const char* shown;
        QByteArray posting;
    } cases[] = {
        {"Tab, then Shift+Tab back", "Bg",
         [this] {
             keys("900");
             key(Qt::Key_Tab);
             key(Qt::Key_Backtab);
             return form->BudgBel_Budget;
         },
         "-900,00", rec(test::budget("2026-12-09", "3", "-900", "-900", "100", "50", "-50"))},
        {"after a re-sign", "Ek",
         [this] {
             keys("500");
             key(Qt::Key_Return);
             EXPECT_TRUE(choose("Insättning"));
             QTest::mouseClick(form->Bel_Enkel, Qt::LeftButton);
             return form->Bel_Enkel;
         },
         "500,00", rec(test::enkel("2026-12-09", "2", "500", "1500"))},
        {"the actual amount filled from the budget amount", "Bg",
         [this] {
             keys("900");
             key(Qt::Key_Return);
             QTest::mouseClick(form->VerklBel_Budget, Qt::LeftButton);
             return form->VerklBel_Budget;
         },
         "-900,00", rec(test::budget("2026-12-09", "3", "-900", "-900", "100", "50", "-50"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadForm& f = open(c.slag);
        const QByteArray before = data();
        ASSERT_TRUE(choose("Uttag"));
        QLineEdit* box = c.reach();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(titles(), QStringList{});
        ASSERT_TRUE(f.Command2->isEnabled());
        pressIfItStores();
        EXPECT_EQ(data(), before + c.posting);
    }
}

// The button stores nothing while any of the row's boxes still waits for its
// Enter, whatever was clicked in between.
TEST_F(RowModes, TheButtonWaitsWhileAnyBoxWaits) {
    HeadForm& f = open("Bg");
    const QByteArray before = data();
    ASSERT_TRUE(choose("Uttag"));
    keys("900");
    QTest::mouseClick(f.TransText_Budget, Qt::LeftButton);
    QTest::mouseClick(f.VerklBel_Budget, Qt::LeftButton);
    keys("850");
    key(Qt::Key_Return);
    EXPECT_EQ(f.BudgBel_Budget->text(), "900");
    EXPECT_FALSE(f.Command2->isEnabled());
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(data(), before);
    EXPECT_EQ(titles(), QStringList{});
    QTest::mouseClick(f.BudgBel_Budget, Qt::LeftButton);
    key(Qt::Key_Return);
    ASSERT_TRUE(f.Command2->isEnabled());
    pressIfItStores();
    EXPECT_EQ(data(),
              before + rec(test::budget("2026-12-09", "3", "-900", "-850", "100", "100", "0")));
}

// A button disarmed while it has the focus gives the focus back to the box
// being edited: the next Enter takes that box, and never reaches a button
// beyond the row.
TEST_F(RowModes, AButtonDisarmedUnderTheFocusGivesItBackToTheBox) {
    HeadForm& f = open("Ek");
    const QByteArray before = data();
    ASSERT_TRUE(choose("Uttag"));
    keys("500");
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f.Command2);
    test::dropText(f.Bel_Enkel, "700");
    EXPECT_FALSE(f.Command2->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), f.Bel_Enkel);
    key(Qt::Key_A, Qt::ControlModifier);
    keys("700");
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f.Command2);
    key(Qt::Key_Return);
    EXPECT_EQ(data(), before + rec(test::enkel("2026-12-09", "3", "-700", "300")));
}

// The option buttons belong to an entry, a balance and a marking, where they
// switch the list; during an amount's change or a move they are left as they
// are, by the mouse, Space or an arrow key alike.
TEST_F(RowModes, TheOptionButtonsSwitchTheListOnlyWhereTheModeTakesAPick) {
    const struct {
        const char* what;
        std::function<void(HeadForm&)> begin;
    } modes[] = {
        {"a change",
         [this](HeadForm& f) {
             clickRow(2);
             QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton);
             key(Qt::Key_A, Qt::ControlModifier);
             keys("1600");
             ASSERT_EQ(Module1.Avb, "chg");
         }},
        {"a move",
         [](HeadForm& f) {
             QTest::mouseClick(f.Command2, Qt::LeftButton);
             ASSERT_EQ(Module1.Avb, "Fl");
         }},
    };
    const struct {
        const char* what;
        std::function<void(HeadForm&)> press;
    } roads[] = {
        {"a click", [](HeadForm& f) { QTest::mouseClick(f.S_TransOptionEnk, Qt::LeftButton); }},
        {"Space",
         [](HeadForm& f) {
             f.S_TransOptionEnk->setFocus();
             QTest::keyClick(f.S_TransOptionEnk, Qt::Key_Space);
         }},
        {"an arrow",
         [](HeadForm& f) {
             f.H_TransOptionEnk->setFocus();
             QTest::keyClick(f.H_TransOptionEnk, Qt::Key_Down);
         }},
    };
    for (const auto& m : modes) {
        for (const auto& r : roads) {
            SCOPED_TRACE(testing::Message() << m.what << ", " << r.what);
            HeadForm& f = open("Ek");
            const QByteArray before = data();
            m.begin(f);
            const QString avb = Module1.Avb;
            const QStringList items = listItems();
            r.press(f);
            EXPECT_TRUE(f.H_TransOptionEnk->isChecked());
            EXPECT_FALSE(f.S_TransOptionEnk->isChecked());
            EXPECT_EQ(listItems(), items);
            EXPECT_EQ(Module1.Avb, avb);
            QTest::mouseClick(f.Command3, Qt::LeftButton);
            QTest::mouseClick(f.Command3, Qt::LeftButton);
            EXPECT_EQ(Module1.Avb, "");
            EXPECT_EQ(data(), before);
        }
    }
    // In an entry each road switches the list, and the buttons show which.
    for (const auto& r : roads) {
        SCOPED_TRACE(r.what);
        HeadForm& f = open("Ek");
        ASSERT_TRUE(choose("Uttag"));
        r.press(f);
        EXPECT_TRUE(f.S_TransOptionEnk->isChecked());
        EXPECT_FALSE(f.H_TransOptionEnk->isChecked());
        EXPECT_EQ(Module1.SOptEnk, "1");
        EXPECT_TRUE(combo()->placeholderText().contains("subtransaktion"));
    }
}

// Every handler of the row asks its one state what an event may do: in each
// work mode, each event either belongs to the mode, is ignored ("-": nothing
// of the row changes, the file least of all), or first ends the mode wholly.
// The table gives the mode each event leaves behind; a fund account, so that
// "Saldo" starts a balance.
TEST_F(RowModes, EveryHandlerAsksTheRowsState) {
    struct Mode {
        const char* avb;
        std::function<void(HeadForm&)> begin;
    };
    const Mode modes[] = {
        {"", [](HeadForm&) {}},
        {"cbonomark", [this](HeadForm&) { ASSERT_TRUE(choose("Uttag")); }},
        {"saldo", [this](HeadForm&) { clickSaldo(); }},
        {"mkg1", [this](HeadForm&) { clickRow(1); }},
        {"chg",
         [this](HeadForm& f) {
             clickRow(1);
             QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton);
             key(Qt::Key_A, Qt::ControlModifier);
             keys("1600");
         }},
        {"Fl", [](HeadForm& f) { QTest::mouseClick(f.Command2, Qt::LeftButton); }},
    };
    struct Event {
        const char* what;
        std::function<void(HeadForm&)> run;
        // The mode left behind, in the order of the modes above.
        std::array<const char*, 6> after;
    };
    const Event events[] = {
        {"a posting clicked",
         [this](HeadForm&) { clickRow(2); },
         {"mkg1", "-", "-", "mkg1", "mkg1", "Fl"}},
        {"an empty row clicked", [this](HeadForm&) { clickRow(6); }, {"", "-", "-", "", "", "-"}},
        {"the list opened and closed",
         [this](HeadForm&) {
             // A list locked in the mode does not open.
             QTest::mouseClick(combo(), Qt::LeftButton);
             if (combo()->view()->isVisible())
                 QTest::mouseClick(
                     form->windowHandle(), Qt::LeftButton, {},
                     form->Label30->mapTo(form.get(), form->Label30->rect().center()));
             activateForm();
         },
         {"", "cbonomark", "saldo", "-", "-", "-"}},
        {"a transaction chosen",
         [this](HeadForm&) { choose("Insättning"); },
         {"cbonomark", "cbonomark", "saldo", "-", "-", "-"}},
        {"the subtransaction option",
         [](HeadForm& f) { QTest::mouseClick(f.S_TransOptionEnk, Qt::LeftButton); },
         {"", "cbonomark", "saldo", "mkg1", "-", "-"}},
        {"\"Saldo\"",
         [](HeadForm& f) { QTest::mouseClick(f.Label12, Qt::LeftButton); },
         {"saldo", "-", "-", "-", "-", "-"}},
        {"an amount typed",
         [](HeadForm& f) {
             QTest::mouseClick(f.Bel_Enkel, Qt::LeftButton);
             QTest::keyClick(f.Bel_Enkel, Qt::Key_5);
         },
         {"-", "cbonomark", "saldo", "chg", "chg", "-"}},
        // Enter takes what the box shows: a marked posting's amount as its change.
        {"Enter in the amount box",
         [](HeadForm& f) { QTest::keyClick(f.Bel_Enkel, Qt::Key_Return); },
         {"-", "cbonomark", "saldo", "chg", "chg", "-"}},
    };
    // What the user sees of the row.
    const auto row = [this](HeadForm& f) {
        QStringList items;
        for (int i = 0; i < combo()->count(); ++i)
            items << combo()->itemText(i);
        return QStringList{Module1.Avb,
                           f.Command2->text(),
                           f.Command2->isEnabled() ? "armed" : "unarmed",
                           f.Command3->text(),
                           f.Bel_Enkel->text(),
                           f.Bel_Enkel->isReadOnly() ? "locked" : "open",
                           f.TransText_Enkel->text(),
                           f.S_TransOptionEnk->isChecked() ? "sub" : "main",
                           items.join('|'),
                           combo()->currentText(),
                           f.YearShow->text() + f.MonthShow->text() + f.DayShow->text(),
                           QString::number(f.MarkRecord)};
    };
    for (const Event& ev : events) {
        for (size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(testing::Message() << ev.what << " in mode '" << modes[m].avb << "'");
            HeadForm& f = open("Ek");
            const QByteArray before = data();
            modes[m].begin(f);
            ASSERT_EQ(Module1.Avb, modes[m].avb);
            const QStringList shown = row(f);
            fakes.messages->answers = {Answer::No, Answer::No};
            ev.run(f);
            if (QString(ev.after[m]) == "-")
                EXPECT_EQ(row(f), shown);
            else
                EXPECT_EQ(Module1.Avb, ev.after[m]);
            EXPECT_EQ(data(), before);
            EXPECT_FALSE(errorRoutineRan());
            // Whatever was left, the cancel ends it.
            for (int i = 0; i < 3 && !Module1.Avb.isEmpty(); ++i)
                QTest::mouseClick(f.Command3, Qt::LeftButton);
            EXPECT_EQ(Module1.Avb, "");
            EXPECT_EQ(data(), before);
            fakes.messages->answers.clear();
            titles();
        }
    }
}

} // namespace
