// The work modes of the main window: each cycle driven through the real
// window step by step, the cancel button from every mode, and the files each
// finished edit leaves.
#include "mainwindow/PostingGrid.h"
#include "mainwindow/WindowDriver.h"
#include "platform/ClickLabel.h"
#include "support/AccountFixture.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>

using namespace fyn;
using fyn::test::rec;
using fyn::test::records;
using platform::Answer;

namespace {

// What the window shows of its mode after a step.
struct Modes {
    // Expected value of Module1.Avb. The word "mkg" stands for whatever mkg() returns, so one
    // table of steps serves both account kinds.
    QString avb;
    QString editMode;
    // Expected caption of Command2, whether it is enabled, and the caption of Command3, read
    // straight from the buttons after each step.
    QString command2;
    bool command2On;
    QString command3;
};

// One user action and the mode the window must show once it has run. run checks the mode after
// each step, so a table of steps traces a whole cycle.
struct Step {
    const char* what;
    // Lambdas capture the fixture by reference, so they call its helpers against the window that
    // SetUp started.
    std::function<void()> act;
    Modes after;
};

// The parameter picks the account kind: true starts a budget account ("Bg"), false a simple one
// ("Ek"). Every test runs once for each kind.
class WorkModes : public test::WindowTest, public testing::WithParamInterface<bool> {
protected:
    // Three postings dated Jan 1, Mar 1 and Jun 1, with Jan 1 all zeros. The later fields carry
    // running sums; for example, 1500 - 500 = 1000 and 1400 - 450 = 950, and 950 - 1000 = -50 in
    // the budget's last field.
    void SetUp() override {
        // Makes the sandbox directory current before start writes the account and its register.
        WindowTest::SetUp();
        if (GetParam())
            start(account(
                "Bg",
                {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
                 rec(test::budget("2026-03-01", "2", "1500", "1400", "1500", "1400", "-100")),
                 rec(test::budget("2026-06-01", "3", "-500", "-450", "1000", "950", "-50"))}));
        else
            start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                 rec(test::enkel("2026-03-01", "2", "1500", "1500")),
                                 rec(test::enkel("2026-06-01", "3", "-500", "1000"))}));
    }

    // Module1.Avb holds a different marking value for each kind: mkg2 for a budget account, mkg1
    // for a simple one.
    QString mkg() const { return GetParam() ? "mkg2" : "mkg1"; }
    // The first record, which no test alters. It is used to build expected file contents.
    QByteArray first() const {
        return GetParam() ? rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0"))
                          : rec(test::enkel("2026-01-01", "1", "0", "0"));
    }

    // Runs each step and then compares all five mode values. EXPECT rather than ASSERT lets the
    // later steps still run, and SCOPED_TRACE names the failing step.
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act();
            const Modes& m = s.after;
            EXPECT_EQ(Module1.Avb, m.avb == "mkg" ? mkg() : m.avb);
            EXPECT_EQ(Module1.EditMode, m.editMode);
            EXPECT_EQ(form->Command2->text(), m.command2);
            EXPECT_EQ(form->Command2->isEnabled(), m.command2On);
            EXPECT_EQ(form->Command3->text(), m.command3);
        }
    }

    // The resting mode that every finished or cancelled cycle must return to.
    const Modes idle{"", "flt", "Flytta", true, "Avbryt"};
};

// Names the two instances Enkel and Budget after the parameter.
INSTANTIATE_TEST_SUITE_P(Kinds, WorkModes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("Budget") : std::string("Enkel");
                         });

