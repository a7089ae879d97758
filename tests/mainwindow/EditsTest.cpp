// The posting edits as the window runs them: refusals that write nothing, the
// balance check with its offer to recount, [Bekräfta], and the budget template.
#include "core/Paths.h"
#include "mainwindow/NyKontoForm.h"
#include "mainwindow/WindowDriver.h"

#include "platform/ClickLabel.h"

#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

using namespace fyn;
using fyn::test::mall;
using fyn::test::readFile;
using fyn::test::rec;
using fyn::test::records;
using platform::Answer;

namespace {

using Edits = test::WindowTest;

// ---- Refused edits write nothing -------------------------------------------------------

TEST_F(Edits, AnInsertOverTheLimitOrTooLongWritesNothing) {
    // Each case is one insertion that must be refused: the date it is put at, the transaction, the
    // amount typed, and the title of the one message box expected. With the fixture's last balance
    // at 99 999 000, an insertion of 1000 anywhere lifts that balance to 100 000 000.
    const struct {
        const char* date;
        const char* trans;
        const char* typed;
        const char* box;
    } cases[] = {
        {"2026-02-01", "Insättning", "1000", "Överskriden max-nivå"}, // a later balance
        {"2026-12-09", "Insättning", "1000", "Överskriden max-nivå"}, // the new last balance
        {"2026-02-01", "Uttag", "10000000", "För långt belopp"},      // a balance "-10000000,01"
    };
    // Both kinds of account run the same cases. The first posting starts at -0,01, so the second
    // posting's amount of 99 999 000,01 brings the balance to exactly 99 999 000.
    for (const char* slag : {"Ek", "Bg"}) {
        // The window is dropped and every account closed, so the second kind starts from a fresh
        // window and not from the first kind's state.
        form.reset();
        ledger::account().closeAll();
        start(account(slag,
                      {slag == QString("Ek") ? rec(test::enkel("2026-01-01", "1", "-0,01", "-0,01"))
                                             : rec(test::budget("2026-01-01", "1", "-0,01", "-0,01",
                                                                "-0,01", "-0,01", "0")),
                       slag == QString("Ek")
                           ? rec(test::enkel("2026-03-01", "2", "99999000,01", "99999000"))
                           : rec(test::budget("2026-03-01", "2", "99999000,01", "99999000,01",
                                              "99999000", "99999000", "0"))}));
        // The account data and the budget template are taken once per kind. Every refused case in
        // the loop must leave both byte for byte as they were, so no case disturbs the next.
        const QByteArray before = data();
        const QByteArray template_ = bmall();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << slag << " " << c.date << " " << c.typed);
            setDate(c.date);
            pick(c.trans);
            type(firstBox(), c.typed);
            form->Command2->click();
            EXPECT_EQ(titles(), QStringList{c.box});
            EXPECT_EQ(data(), before);
            EXPECT_EQ(bmall(), template_);
            // Beyond the files, the refusal must undo the entry: there are still two postings, Avb
            // holds no entry, the button reads "Flytta" again and the transaction list is enabled
            // again.
            EXPECT_EQ(Module1.AntalPoster, 2);
            EXPECT_EQ(Module1.Avb, "");
            EXPECT_EQ(form->Command2->text(), "Flytta");
            EXPECT_TRUE(form->Combo3->isEnabled());
        }
    }
}

// Removing the only posting is asked in two steps. Yes removes the posting, and No then keeps the
// account. The test expects the file unchanged and the mark cleared, so the lone posting stays.
TEST_F(Edits, TheOnlyPostingStaysWhenTheAccountIsToStay) {
    HeadForm& f = start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0"))}));
    const QByteArray before = data();
    clickRow(0);
    fakes.messages->answers = {Answer::Yes, Answer::No}; // remove it, but keep the account
    f.Command2->click();
    EXPECT_EQ(titles(), QStringList({"Borttagning av post", "Ta bort konto ? ?"}));
    EXPECT_EQ(data(), before);
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(f.MarkRecord, 0);
}

// A No to the removal question leaves the file as it was and ends the marking. The working date
// ends equal to DagensDatum.
TEST_F(Edits, RemovalAnsweredNoWritesNothing) {
    HeadForm& f = start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                       rec(test::enkel("2026-03-01", "2", "1500", "1500"))}));
    const QByteArray before = data();
    clickRow(1);
    fakes.messages->answers = {Answer::No};
    f.Command2->click();
    EXPECT_EQ(data(), before);
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(Module1.WorkDate, Module1.DagensDatum);
}