TEST_P(WorkModes, NewPostingCycle) {
    // Choosing a transaction only arms the entry. Typing an amount and pressing Enter switches to
    // "inl" with Command2 captioned Lägg in, and its click writes the posting.
    run({
        {"open", [] {}, idle},
        {"working date", [&] { setDate("2026-04-01"); }, idle},
        {"transaction chosen",
         [&] { pick("Insättning"); },
         {"cbonomark", "flt", "Flytta", true, "Avbryt inmatn."}},
        {"amount typed",
         [&] { type(firstBox(), "250"); },
         {"cbonomark", "inl", "Lägg in", true, "Avbryt inmatn."}},
        {"Lägg in", [&] { form->Command2->click(); }, idle},
    });
    // The 250 dated Apr 1 falls between March and June, so every later running sum grows by 250:
    // 1500 + 250 = 1750, then 1750 - 500 = 1250. The budget's last field keeps -100 and -50
    // because both of its sums grow alike.
    const QByteArray want =
        GetParam()
            ? records({first(),
                       rec(test::budget("2026-03-01", "2", "1500", "1400", "1500", "1400", "-100")),
                       rec(test::budget("2026-04-01", "2", "250", "250", "1750", "1650", "-100")),
                       rec(test::budget("2026-06-01", "3", "-500", "-450", "1250", "1200", "-50"))})
            : records({first(), rec(test::enkel("2026-03-01", "2", "1500", "1500")),
                       rec(test::enkel("2026-04-01", "2", "250", "1750")),
                       rec(test::enkel("2026-06-01", "3", "-500", "1250"))});
    EXPECT_EQ(data(), want);
    EXPECT_EQ(Module1.AntalPoster, 4);
    // After the write, the working date is back to today's date.
    EXPECT_EQ(Module1.WorkDate, Module1.DagensDatum);
    EXPECT_TRUE(firstBox()->text().isEmpty());
    EXPECT_TRUE(firstBox()->isReadOnly());
    // Index -1 means the transaction list no longer shows a choice.
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_TRUE(form->Combo3->isEnabled());
    EXPECT_TRUE((GetParam() ? form->G2 : form->G1)->isEnabled());
    // The new posting is the third in date order, so it appears in row 2 of the grid.
    EXPECT_EQ((GetParam() ? form->G2 : form->G1)->cellText(2, 0), "2026-04-01");
    EXPECT_TRUE(titles().isEmpty()); // no question, no balance fault
}

TEST_P(WorkModes, ChangeCycle) {
    // One Yes is queued for the confirmation box that the Ändra click raises.
    fakes.messages->answers = {Answer::Yes};
    run({
        {"posting marked", [&] { clickRow(1); }, {"mkg", "rem", "Ta bort", true, "Avbryt markera"}},
        {"first key",
         [&] {
             // Selecting all first makes the key "1" replace the old amount, so after "600" the
             // box holds 1600. Command2 stays disabled until Enter ends the amount.
             verklBox()->selectAll();
             QTest::keyClick(verklBox(), Qt::Key_1);
         },
         {"chg", "chg", "Ändra", false, "Avbryt ändr."}},
        {"rest and Enter",
         [&] { type(verklBox(), "600"); },
         {"chg", "chg", "Ändra", true, "Avbryt ändr."}},
        {"Ändra, Yes", [&] { form->Command2->click(); }, idle},
    });
    EXPECT_EQ(titles(), QStringList{"Ändring av tidigare belopp"});
    // The question quotes the old amount in display form, with a space between thousands and a
    // comma before the decimals.
    EXPECT_EQ(lastBox().text, "Vill du ändra tidigare:\nVerkl. beloppet:  " +
                                  QString(GetParam() ? "1 400,00" : "1 500,00") +
                                  "  till  1 600,00  ?");
    // With 1600 in place of the old amount, the sums move on: 1600 - 500 = 1100 for the simple
    // account. For the budget, 1600 - 450 = 1150 and the differences become 100 and 150.
    const QByteArray want =
        GetParam()
            ? records({first(),
                       rec(test::budget("2026-03-01", "2", "1500", "1600", "1500", "1600", "100")),
                       rec(test::budget("2026-06-01", "3", "-500", "-450", "1000", "1150", "150"))})
            : records({first(), rec(test::enkel("2026-03-01", "2", "1600", "1600")),
                       rec(test::enkel("2026-06-01", "3", "-500", "1100"))});
    EXPECT_EQ(data(), want);
    // Changing the amount also clears the marking.
    EXPECT_EQ(form->MarkRecord, 0);
}