// Two refusals are tried on one marked posting. Retyping its own 1500 gives the "nothing changed"
// notice and keeps the posting marked, with the box reformatted to "1 500,00". Typing 1499 then
// asks a Yes/No question, and No keeps 1500 as the amount to store.
TEST_F(Edits, AChangeToTheSameAmountOrAnsweredNoWritesNothing) {
    HeadForm& f = start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                       rec(test::enkel("2026-03-01", "2", "1500", "1500"))}));
    const QByteArray before = data();
    clickRow(1);
    retype(f.Bel_Enkel, "1500");
    f.Command2->click();
    EXPECT_EQ(titles(), QStringList{"Ändring av tidigare belopp"});
    EXPECT_EQ(lastBox().text, "Ingen ändring utförd !");
    EXPECT_EQ(Module1.Avb, "mkg1"); // still marked, the old amount back
    EXPECT_EQ(f.Bel_Enkel->text(), "1 500,00");

    fakes.messages->answers = {Answer::No};
    retype(f.Bel_Enkel, "1499");
    f.Command2->click();
    EXPECT_EQ(lastBox().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(Module1.Avb, "mkg1");
    EXPECT_EQ(f.VerklBelText, "1500");
    EXPECT_EQ(data(), before);
}

// Balances run 0, 90 000 000, 40 000 000 and 90 000 000. The move takes the withdrawal of record 3
// to a date after record 4.
TEST_F(Edits, AMoveThatWouldBreakTheLimitMovesNothing) {
    HeadForm& f =
        start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                             rec(test::enkel("2026-02-01", "2", "90000000", "90000000")),
                             rec(test::enkel("2026-03-01", "3", "-50000000", "40000000")),
                             rec(test::enkel("2026-04-01", "2", "50000000", "90000000"))}));
    const QByteArray before = data();
    // The first press starts the move. The two clicks on row 2 pick that one posting as the range,
    // and the Yes answers the "Flytta rader" question asked at the second click.
    f.Command2->click();
    clickRow(2);
    fakes.messages->answers = {Answer::Yes};
    clickRow(2);
    setDate("2026-05-01"); // the withdrawal after the last deposit: 140 000 000 between
    f.Command2->click();
    // The limit is checked before anything is written: the file is unchanged, and both the grid
    // and the list are enabled again.
    EXPECT_EQ(titles(), (QStringList{"Flytta rader", "Överskriden max-nivå"}));
    EXPECT_EQ(data(), before);
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_TRUE(f.G1->isEnabled());
    EXPECT_TRUE(f.Combo3->isEnabled());
}

// With a single posting there is no range to pick. The press moves it at once to the working date,
// rewriting only its date and showing the new date in the grid.
TEST_F(Edits, MovingTheOnlyPostingChangesItsDate) {
    HeadForm& f =
        start(account("Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0"))}));
    setDate("2026-02-02");
    f.Command2->click();
    EXPECT_EQ(data(), rec(test::budget("2026-02-02", "1", "0", "0", "0", "0", "0")));
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(f.G2->cellText(0, 0), "2026-02-02");
}

// Each case retypes the amount of a marked posting and reads the question. Transaction 3 is a
// withdrawal, so the typed 2600000 is signed to -2 600 000 to match the stored -2 500 000.
TEST_F(Edits, TheChangeQuestionShowsEveryDigit) {
    const struct {
        const char* trans;
        const char* stored;
        const char* typed;
        const char* question;
    } cases[] = {
        {"2", "2500000", "2600000", "2 500 000,00  till  2 600 000,00"},
        {"3", "-2500000", "2600000", "-2 500 000,00  till  -2 600 000,00"},
        {"2", "250", "260", " 250,00  till   260,00"}, // a blank to spare
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case needs its own stored amount, so the window and accounts are reset and the
        // account is built anew.
        form.reset();
        ledger::account().closeAll();
        HeadForm& f =
            start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                 rec(test::enkel("2026-03-01", c.trans, c.stored, c.stored))}));
        clickRow(1);
        retype(f.Bel_Enkel, c.typed);
        // The question is answered No, so only its text is checked and the file is left alone.
        fakes.messages->answers = {Answer::No};
        f.Command2->click();
        EXPECT_EQ(lastBox().text,
                  QString("Vill du ändra tidigare:\nVerkl. beloppet:  ") + c.question + "  ?");
    }
}

TEST_F(Edits, AMoveSetsTheGridOnItsLastPostingAndChecksFromWhereItTook) {
    // Forty postings a day apart; record 10's balance is one krona short.
    std::vector<QByteArray> postings;
    // The bool (i == 10) is subtracted as 0 or 1, so only record 10 is one krona short: 99 where
    // 100 would follow.
    for (int i = 1; i <= 40; ++i)
        postings.push_back(rec(test::enkel(QDate(2026, 1, 1).addDays(i - 1).toString("yyyy-MM-dd"),
                                           "2", "10", QString::number(10 * i - (i == 10)))));
    HeadForm& f = start(account("Ek", postings));
    setDate("2026-01-03");
    // A click on the day label searches the date the labels show, and the grid's row 1 then holds
    // that date's posting.
    QTest::mouseClick(f.findChild<platform::ClickLabel*>("DayShow"), Qt::LeftButton); // search
    ASSERT_EQ(f.G1->cellText(1, 0), "2026-01-03");
    f.Command2->click(); // "Flytta", records 3..5
    clickRow(1);
    fakes.messages->answers = {Answer::Yes, Answer::No}; // move them; no recount
    clickRow(3);
    setDate("2026-01-20");
    // The press takes the three picked postings to the new date.
    f.Command2->click();                // "Nytt datum": after record 20, now records 18..20
    EXPECT_EQ(f.VScroll1->value(), 19); // record 20 on the grid's second row
    // The balance 200,00 on row 1 is twenty postings of 10 each, the moved ones included, so that
    // row shows the last moved posting.
    EXPECT_EQ(f.G1->cellText(1, 0), "2026-01-20");
    EXPECT_EQ(f.G1->cellText(1, 3), "200,00");
    // Record 10, now 7, lies between where the postings were and where they went.
    ASSERT_EQ(titles(), (QStringList{"Flytta rader", "Saldo-kontroll", "Servicemeddelande"}));
    // The check runs from where the postings were taken, so it reaches the short record and names
    // it by its own date in the second message, the balance check's question.
    EXPECT_TRUE(fakes.messages->calls[1].text.contains("Datum: 2026-01-10\n"));
}