TEST_P(WorkModes, RemoveCycle) {
    fakes.messages->answers = {Answer::Yes};
    run({
        {"posting marked", [&] { clickRow(1); }, {"mkg", "rem", "Ta bort", true, "Avbryt markera"}},
        {"Ta bort, Yes", [&] { form->Command2->click(); }, idle},
    });
    // ASSERT, so that the text check is skipped when no box appeared at all.
    ASSERT_EQ(titles(), QStringList{"Borttagning av post"});
    EXPECT_EQ(lastBox().text, GetParam() ? "Vill du radera posten med datum: 2026-03-01\n\n"
                                           "Insättning\n\n 1 500,00 kr.,   1 400,00 kr.  ?"
                                         : "Vill du radera posten med datum: 2026-03-01\n\n"
                                           "Insättning\n\n 1 500,00 kr.  ?");
    // The last record keeps its bytes but its date: the file never shrinks.
    const QByteArray want =
        GetParam()
            ? records({first(),
                       rec(test::budget("2026-06-01", "3", "-500", "-450", "-500", "-450", "50")),
                       rec(test::budget("", "3", "-500", "-450", "1000", "950", "-50"))})
            : records({first(), rec(test::enkel("2026-06-01", "3", "-500", "-500")),
                       rec(test::enkel("", "3", "-500", "1000"))});
    // With March removed, June's sums equal its own amounts; for the budget, -450 - (-500) gives
    // 50 in the last field.
    EXPECT_EQ(data(), want);
    // Only the first posting and June's remain.
    EXPECT_EQ(Module1.AntalPoster, 2);
}

TEST_P(WorkModes, MoveCycle) {
    fakes.messages->answers = {Answer::Yes};
    // While rows are being picked, Avb is "Fl", the edit mode is empty and Command2 is disabled.
    const Modes picking{"Fl", "", "Flytta", false, "Avbryt Flytta"};
    run({
        {"Flytta", [&] { form->Command2->click(); }, picking},
        {"a row past the postings picks nothing", [&] { clickRow(5); }, picking},
        {"first row", [&] { clickRow(1); }, picking},
        {"last row (the same), Yes",
         [&] { clickRow(1); },
         {"Fl", "flt", "Nytt datum", true, "Avbryt Flytta"}},
        {"new date",
         [&] { setDate("2026-07-01"); },
         {"Fl", "flt", "Nytt datum", true, "Avbryt Flytta"}},
        {"Nytt datum", [&] { form->Command2->click(); }, idle},
    });
    EXPECT_EQ(titles(), QStringList{"Flytta rader"});
    EXPECT_TRUE(form->MoveState.isEmpty());
    EXPECT_EQ(form->HelpHold, 0);
    // March's posting moves to Jul 1, after June: -500 then +1500 ends at 1000, the same final sum
    // as before the move.
    const QByteArray want =
        GetParam()
            ? records({first(),
                       rec(test::budget("2026-06-01", "3", "-500", "-450", "-500", "-450", "50")),
                       rec(test::budget("2026-07-01", "2", "1500", "1400", "1000", "950", "-50"))})
            : records({first(), rec(test::enkel("2026-06-01", "3", "-500", "-500")),
                       rec(test::enkel("2026-07-01", "2", "1500", "1000"))});
    EXPECT_EQ(data(), want);
}

// Each mode, then the cancel button as Esc raises it (the click alone) or as
// the mouse does (pressed, then clicked).
struct CancelCase {
    // Labels the case in the failure trace.
    const char* mode;
    // True sends a real mouse click to Command3; false calls Command3_Click directly, as an Esc
    // does.
    bool mouse;
    std::function<void(test::WindowTest&)> enter; // puts the window in the mode
    // Expected Avb after the cancel, with "mkg" mapped by mkg() as in run.
    QString avbAfter;
    QString command2After;
    QString command3After;
};