// After a date search the working date is today again while the grid stays
// at the date searched. Every road that puts a posting at the working date
// shows that date in the labels from the moment it starts, so the date shown
// when the posting is put in is the date it gets.
TEST_F(Edits, AfterADateSearchEveryNewOrMovedPostingGetsTheDateTheLabelsShow) {
    const auto label = [&](const char* name) {
        return form->findChild<platform::ClickLabel*>(name);
    };
    const auto shown = [&] {
        return form->YearShow->text() + "-" + form->MonthShow->text() + "-" + form->DayShow->text();
    };
    const auto dayBack = [&] { QTest::mouseClick(label("DayMinus"), Qt::LeftButton); };
    // Three steps back from today, 2026-12-09, put the labels on 2026-12-06 before the search.
    const auto search = [&] {
        for (int i = 0; i < 3; ++i)
            dayBack();
        QTest::mouseClick(label("DayShow"), Qt::LeftButton);
        // Idle, the labels keep the date searched; under an entry, its date.
        EXPECT_EQ(shown(), Module1.Avb.isEmpty() ? "2026-12-06" : Module1.WorkDate);
        EXPECT_EQ(Module1.WorkDate, "2026-12-09");
    };
    // The box is clicked before typing, as a user does, so focus is in the box when the keys
    // arrive.
    const auto amount = [&](QLineEdit* box, const char* text) {
        QTest::mouseClick(box, Qt::LeftButton);
        type(box, text);
    };
    // A new account's first posting is put in by the account dialog's OK.
    const auto newAccount = [&] {
        // The dialog's account name "Spar" matches the account field of the "a new account" road,
        // so that road's last posting is read from that account's file.
        NyKontoForm& dlg = form->nyKontoForm();
        ASSERT_TRUE(dlg.isVisible());
        QTest::keyClicks(dlg.Text1, "Spar");
        QTest::keyClicks(dlg.Text2, "77-1");
        QTest::mouseClick(dlg.Option2, Qt::LeftButton);
        fakes.messages->answers = {Answer::Yes, Answer::No}; // the summary; no more accounts
        QTest::mouseClick(dlg.Command1, Qt::LeftButton);
    };
    const struct {
        const char* road;
        const char* slag;
        std::function<void()> toPut;         // from the search to the click that puts it in
        std::function<void()> put = nullptr; // that click, when not "Command2"'s
        const char* account = nullptr;       // where the posting goes, when not the open one
        bool lone = false;                   // the account holds one posting only
    } roads[] = {
        {"a new posting", "Ek",
         [&] {
             search();
             ASSERT_TRUE(choose("Insättning"));
             amount(form->Bel_Enkel, "50");
         }},
        {"a new budget posting", "Bg",
         [&] {
             search();
             ASSERT_TRUE(choose("Insättning"));
             amount(form->BudgBel_Budget, "50");
         }},
        {"a posting begun with its subtransaction", "Ek",
         [&] {
             search();
             QTest::mouseClick(form->S_TransOptionEnk, Qt::LeftButton);
             ASSERT_TRUE(choose("Mat"));
             QTest::mouseClick(form->H_TransOptionEnk, Qt::LeftButton);
             ASSERT_TRUE(choose("Insättning"));
             amount(form->Bel_Enkel, "50");
         }},
        {"a fund account's new balance", "Ek",
         [&] {
             search();
             QTest::mouseClick(form->Label12, Qt::LeftButton);
             amount(form->Bel_Enkel, "2000");
         }},
        {"a move", "Ek",
         [&] {
             search();
             QTest::mouseClick(form->Command2, Qt::LeftButton); // "Flytta"
             clickRow(1);
             fakes.messages->answers = {Answer::Yes, Answer::No}; // move it; no recount
             clickRow(1);
         }},
        // A lone posting moves at the press itself, to the day the labels show.
        {"a lone posting moved", "Ek", [&] { search(); }, nullptr, nullptr, true},
        {"a search while an entry is under way", "Ek",
         [&] {
             ASSERT_TRUE(choose("Insättning"));
             search();
             amount(form->Bel_Enkel, "50");
         }},
        {"a new account", "Ek",
         [&] {
             search();
             fakes.messages->answers = {Answer::Yes}; // add an account
             QTest::mouseClick(form->Text10, Qt::LeftButton);
         },
         newAccount, "Spar"},
    };
    // Each road starts from a fresh window and fresh accounts, so no entry, mark or date from the
    // road before carries over.
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        form.reset();
        ledger::account().closeAll();
        // The lone account holds one posting. The others hold a start posting and one on
        // 2026-11-20, so any posting dated in December is stored last.
        test::FixtureAccount a =
            r.lone ? account("Ek", {rec(test::enkel("2026-11-20", "1", "10", "10"))})
            : r.slag == QString("Ek")
                ? account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                 rec(test::enkel("2026-11-20", "2", "10", "10"))})
                : account("Bg",
                          {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
                           rec(test::budget("2026-11-20", "2", "10", "10", "10", "10", "0"))});
        a.trans.push_back({"Ändrad kurs", " "});
        start(a);
        r.toPut();
        // The date is read after the road is set up and before the click that puts the posting in,
        // so the stored date is compared with what the user saw. A lone posting goes to the
        // searched 2026-12-06 while the working date is today, so only the other roads must show
        // the working date.
        const QString date = shown();
        if (!r.lone) {
            EXPECT_EQ(date, Module1.WorkDate);
        }
        if (r.put) {
            r.put();
        } else {
            // Without a put step of its own, the road's posting goes in by Command2, which must be
            // enabled by then.
            ASSERT_TRUE(form->Command2->isEnabled());
            QTest::mouseClick(form->Command2, Qt::LeftButton);
        }
        // The posting put in or moved is the last, dated as the labels showed.
        const QByteArray file = r.account ? readFile(accountFile(r.account, "KontoData")) : data();
        // A simple posting's record is 43 bytes and a budget posting's 77. Each begins with its
        // 10-character date, so the last record's first 10 bytes are the date it was given.
        const QByteArray last = file.right(r.slag == QString("Ek") ? 43 : 77);
        EXPECT_EQ(last.left(10), date.toLatin1());
        // A new account holds only its first posting, and a lone posting stays alone. A move keeps
        // the fixture's two postings, and every other road adds a third.
        EXPECT_EQ(Module1.AntalPoster, r.account || r.lone           ? 1
                                       : r.road == QString("a move") ? 2
                                                                     : 3);
    }
}

// ---- Budget postings: confirmation status and the template ------------------------------

TEST_F(Edits, ABudgetPostingIsConfirmedWhenDatedTodayOrEarlier) {
    // The second posting, dated 2026-12-01 with a blank status, is planned, so only the confirmed
    // start posting gives the template its one entry.
    HeadForm& f = start(account(
        "Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
               rec(test::budget("2026-12-01", "3", "-95", "-95", "-95", "-95", "0", " "))}));
    // The template is learned from the confirmed postings when the account opens.
    EXPECT_EQ(bmall(), mall("1", "0", "01", "01"));
    EXPECT_EQ(Module1.MallAntal, 1);

    // The insertion of 105 follows the planned posting's balances: budget and actual both become
    // -95 + 105 = 10, with a difference of 0. It is stored with the blank status.
    setDate("2026-12-10"); // tomorrow: planned, nothing learned
    pick("Insättning");
    type(f.BudgBel_Budget, "105");
    f.Command2->click();
    EXPECT_EQ(data().mid(2 * 77),
              rec(test::budget("2026-12-10", "2", "105", "105", "10", "10", "0", " ")));
    EXPECT_EQ(bmall(), mall("1", "0", "01", "01"));

    // Changing the planned posting of 2026-12-01 confirms it and teaches the template.
    fakes.messages->answers = {Answer::Yes};
    // Retyping the actual amount to 100 makes it -100 under the withdrawal, with an actual balance
    // of -100 and a difference of -5. The next posting's actual balance follows as -100 + 105 = 5,
    // with the same difference. The Yes answers the change question.
    clickRow(1);
    retype(f.VerklBel_Budget, "100");
    f.Command2->click();
    EXPECT_EQ(data().mid(77, 2 * 77),
              rec(test::budget("2026-12-01", "3", "-95", "-100", "-95", "-100", "-5", "*")) +
                  rec(test::budget("2026-12-10", "2", "105", "105", "10", "5", "-5", " ")));
    EXPECT_EQ(bmall(), mall("1", "0", "01", "01") + mall("3", "110", "12", "01"));
    EXPECT_EQ(Module1.MallAntal, 2);
}

// The steppers stay live while a posting is marked; the posting's own date
// decides, not where they have moved the working date.
TEST_F(Edits, AMarkedPostingIsJudgedByItsOwnDate) {
    // The posting is dated 2026-12-20. Eleven steps back from there reach 2026-12-09, today, and
    // the change is still stored with the blank status.
    HeadForm& f = start(account(
        "Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
               rec(test::budget("2026-12-20", "3", "-95", "-95", "-95", "-95", "0", " "))}));
    // The template is taken before the change, so the later comparison shows that a posting still
    // planned teaches it nothing.
    const QByteArray template_ = bmall();
    auto markAndStepToToday = [&] {
        clickRow(1);
        for (int i = 0; i < 11; ++i)
            QTest::mouseClick(f.findChild<platform::ClickLabel*>("DayMinus"), Qt::LeftButton);
        ASSERT_EQ(Module1.WorkDate, "2026-12-09");
    };
    markAndStepToToday();
    fakes.messages->answers = {Answer::Yes};
    retype(f.VerklBel_Budget, "100");
    f.Command2->click();
    EXPECT_EQ(data().mid(77),
              rec(test::budget("2026-12-20", "3", "-95", "-100", "-95", "-100", "-5", " ")));
    EXPECT_EQ(bmall(), template_); // still planned: nothing learned

    markAndStepToToday();
    fakes.messages->answers = {Answer::No};
    // With the posting still marked, the press removes it and asks first. The No keeps it, and the
    // question names the posting's date, not the working date.
    f.Command2->click(); // "Ta bort"
    EXPECT_EQ(lastBox().title, "Borttagning av post");
    EXPECT_TRUE(lastBox().text.startsWith("Vill du radera posten med datum: 2026-12-20\n"));
}