// All cases run in sequence on the same window, so each must end idle before the next one starts.
TEST_P(WorkModes, CancelFromEachMode) {
    auto mark = [this] { clickRow(1); };
    auto changing = [this] {
        clickRow(1);
        // Types a new amount into the marked posting without pressing Ändra, so no question is
        // raised.
        type(verklBox(), "77");
    };
    auto moving = [this] { form->Command2->click(); };
    // The Yes is queued just before the second row click, which asks whether to move the picked
    // rows.
    auto moveRange = [this] {
        form->Command2->click();
        clickRow(0);
        fakes.messages->answers = {Answer::Yes};
        clickRow(1);
    };
    // Modes with no route through the window are set directly. CancelFlag "1" makes the next
    // cancel act on them.
    auto other = [](const char* avb) {
        return [avb](test::WindowTest&) {
            Module1.Avb = avb;
            Module1.CancelFlag = "1";
        };
    };
    // File contents before any case runs. No cancel may change them.
    const QByteArray before = data();
    // The marked March posting's amount in display form, which an Esc during a change must
    // restore.
    const QString old = GetParam() ? "1 400,00" : "1 500,00";
    const std::vector<CancelCase> cases = {
        {"cbonomark", false, [this](auto&) { pick("Uttag"); }, "", "Flytta", "Avbryt"},
        {"cbonomark, amount typed", true,
         [this](auto&) {
             pick("Uttag");
             type(firstBox(), "40");
         },
         "", "Flytta", "Avbryt"},
        {"marked", false, [&](auto&) { mark(); }, "", "Flytta", "Avbryt"},
        {"marked", true, [&](auto&) { mark(); }, "", "Flytta", "Avbryt"},
        // Esc brings the old amount back and keeps the marking...
        {"chg", false, [&](auto&) { changing(); }, "mkg", "Ta bort", "Avbryt mark."},
        // ...the mouse then clears the marking as well.
        {"chg", true, [&](auto&) { changing(); }, "", "Flytta", "Avbryt"},
        {"Fl, first row awaited", false, [&](auto&) { moving(); }, "", "Flytta", "Avbryt"},
        {"Fl, new date awaited", true, [&](auto&) { moveRange(); }, "", "Flytta", "Avbryt"},
        {"trny", false, other("trny"), "", "Flytta", "Avbryt"},
        {"budg", false, other("budg"), "", "Flytta", "Avbryt"},
        {"subtrch, nothing marked", false, other("subtrch"), "", "Flytta", "Avbryt"},
        {"subtrch, marked", false,
         [&](auto& t) {
             mark();
             other("subtrch")(t);
         },
         "", "Flytta", "Avbryt"},
        {"trbyt", false,
         [&](auto& t) {
             mark();
             other("trbyt")(t);
         },
         "mkg", "Ta bort", "Avbryt markera"},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.mouse ? " / mouse" : " / Esc"));
        c.enter(*this);
        if (c.mouse)
            QTest::mouseClick(form->Command3, Qt::LeftButton);
        else
            form->Command3_Click();
        EXPECT_EQ(Module1.Avb, c.avbAfter == "mkg" ? mkg() : c.avbAfter);
        EXPECT_EQ(form->Command2->text(), c.command2After);
        EXPECT_TRUE(form->Command2->isEnabled());
        EXPECT_EQ(form->Command3->text(), c.command3After);
        EXPECT_TRUE(form->MoveState.isEmpty());
        EXPECT_EQ(data(), before); // a cancel writes nothing
        // Only cases that keep the marking reach these checks; an Esc during a change must also
        // undo the typed amount.
        if (c.avbAfter == "mkg") {
            EXPECT_GT(form->MarkRecord, 0);
            if (QString(c.mode) == "chg") {
                EXPECT_EQ(verklBox()->text(), old);
                EXPECT_EQ(form->VerklBelText, form->VerklBelOld);
                EXPECT_EQ(Module1.EditMode, "rem");
                EXPECT_EQ(Module1.BelEditFlag, 0);
            }
            // Re-arms the cancel so that this second call clears the marking. With "0" it would
            // leave the marking in place.
            Module1.CancelFlag = "1";
            form->Command3_Click(); // leave the marking for the next case
        }
        // Whatever the mode, every case ends idle with the controls usable again.
        EXPECT_EQ(form->MarkRecord, 0);
        EXPECT_EQ(Module1.EditMode, "flt");
        EXPECT_TRUE(form->Combo3->isEnabled());
        EXPECT_TRUE(form->Picture1->isEnabled());
        EXPECT_TRUE((GetParam() ? form->G2 : form->G1)->isEnabled());
        EXPECT_TRUE(firstBox()->isReadOnly());
        EXPECT_TRUE(firstBox()->isEnabled());
        EXPECT_EQ(Module1.WorkDate, Module1.DagensDatum);
    }
}

// Esc as a key reaching the window: the cancel button's click, and no more.
TEST_P(WorkModes, EscCancelsThroughTheWindow) {
    // Key events go to the focused widget, so the window must be active for the Esc to reach it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Sends Esc to the focused control, or to the form when nothing has focus.
    auto esc = [this] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), Qt::Key_Escape);
    };
    const QString old = GetParam() ? "1 400,00" : "1 500,00";
    // After an Esc undoes a change, Command3 reads Avbryt mark., not the Avbryt markera that a
    // fresh marking shows.
    const Modes marked{"mkg", "rem", "Ta bort", true, "Avbryt mark."};
    run({
        {"transaction chosen, amount typed",
         [&] {
             pick("Uttag");
             type(firstBox(), "40");
         },
         {"cbonomark", "inl", "Lägg in", true, "Avbryt inmatn."}},
        {"Esc undoes the entry", esc, idle},
        {"posting marked", [&] { clickRow(1); }, {"mkg", "rem", "Ta bort", true, "Avbryt markera"}},
        {"Esc clears the marking", esc, idle},
        {"amount being changed",
         [&] {
             // Keys without Enter: the change stays open, with Command2 disabled.
             clickRow(1);
             verklBox()->selectAll();
             QTest::keyClicks(verklBox(), "77");
         },
         {"chg", "chg", "Ändra", false, "Avbryt ändr."}},
        {"Esc brings the old amount back", esc, marked},
        {"a second Esc keeps the marking", esc, marked},
    });
    // Both Esc presses leave the old amount shown and the posting still marked.
    EXPECT_EQ(verklBox()->text(), old);
    EXPECT_GT(form->MarkRecord, 0);
}

TEST_P(WorkModes, BudgetingAndBalanceEntryEndIdleAndRearmTheCancelButton) {
    // Budgeting has no route through the window here, so its mode is set directly.
    Module1.Avb = "budg";
    Module1.CancelFlag = "1";
    form->Command3_Click();
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(Module1.CancelFlag, ""); // not "0": the next Esc runs the dispatcher again

    if (GetParam())
        return; // a fund account is a simple account
    // Balance entry is also set by hand: the flag, the label caption and Avb "saldo". The cancel
    // must undo all three.
    form->SaldoInFlag = "1";
    form->Label11->setText("Nytt Saldo");
    Module1.Avb = "saldo";
    form->Command3_Click();
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(form->SaldoInFlag, "0");
    EXPECT_EQ(form->Label11->text(), "Belopp");
    EXPECT_EQ(form->Command2->text(), "Flytta");
    EXPECT_EQ(Module1.EditMode, "flt");
}

TEST_P(WorkModes, NothingHappensWithoutAModeOrAFlag) {
    const QByteArray before = data();
    // A move waiting for its first row: the button has nothing to do.
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    // An empty edit mode shows that the move is waiting for its first row.
    ASSERT_EQ(Module1.EditMode, "");
    // A direct Command2 click in this state must keep the move waiting on "First" and raise no
    // box.
    form->Command2_Click();
    EXPECT_EQ(Module1.Avb, "Fl");
    EXPECT_EQ(form->MoveState, "First");
    EXPECT_TRUE(titles().isEmpty());
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    EXPECT_EQ(Module1.Avb, "");

    // Marks a posting so that the next cancel has something it could clear.
    clickRow(1);

    // "0" makes the cancel a no-op, so the marking and the file stay as they were.
    Module1.CancelFlag = "0";
    form->Command3_Click(); // Esc after the dispatcher has run
    EXPECT_EQ(Module1.Avb, mkg());
    EXPECT_EQ(data(), before);
}

// ---- The idle cancel ----------------------------------------------------------------

using IdleCancel = test::WindowTest;

TEST_F(IdleCancel, GoesToTheLastPostingOnOrBeforeTheWorkingDate) {
    std::vector<QByteArray> postings;
    // Thirty daily postings of 10 each, whose sums grow by 10; for example, the fifth, dated Jan
    // 5, carries 50.
    for (int i = 0; i < 30; ++i)
        postings.push_back(rec(test::enkel(QDate(2026, 1, 1).addDays(i).toString("yyyy-MM-dd"), "2",
                                           "10", QString::number(10 * (i + 1)))));
    HeadForm& f = start(account("Ek", postings));
    ASSERT_EQ(f.VScroll1->value(), 21); // the last ten
    setDate("2026-01-05");
    // An idle cancel scrolls to the working date and then resets that date and PostNr.
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    EXPECT_EQ(f.VScroll1->value(), 4); // posting 5 on the second row
    EXPECT_EQ(f.G1->cellText(1, 0), "2026-01-05");
    EXPECT_EQ(Module1.WorkDate, Module1.DagensDatum);
    EXPECT_EQ(Module1.PostNr, 0);
}

} // namespace