// The posting of 2026-12-20 carries the blank planned status, so "Bekräfta" is enabled once it is
// marked.
TEST_F(Edits, BekraftaConfirmsTheMarkedPostingOnYes) {
    HeadForm& f = start(account(
        "Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
               rec(test::budget("2026-12-20", "2", "110", "110", "110", "110", "0", " "))}));
    const QByteArray before = data();
    const QByteArray template_ = bmall();

    clickRow(1);
    ASSERT_TRUE(f.Command1->isEnabled());
    fakes.messages->answers = {Answer::No};
    // No leaves the file, the template and the mark as they were.
    f.Command1->click();
    EXPECT_EQ(lastBox().title, "Bekräfta belopp");
    EXPECT_EQ(lastBox().text, "Vill du verifiera beloppen:\n  110,00 kr.     110,00 kr.\n"
                              "som verkliga ?");
    EXPECT_EQ(data(), before);
    EXPECT_EQ(bmall(), template_);
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_EQ(f.MarkRecord, 0);

    clickRow(1);
    fakes.messages->answers = {Answer::Yes};
    // Yes rewrites the posting without the blank status, adds one template entry, ends the entry
    // and disables the button again.
    f.Command1->click();
    EXPECT_EQ(data(), rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")) +
                          rec(test::budget("2026-12-20", "2", "110", "110", "110", "110", "0")));
    EXPECT_EQ(bmall(), template_ + mall("2", "100", "12", "20"));
    EXPECT_EQ(Module1.Avb, "");
    EXPECT_FALSE(f.Command1->isEnabled());
    EXPECT_EQ(f.G2->fore(1, 2), kBlack); // confirmed: no longer blue
}

// Of the four postings, only 2025-03-05 is both dated last year and confirmed. The 2024 posting is
// too old, 2025-07-01 carries the blank planned status, and the 2026 posting is this year's.
TEST_F(Edits, TheTemplateIsLearnedFromLastYearWhenTheAccountOpens) {
    const QByteArray data2025 =
        rec(test::budget("2025-03-05", "2", "500", "495", "500", "495", "-5"));
    start(account("Bg",
                  {rec(test::budget("2024-05-01", "3", "-90", "-90", "-90", "-90", "0")), data2025,
                   rec(test::budget("2025-07-01", "3", "-20", "-20", "480", "475", "-5", " ")),
                   rec(test::budget("2026-02-01", "2", "10", "10", "490", "485", "-5"))}));
    // Only last year's confirmed postings count.
    EXPECT_EQ(bmall(), mall("2", "480", "03", "05"));
    EXPECT_EQ(Module1.MallAntal, 1);
}

// With only its start posting, the account gets no template: bmall stays empty and MallAntal is 0.
TEST_F(Edits, NoTemplateIsBuiltForAnAccountWithOnePosting) {
    start(account("Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0"))}));
    EXPECT_EQ(bmall(), "");
    EXPECT_EQ(Module1.MallAntal, 0);
}

// ---- The balance check --------------------------------------------------------------------

class BalanceCheck : public test::WindowTest {
protected:
    // Record 3's balance is one krona short, and record 4 carries the fault on.
    HeadForm& damaged() {
        // Balances should run 0, 1500, 1000 and 1100; record 3 stores 999 and record 4 stores
        // 1099.
        return start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                                    rec(test::enkel("2026-03-01", "2", "1500", "1500")),
                                    rec(test::enkel("2026-06-01", "3", "-500", "999")),
                                    rec(test::enkel("2026-08-01", "2", "100", "1099"))}));
    }
    // Inserts 250 on 2026-02-01, which runs the check from the new posting.
    void insertBefore() {
        // The insert is dated before record 2, so every later stored balance is raised by 250.
        // Record 4 then holds 1249 where the recount expects 1250, and that pair is what the
        // question shows.
        setDate("2026-02-01");
        pick("Insättning");
        type(form->Bel_Enkel, "250");
        form->Command2->click();
    }
    // Builds the account as it stands after insertBefore, with the balances of records 4 and 5 as
    // arguments. The first three records are the same whether or not the fault is recounted.
    QByteArray withInsert(const QString& saldo4, const QString& saldo5) const {
        return records({rec(test::enkel("2026-01-01", "1", "0", "0")),
                        rec(test::enkel("2026-02-01", "2", "250", "250")),
                        rec(test::enkel("2026-03-01", "2", "1500", "1750")),
                        rec(test::enkel("2026-06-01", "3", "-500", saldo4)),
                        rec(test::enkel("2026-08-01", "2", "100", saldo5))});
    }
};

// Yes recounts from the faulty posting: records 4 and 5 get 1250 and 1350, the grid shows the new
// 1 350,00, and the service message follows the question.
TEST_F(BalanceCheck, YesRecountsFromTheFaultAndTheFileIsRight) {
    damaged();
    fakes.messages->answers = {Answer::Yes};
    insertBefore();
    EXPECT_EQ(titles(), (QStringList{"Saldo-kontroll", "Servicemeddelande"}));
    const auto& question = fakes.messages->calls[0];
    EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(question.text, "Programmet har hittat ett summeringsfel i\n"
                             "datafilen, vid kontrollräkning !\n"
                             "Felet är lokaliserat till:\n\n"
                             "Datum: 2026-06-01\n"
                             "Transaktion: Uttag\n"
                             "Belopp: -  500,00\n\n"
                             "Upptäckt saldoskillnad:\n"
                             " 1 249,00 till  1 250,00\n\n"
                             "Felet kan åtgärdas genom en om-\n"
                             "räkningsprocedur av datafilen fr o m\n"
                             "posten före den felaktiga !\n\n"
                             "Vill du att omräkningen utföres ?");
    EXPECT_EQ(lastBox().text, "Om felet upprepas, v g kontakta\nprogramleverantör !");
    EXPECT_EQ(data(), withInsert("1250", "1350"));
    EXPECT_EQ(form->G1->cellText(4, 3), "1 350,00");
    EXPECT_EQ(Module1.Avb, "");
}

// No keeps the shifted but uncorrected balances 1249 and 1349 in the file, while the same two
// message boxes still show.
TEST_F(BalanceCheck, NoLeavesTheFaultAndShowsTheServiceMessage) {
    damaged();
    fakes.messages->answers = {Answer::No};
    insertBefore();
    EXPECT_EQ(titles(), (QStringList{"Saldo-kontroll", "Servicemeddelande"}));
    EXPECT_EQ(Module1.HuvudTrans, ""); // the entry is reset after the check named the posting
    EXPECT_EQ(data(), withInsert("1249", "1349"));
}

// Record 3's actual balance is stored as 55 where 90 - 40 = 50 follows. Removing record 2 takes 90
// off, leaving 55 - 90 = -35 where the recount gives -40.
TEST_F(BalanceCheck, ABudgetFaultNamesTheBalanceThatFailed) {
    start(account("Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
                         rec(test::budget("2026-03-01", "2", "100", "90", "100", "90", "-10")),
                         rec(test::budget("2026-04-01", "3", "-40", "-40", "60", "55", "-5")),
                         rec(test::budget("2026-05-01", "2", "10", "10", "70", "65", "-5"))}));
    // The first Yes removes the posting and the second has the following balances recounted.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    clickRow(1);
    form->Command2->click(); // remove posting 2: the check runs from there
    EXPECT_EQ(titles(),
              (QStringList{"Borttagning av post", "Saldo-kontroll", "Servicemeddelande"}));
    const QString question = fakes.messages->calls[1].text;
    EXPECT_TRUE(question.contains("Budgetbelopp: -  40,00\nVerkl.belopp: -  40,00\n\n"
                                  "Upptäckt skillnad verkl. saldo:\n-  35,00 till -  40,00\n"))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith("Vill du att omräkningen sker ?"));
    EXPECT_EQ(data(),
              records({rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
                       rec(test::budget("2026-04-01", "3", "-40", "-40", "-40", "-40", "0")),
                       rec(test::budget("2026-05-01", "2", "10", "10", "-30", "-30", "0")),
                       rec(test::budget("", "2", "10", "10", "70", "65", "-5"))}));
}

TEST_F(BalanceCheck, AFieldThatIsNoNumberEndsInTheErrorRoutine) {
    // No error report, when the grid reads the field and when the check does.
    fakes.messages->answers = {Answer::No, Answer::No};
    // Record 2's balance "15x0" is no number, so reading it fails both in the grid and in the
    // check.
    start(account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                         rec(test::enkel("2026-03-01", "2", "1500", "15x0"))}));
    // PostNr is set to 1 before the check is called straight on the form, and the error text then
    // names post 2 of KontoData.
    Module1.PostNr = 1;
    form->SaldoKontroll_Enkel();
    EXPECT_EQ(lastBox().title, "Felspec. = Type mismatch");
    EXPECT_TRUE(Module1.FelText.startsWith("Ett fel har uppstått i subrutinen SaldoKontroll_Enkel\n"
                                           "vid kontrollräkning av kontoposter från\n"
                                           "Felet finns i KontoData, post 2\n"));
    EXPECT_TRUE(Module1.FelDump.startsWith(QString("Fel i rutinen Saldokontroll_Enkel") +
                                           QChar(0xA6) + " vid kontrollräkning"));
}

} // namespace
