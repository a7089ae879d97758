// The output dialog's frame, used with the mouse and the keyboard: opening and
// closing beside the main window, the account choice, the check boxes, the
// destinations and the cancel button's states.
#include "core/PosFil.h"
#include "core/Records.h"
#include "output/OutputDriver.h"
#include "platform/ClickLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QRegularExpression>
#include <QWindow>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace fyn;
using fyn::test::OutputTest;

namespace {

// Only deferred deletions are delivered, so a dialog closed with deleteLater is actually gone
// before the following checks look for it; other posted events stay queued.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the x/y pair stored for one window, read from record 1 of the position file with blanks
// trimmed; pair n sits at Pos[2n] and Pos[2n+1], so pair 3 reads Pos[6] and Pos[7].
QString posPair(int pair) {
    const PosFilPost p = openRecordFile<PosFilPost>(posFilPath()).get<PosFilPost>(1);
    return trimBlanks(p.Pos[2 * pair]) + "/" + trimBlanks(p.Pos[2 * pair + 1]);
}

} // namespace

// Esc with nothing under way: the account chosen and nothing more, or no
// account at all.
static void escape(UtskrStatForm& d) {
    // Esc goes to whatever widget has focus, and to the dialog itself when no widget does, so the
    // key reaches the dialog's handling in either case.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
}

// Each of four ways of closing must destroy the dialog, enable the main window again and store the
// dialog's last position.
TEST_F(OutputTest, OpensFromTheMenuAndGivesTheMainWindowBackHoweverItCloses) {
    // Each entry pairs the name shown in the trace with the action that closes the dialog.
    const std::vector<std::pair<const char*, std::function<void(UtskrStatForm&)>>> ways = {
        {"Avsluta", [](UtskrStatForm& d) { press(d.Command3); }},
        {"close box", [](UtskrStatForm& d) { d.windowHandle()->close(); }},
        {"Esc", [](UtskrStatForm& d) { escape(d); }},
        {"Esc, no account chosen",
         [](UtskrStatForm& d) {
             // With an account chosen, this press drops it; the assertion confirms nothing is left
             // under way, so the Esc that follows must close the dialog rather than cancel.
             press(d.Command2); // "Avbryt Konto"
             ASSERT_EQ(d.CancelState, "");
             escape(d);
         }},
    };
    // Every way starts on a freshly opened dialog, and the teardown at the end of the loop keeps
    // one way's state out of the next.
    for (const auto& [how, close] : ways) {
        SCOPED_TRACE(how);
        UtskrStatForm& d = openOn(test::simpleHem());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.windowTitle(), "Utskrift KontoData och Statistik");
        EXPECT_FALSE(form->isEnabled());
        EXPECT_EQ(d.parentWidget(), nullptr); // a disabled caller would disable it too
        d.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &d);
        // The dialog is moved away from where it opened, so the stored pair can only match if the
        // close wrote its current place.
        d.move(d.pos() + QPoint(30, 20));
        const QPoint moved = d.pos();
        // The expected pair below is the moved position in pixels times 15: a dialog at x = 120, y
        // = 80 must be stored as "1800/1200".
        close(d);
        settle();
        EXPECT_EQ(utskrStatForm(), nullptr);
        EXPECT_TRUE(form->isEnabled());
        // Both ways keep where the user put it, in twips.
        EXPECT_EQ(posPair(int(WindowPos::UtskrStatForm)),
                  QString("%1/%2").arg(moved.x() * 15).arg(moved.y() * 15));
        // The main window and the ledger's open accounts are torn down here so that the next
        // openOn starts from nothing.
        form.reset();
        ledger::account().closeAll();
        checkpoint();
    }
}

// Slot 2 holds a fund account, slot 3 is blank and slot 4 holds a budget account; the combo must
// list only filled slots, with the slot number as item data.
TEST_F(OutputTest, OpensOnTheMainWindowsAccountWithItsWholeRange) {
    test::FixtureAccount other = test::budgetBud();
    other.name = QString("Fond") + QChar(6); // the fund-account mark is not part of the name
    test::writeAccount(other, 2);
    test::blankSlot(3);
    test::writeAccount(test::budgetBud(), 4);
    // The dialog is opened on the main window's own account, which the listing below shows as slot
    // 1.
    UtskrStatForm& d = openOn(test::simpleHem());

    EXPECT_EQ(d.Text1->text(), "Hem");
    // No combo row is current; the chosen account is shown by Text1 instead.
    EXPECT_EQ(d.Combo1->currentIndex(), -1);
    QStringList listed;
    for (int i = 0; i < d.Combo1->count(); ++i)
        listed << d.Combo1->itemText(i) + "=" + d.Combo1->itemData(i).toString();
    EXPECT_EQ(listed, (QStringList{"Hem=1", "Fond=2", "Bud=4"}));
    // The labels are read as start year, month and day, then stop year, month and day, giving
    // 2024-01-01 to 2024-03-20, which is the account's whole range.
    EXPECT_EQ(QStringList({d.Label7->text(), d.Label11->text(), d.Label9->text(), d.Label8->text(),
                           d.Label12->text(), d.Label10->text()}),
              (QStringList{"2024", "01", "01", "2024", "03", "20"}));
    EXPECT_EQ(d.Label14->text(), "Hela Kontofilen !");
    EXPECT_TRUE(d.Check1->isEnabled());
    EXPECT_FALSE(d.Check2->isEnabled()); // a simple account has no budget
    // Check3 stays closed as well; the check-box test shows it opens only while Check2 is ticked.
    EXPECT_FALSE(d.Check3->isEnabled());
    EXPECT_FALSE(d.Command1->isEnabled());
    EXPECT_EQ(d.Command2->text(), "Avbryt Konto");
    EXPECT_TRUE(d.Option3->isEnabled());
    EXPECT_TRUE(d.Text2->isEnabled());

    // Every control can be read by a screen reader.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Hidden and unnamed children are skipped, as are names starting in lower case, which
        // leaves the form's own controls such as Combo1 or Label7.
        if (w->isHidden() || w->objectName().isEmpty() || !w->objectName().front().isUpper())
            continue;
        // ASSERT stops at the first control without an accessible interface and names it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a) << w->objectName().toStdString();
        // A label is excused only when its text and its accessible name are both empty.
        if (qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->text().isEmpty() &&
            w->accessibleName().isEmpty())
            continue; // an empty label says nothing
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
}

// Each step works one control and then checks Command2's caption, CancelState and whether Command1
// can print.
TEST_F(OutputTest, CommandTwoNamesWhatItCancelsInEveryState) {
    UtskrStatForm& d = openOn(test::budgetBud());
    // A true answer is queued for the printer fake, which the Option3 step needs; the printer
    // calls are checked after the loop.
    fakes.printers->answers.push_back(true);
    struct Step {
        // A plain function pointer lets the steps table be a const array filled with captureless
        // lambdas.
        QAbstractButton* (*control)(UtskrStatForm&);
        const char* caption;
        const char* state;
        bool utskrift;
    };
    // Captureless lambdas convert to the function-pointer type of Step::control.
    auto o1 = [](UtskrStatForm& f) -> QAbstractButton* { return f.Option1; };
    auto o2 = [](UtskrStatForm& f) -> QAbstractButton* { return f.Option2; };
    auto o3 = [](UtskrStatForm& f) -> QAbstractButton* { return f.Option3; };
    auto c2 = [](UtskrStatForm& f) -> QAbstractButton* { return f.Command2; };
    auto c1 = [](UtskrStatForm& f) -> QAbstractButton* { return f.Command1; };
    auto ch = [](UtskrStatForm& f) -> QAbstractButton* { return f.Check1; };
    const Step steps[] = {
        {o1, "Avbryt Skärmutskr.", "sku", true},
        {c2, "Avbryt Konto", "kto", false},
        {o2, "Avbryt Filutskr.", "fusk", true},
        {c2, "Avbryt Konto", "kto", false},
        {o3, "Avbryt Printerutskr.", "prusk", true},
        {c1, "Avbryt Konto", "kto", false},
        {o2, "Avbryt Filutskr.", "fusk", true},
        // A check box clears the destination and leaves the state.
        {ch, "Avbryt Filutskr.", "fusk", false},
    };
    // Push buttons are pressed and radio buttons and check boxes ticked, so each control gets the
    // action its kind takes.
    for (const Step& s : steps) {
        QAbstractButton* b = s.control(d);
        if (qobject_cast<QPushButton*>(b))
            press(b);
        else
            tick(b);
        EXPECT_EQ(d.Command2->text(), s.caption) << b->objectName().toStdString();
        EXPECT_EQ(d.CancelState, s.state);
        EXPECT_EQ(d.Command1->isEnabled(), s.utskrift) << b->objectName().toStdString();
    }
    // Printing through Command1 after Option3 must have ended the print job.
    EXPECT_EQ(fakes.printers->calls.last(), "END");
    // After Check1 cleared the destination, no destination radio button is checked.
    EXPECT_FALSE(d.Option1->isChecked() || d.Option2->isChecked() || d.Option3->isChecked());

    // "kto": the account is dropped, and nothing can be listed until another
    // is chosen.
    press(d.Command2);
    // The first press left "fusk" for "kto"; this second press, made in "kto", drops the account
    // itself and leaves Command2 captioned "Avbryt" and disabled.
    press(d.Command2);
    EXPECT_EQ(d.CancelState, "");
    EXPECT_EQ(d.Command2->text(), "Avbryt");
    EXPECT_FALSE(d.Command2->isEnabled());
    EXPECT_EQ(d.Text1->text(), "");
    // Joining the two texts checks in one step that both are empty.
    EXPECT_EQ(d.Label7->text() + d.Label14->text(), "");
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             d.Check1, d.Check2, d.Check3, d.Option1, d.Option2, d.Option3})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    clickLabel(d.Label7); // the dates of no account do not open
    // The year list stays hidden because the label was cleared with the account.
    EXPECT_FALSE(d.List1->isVisible());

    // The account chosen by keyboard, without opening the list.
    d.Combo1->setFocus();
    // Down on the closed combo moves to the first item, here Bud, and that alone chooses the
    // account and brings "kto" back.
    QTest::keyClick(d.Combo1, Qt::Key_Down);
    EXPECT_EQ(d.Text1->text(), "Bud");
    EXPECT_EQ(d.CancelState, "kto");
    EXPECT_TRUE(d.Option1->isEnabled());
    // The stop year is filled again from the chosen account's range.
    EXPECT_EQ(d.Label8->text(), "2024");
}

// Check3 is open only while Check2 is ticked, and unticking Check2 both clears and closes Check3.
TEST_F(OutputTest, CheckBoxesFollowTheirRulesFromMouseAndKeyboard) {
    UtskrStatForm& d = openOn(test::budgetBud());
    tick(d.Check2);
    EXPECT_TRUE(d.Check3->isEnabled());
    tick(d.Check3);
    tick(d.Check2); // unticked: Check3 cleared and closed
    EXPECT_FALSE(d.Check3->isChecked());
    EXPECT_FALSE(d.Check3->isEnabled());

    // The space bar runs the same rules.
    d.Check2->setFocus();
    // The space-bar sequence ticks Check2, ticks Check3, then unticks Check2, so both end
    // unticked, and the variant must read as Pr_1.
    QTest::keyClick(d.Check2, Qt::Key_Space);
    EXPECT_TRUE(d.Check3->isEnabled());
    d.Check3->setFocus();
    QTest::keyClick(d.Check3, Qt::Key_Space);
    d.Check2->setFocus();
    QTest::keyClick(d.Check2, Qt::Key_Space);
    EXPECT_FALSE(d.Check3->isChecked());
    EXPECT_EQ(d.chosenVariant(), output::Variant::Pr_1);

    // A screen table goes when a box changes.
    listOnScreen(d);
    EXPECT_TRUE(d.Frame1->isVisible());
    EXPECT_EQ(d.formHeight(), 8280);
    tick(d.Check1);
    EXPECT_FALSE(d.Frame1->isVisible());
    EXPECT_EQ(d.formHeight(), 3525);
    EXPECT_FALSE(d.Option1->isChecked());
    EXPECT_FALSE(d.Command1->isEnabled());
}

// The register gives account 2 a folder field that cannot exist here, yet the account must still
// be read, with its kind "Bg" and its 5 records.
TEST_F(OutputTest, AnotherAccountIsReadFromTheDataFolderAndTheMainWindowKeepsItsOwn) {
    test::FixtureAccount b = test::budgetBud();
    test::writeAccount(b, 2);
    // The register's folder field is no path on this system.
    openRecordFile<KontoFilPost>(kontoFilPath())
        .put(2, KontoFilPost{"Bud", "1", "Bg", "Q:\\Gammal\\"});
    UtskrStatForm& d = openOn(test::simpleHem());
    // A copy of the shared state is taken so the end of the test can show that reading another
    // account changed none of the main window's fields.
    const SharedState before = Module1;

    d.Combo1->setFocus();
    // From no current row, the first Down selects Hem at index 0 and the second selects Bud at
    // index 1.
    QTest::keyClick(d.Combo1, Qt::Key_Down);
    QTest::keyClick(d.Combo1, Qt::Key_Down);
    EXPECT_EQ(d.Text1->text(), "Bud");
    // OutKontoSlag is the dialog's own copy of the account kind, taken from the register record
    // written above.
    EXPECT_EQ(d.OutKontoSlag, "Bg");
    EXPECT_TRUE(d.Check2->isEnabled());
    EXPECT_EQ(d.RecCount, 5);
    EXPECT_EQ(d.Label10->text(), "01");

    // Back on the simple account chosen by keyboard, no budget variant stays.
    tick(d.Check2);
    // Up returns to Hem, a simple account, so a ticked Check2 must be both cleared and closed.
    QTest::keyClick(d.Combo1, Qt::Key_Up);
    EXPECT_EQ(d.Text1->text(), "Hem");
    EXPECT_FALSE(d.Check2->isChecked() || d.Check2->isEnabled());

    // The four fields are compared one by one, so a failure names the field the dialog changed.
    EXPECT_EQ(Module1.KontoNum, before.KontoNum);
    EXPECT_EQ(Module1.KontoNamn, before.KontoNamn);
    EXPECT_EQ(Module1.KontoSlag, before.KontoSlag);
    EXPECT_EQ(Module1.TransTecken, before.TransTecken);
}

// Opening the account list is enough to drop the chosen account, even when it closes again without
// a choice.
TEST_F(OutputTest, OpeningTheAccountListDropsTheAccount) {
    UtskrStatForm& d = openOn(test::simpleHem());
    QTest::mouseClick(d.Combo1, Qt::LeftButton);
    d.Combo1->hidePopup(); // closed again without a choice
    EXPECT_EQ(d.CancelState, "");
    EXPECT_FALSE(d.Command2->isEnabled());
    EXPECT_EQ(d.Text1->text(), "");
}

// Bud loses its whole folder and must raise one error; Tom loses two files and must read as empty
// without a message.
TEST_F(OutputTest, AnAccountThatCannotBeReadIsReportedOnceAndListsNothing) {
    test::FixtureAccount gone = test::budgetBud();
    test::writeAccount(gone, 2);
    QDir(accountFolder("Bud")).removeRecursively();
    test::FixtureAccount empty = test::simpleHem();
    empty.name = "Tom";
    empty.postings.clear();
    test::writeAccount(empty, 3);
    QFile::remove(accountFile("Tom", "KontoData"));
    QFile::remove(accountFile("Tom", "Kategori"));
    UtskrStatForm& d = openOn(test::simpleHem());

    // The queued No answers the question that follows the error, so no error report is made.
    fakes.messages->answers.push_back(platform::Answer::No); // no error report
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's choice
    // would emit it.
    d.Combo1->setCurrentIndex(1);
    emit d.Combo1->activated(1);
    // Exactly one message must appear; its text and the dump name the failing routine and the
    // account's number and name.
    ASSERT_EQ(titles(), QStringList{"Felspec. = Path not found"});
    EXPECT_TRUE(lastBox().text.startsWith(
        "Ett fel har uppstått i subrutinen Combo1_Click i UtskriftsForm vid försök att välja "
        "konto\n"));
    test::expectDump({"Fel i rutinen Combo1_Click i UtskriftsForm", " vid försök välja konto",
                      "Erhållet kontonummer: 2", "Erhållet kontonamn: Bud"});
    // After the failure no account stays chosen and no destination can be picked.
    EXPECT_EQ(d.CancelState, "");
    EXPECT_FALSE(d.Option1->isEnabled());

    // Missing files are empty, and stay missing.
    d.Combo1->setCurrentIndex(2);
    // Tom's missing files must give an account with no records and no message, still shown as the
    // whole file.
    emit d.Combo1->activated(2);
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(d.CancelState, "kto");
    EXPECT_EQ(d.RecCount, 0);
    EXPECT_EQ(d.Label14->text(), "Hela Kontofilen !");
    listOnScreen(d);
    // Even with no records the screen table shows one row of four empty cells.
    EXPECT_EQ(test::OutputTest::row(d, 0), QStringList({"", "", "", ""}));
    // Reading the account must not create the files it found missing.
    EXPECT_FALSE(QFileInfo::exists(accountFile("Tom", "KontoData")));
    EXPECT_FALSE(QFileInfo::exists(accountFile("Tom", "Kategori")));
}

// With the current account's kind cleared, the dialog must open with no account chosen and no
// message, and Hem must still be choosable by hand.
TEST_F(OutputTest, WithoutAReadableCurrentAccountItOpensWithNoneChosen) {
    start(test::simpleHem());
    Module1.KontoSlag.clear(); // as after a register slot went blank
    UtskrStatForm& d = openDialog();
    EXPECT_EQ(d.CancelState, "");
    EXPECT_FALSE(d.Option1->isEnabled());
    EXPECT_TRUE(titles().isEmpty());
    d.Combo1->setCurrentIndex(0);
    emit d.Combo1->activated(0);
    EXPECT_EQ(d.CancelState, "kto");
    EXPECT_EQ(d.RecCount, 6);
}

// Clicking Text2 enters statistics mode, where the destination and the account choice wait until a
// transaction is picked.
TEST_F(OutputTest, StatisticsModeChoosesATransactionOfTheAccount) {
    UtskrStatForm& d = openOn(test::budgetBud());
    const QString sign = Module1.TransTecken;
    tick(d.Option2); // a destination chosen first waits for the transaction
    QTest::mouseClick(d.Text2, Qt::LeftButton);
    EXPECT_EQ(d.Command2->text(), "Avbryt Statistik");
    // While "stk" is under way, printing, the screen destination and the account combo are all
    // closed.
    EXPECT_EQ(d.CancelState, "stk");
    EXPECT_FALSE(d.Command1->isEnabled());
    EXPECT_FALSE(d.Option1->isEnabled());
    EXPECT_FALSE(d.Combo1->isEnabled());
    ASSERT_TRUE(d.List4->isVisible());
    QStringList names;
    for (int i = 0; i < d.List4->count(); ++i)
        names << d.List4->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Kontostart", "Mat", "Lön"})); // the deleted one left out

    choose(d.List4, "Mat");
    EXPECT_EQ(d.Text2->text(), "Mat");
    // StatTransNr is the transaction's own number, not its row: Mat sits at row 1 of List4 and
    // gives 2.
    EXPECT_EQ(d.StatTransNr, 2);
    EXPECT_EQ(d.StatTransTecken, "-");
    EXPECT_EQ(Module1.TransTecken, sign); // the main window's sign is its own
    EXPECT_EQ(d.Label13->text(), "Skriv ut statistik till:");
    tick(d.Option1);
    EXPECT_EQ(d.Command2->text(), "Avbryt Statistik");
    press(d.Command1);
    EXPECT_EQ(d.Label26->text(), "Statistik Mat");
    // This amounts to StatCount being 0 after the listing.
    EXPECT_EQ(d.StatCount + 1, 1);

    // Command2 in "stk" leaves statistics: the table and its title go, the transaction number is
    // reset and the label speaks of the account file again.
    press(d.Command2);
    EXPECT_FALSE(d.Frame1->isVisible());
    EXPECT_FALSE(d.Label26->isVisible());
    EXPECT_EQ(d.CancelState, "kto");
    EXPECT_EQ(d.StatTransNr, 0);
    EXPECT_TRUE(d.Text2->isEnabled());
    EXPECT_EQ(d.Label13->text(), "Skriv ut Kontofil till:");
}

// Clicking Label28 and pressing F1 must each ask for help context 70000, so the fake records it
// twice.
TEST_F(OutputTest, HelpAndEscapeFromTheKeyboard) {
    UtskrStatForm& d = openOn(test::simpleHem());
    clickLabel(d.Label28);
    d.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &d);
    QTest::keyClick(&d, Qt::Key_F1);
    EXPECT_EQ(fakes.help->contexts, (std::vector<int>{70000, 70000}));

    // Esc closes an open date list first, then cancels as Command2 does.
    tick(d.Option2);
    // Clicking the start-month label opens the month list, List2.
    clickLabel(d.Label11);
    ASSERT_TRUE(d.List2->isVisible());
    // The first Esc only closes the open list and leaves "fusk"; the second cancels the
    // destination and returns to "kto".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.List2->isVisible());
    EXPECT_EQ(d.CancelState, "fusk");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(d.CancelState, "kto");
    // With nothing more under way it closes, as "Avsluta" does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The dialog is deleted later, so deferred deletions are flushed before checking that it is
    // gone.
    settle();
    EXPECT_EQ(utskrStatForm(), nullptr);
    EXPECT_TRUE(form->isEnabled());
}

// Check3 without Check2 cannot be ticked by the user; were it so, nothing
// would be listed, and nothing said to be.
TEST_F(OutputTest, ACombinationThatListsNothingWritesNothing) {
    // setChecked bypasses the rule that keeps Check3 closed without Check2, making a combination
    // the user cannot reach.
    UtskrStatForm& d = openOn(test::budgetBud());
    d.Check3->setChecked(true);
    tick(d.Option2);
    press(d.Command1);
    // Nothing may be written and nothing said, and the destination is dropped back to "kto".
    EXPECT_TRUE(fakes.files->calls.empty());
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(d.CancelState, "kto");
}

// The dialog lists on screen and to a file, for an account without categories as well, yet the
// data files must stay exactly as they were.
TEST_F(OutputTest, TheDialogWritesNothingButItsWindowPlace) {
    test::FixtureAccount b = test::budgetBud();
    b.kategori.clear();
    test::writeAccount(b, 2);
    QFile::remove(accountFile("Bud", "Kategori"));
    start(test::simpleHem());
    const auto before = dataFiles();
    UtskrStatForm& d = openDialog();
    listOnScreen(d);
    d.Combo1->setCurrentIndex(1);
    emit d.Combo1->activated(1);
    // All three check boxes are ticked before the second listing.
    tickVariant(d, true, true, true);
    listOnScreen(d);
    listToFile(d, path("ut.txt"));
    press(d.Command3);
    settle();
    EXPECT_EQ(dataFiles(), before);
    EXPECT_EQ(Module1.KontoNamn, "Hem");
}

// An account file that is no plain file (a link, a folder, a named pipe with
// or without a writer) is reported once, and the account is dropped: no empty
// period, no destination, nothing listed. The dialog goes on at once.
TEST_F(OutputTest, AnAccountWithAFileThatCannotBeReadIsDroppedAndTheDialogGoesOn) {
    // A copy of Hem's KontoData is placed outside every account folder, as the target of the link
    // case.
    test::writeFile(path("utanför"), test::readFile(accountFile("Hem", "KontoData")));
    // Each damage names the account, the file replaced, what replaces it, and the routine the
    // error message must name.
    struct Damage {
        const char* account;
        const char* file;
        const char* kind;
        const char* routine;
    } const damages[] = {
        {"Länk", "KontoData", "link", "InitDatum i Utskriftsformulär"},
        {"Mapp", "KontoData", "folder", "InitDatum i Utskriftsformulär"},
        {"Rör", "KontoData", "pipe", "InitDatum i Utskriftsformulär"},
        {"Skriven", "KontoData", "written pipe", "InitDatum i Utskriftsformulär"},
        {"Namn", "Transakt", "pipe", "Combo1_Click i UtskriftsForm"},
        {"Sub", "Kategori", "pipe", "Combo1_Click i UtskriftsForm"},
    };
    // The damaged accounts take slots 2 upward, one per entry.
    int slot = 2;
    for (const Damage& x : damages) {
        test::FixtureAccount a = test::budgetBud();
        a.name = x.account;
        test::writeAccount(a, slot++);
    }
    start(test::simpleHem());
    std::vector<int> writers;
    for (const Damage& x : damages) {
        const QString file = accountFile(x.account, x.file);
        // The real file is removed first, so the link, folder or pipe can be made under its name.
        QFile::remove(file);
        const QByteArray f = QFile::encodeName(file);
        // "link" and "folder" are made as named; both "pipe" and "written pipe" become a FIFO.
        if (QByteArray(x.kind) == "link")
            ASSERT_TRUE(QFile::link(path("utanför"), file));
        else if (QByteArray(x.kind) == "folder")
            ASSERT_TRUE(QDir().mkpath(file));
        else
            ASSERT_EQ(::mkfifo(f.constData(), 0600), 0);
        // With a writer a pipe even opens; it is still no file of records.
        if (QByteArray(x.kind) == "written pipe")
            writers.push_back(::open(f.constData(), O_RDWR | O_NONBLOCK));
    }
    // The dialog is opened only after every file is damaged.
    UtskrStatForm& d = openDialog();

    for (const Damage& x : damages) {
        SCOPED_TRACE(std::string(x.account) + ": " + x.file + " a " + x.kind);
        // One No is queued per account, answering the question that follows its error.
        fakes.messages->answers.push_back(platform::Answer::No); // no error report
        chooseAccount(d, x.account);
        // Every kind of damage must give the same message title, exactly once.
        ASSERT_EQ(titles(), QStringList{"Felspec. = Path/File access error"});
        EXPECT_TRUE(
            lastBox().text.startsWith(QString("Ett fel har uppstått i subrutinen ") + x.routine))
            << lastBox().text.toStdString();
        // The message must also name the damaged file.
        EXPECT_TRUE(lastBox().text.contains(QString("Felet finns i ") + x.file));
        EXPECT_EQ(d.CancelState, "");
        EXPECT_EQ(d.Text1->text(), "");
        EXPECT_EQ(d.Label7->text(), "");
        for (QRadioButton* o : {d.Option1, d.Option2, d.Option3})
            EXPECT_FALSE(o->isEnabled());
        EXPECT_FALSE(d.Command1->isEnabled());
        EXPECT_FALSE(d.Text2->isEnabled());

        // The next account is there at once and lists as before.
        chooseAccount(d, "Hem");
        // Hem must be chosen at once afterwards, with no message and its 6 records.
        EXPECT_TRUE(titles().isEmpty());
        EXPECT_EQ(d.CancelState, "kto");
        EXPECT_EQ(d.RecCount, 6);
    }
    // After all the failures, listing Hem to a file must still work and report as usual.
    listToFile(d, path("hem.txt"));
    EXPECT_EQ(titles(), QStringList{"Konto- eller statistikutskrift "});
    // The writers' descriptors are closed only after the listing, so their pipe stays open
    // throughout the test.
    for (const int w : writers)
        ::close(w);
    // Nothing was made in their place.
    for (const Damage& x : damages) {
        // lstat examines the link itself rather than the regular file it points to, so no entry
        // may have become a regular file.
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(accountFile(x.account, x.file)).constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << x.account;
    }
}

// A year or month chosen brings the day within its month, for accounts begun
// on the 29th, 30th and 31st, by the mouse and by the keys; the text file then
// lists exactly the days the labels show. A posting an older version dated on
// a day its month lacks counts as that month's last day.
TEST_F(OutputTest, AChosenMonthOrYearKeepsTheDayWithinItsMonthAndListsTheDaysShown) {
    using Label = platform::ClickLabel* UtskrStatForm::*;
    using List = QListWidget* UtskrStatForm::*;
    struct Part {
        Label label;
        List list;
    };
    // Start and stop year share List1 and the two months share List2; only the start day has a
    // Part, using List3.
    const Part startYear{&UtskrStatForm::Label7, &UtskrStatForm::List1};
    const Part stopYear{&UtskrStatForm::Label8, &UtskrStatForm::List1};
    const Part startMonth{&UtskrStatForm::Label11, &UtskrStatForm::List2};
    const Part stopMonth{&UtskrStatForm::Label12, &UtskrStatForm::List2};
    const Part startDay{&UtskrStatForm::Label9, &UtskrStatForm::List3};
    struct Step {
        Part part;
        const char* value;
        bool byKeys = false; // Space on the label, arrows and Enter in its list
    };
    // The map orders accounts by name, so slots run Gammalt 2, Skottdag 3, Tjugonio 4, Trettio 5,
    // Trettioett 6, Vanligt 7.
    const std::map<QString, QStringList> accounts = {
        {"Trettioett",
         {"2024-01-31", "2024-02-15", "2024-02-29", "2024-03-31", "2024-04-15", "2024-04-30",
          "2024-05-31"}},
        {"Trettio", {"2024-01-30", "2024-02-29", "2024-03-30"}},
        {"Vanligt", {"2023-01-31", "2023-02-28", "2023-03-31"}},
        {"Skottdag", {"2024-02-29", "2024-06-30", "2025-02-28", "2025-03-01"}},
        {"Tjugonio", {"2023-01-29", "2023-02-28", "2024-02-29"}},
        {"Gammalt", {"2023-02-31", "2023-03-15", "2023-04-31"}},
    };
    // Case one: Trettioett begins 2024-01-31; choosing April for start and stop brings both days
    // to 30, shows "2024-04-30 2024-04-30 Del" and lists only 2024-04-30.
    const struct {
        const char* account;
        std::vector<Step> steps;
        const char* shown; // the six labels, then Label14
        QStringList listed;
    } cases[] = {
        {"Trettioett",
         {{startMonth, "04"}, {stopMonth, "04"}},
         "2024-04-30 2024-04-30 Del",
         {"2024-04-30"}},
        {"Trettioett",
         {{stopMonth, "04", true}, {startMonth, "04", true}, {startDay, "01", true}},
         "2024-04-01 2024-04-30 Del",
         {"2024-04-15", "2024-04-30"}},
        {"Trettioett",
         {{startMonth, "04"}},
         "2024-04-30 2024-05-31 Del",
         {"2024-04-30", "2024-05-31"}},
        {"Trettioett",
         {{startMonth, "02"}, {stopMonth, "02"}},
         "2024-02-29 2024-02-29 Del",
         {"2024-02-29"}},
        {"Trettio",
         {{startMonth, "02"}},
         "2024-02-29 2024-03-30 Del",
         {"2024-02-29", "2024-03-30"}},
        {"Vanligt",
         {{startMonth, "02"}, {stopMonth, "02"}},
         "2023-02-28 2023-02-28 Del",
         {"2023-02-28"}},
        {"Skottdag",
         {{startYear, "2025", true}},
         "2025-02-28 2025-03-01 Del",
         {"2025-02-28", "2025-03-01"}},
        {"Tjugonio",
         {{stopYear, "2023"}},
         "2023-01-29 2023-02-28 Del",
         {"2023-01-29", "2023-02-28"}},
        {"Gammalt", {}, "2023-02-28 2023-04-30 Hela", {"2023-02-31", "2023-03-15", "2023-04-31"}},
        {"Gammalt", {{startMonth, "04"}}, "2023-04-28 2023-04-30 Del", {"2023-04-31"}},
    };
    // Each account's first posting is written as transaction 1 with balance "0"; every later one
    // as transaction 2 with balance "10".
    int slot = 2;
    for (const auto& [name, dates] : accounts) {
        test::FixtureAccount a;
        a.name = name;
        std::vector<test::Posting> rows;
        for (const QString& date : dates)
            rows.push_back({date, rows.empty() ? 1 : 2, "0", rows.empty() ? "0" : "10"});
        a.postings = test::postingsOf("Ek", rows);
        test::writeAccount(a, slot++);
    }
    UtskrStatForm& d = openOn(test::simpleHem());
    // The counter names each case's output file and also identifies the case in the trace.
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.account << ", case " << file);
        chooseAccount(d, c.account);
        for (const Step& s : c.steps) {
            // The member pointers pick this dialog's label and list for the step.
            QLabel* label = d.*s.part.label;
            QListWidget* list = d.*s.part.list;
            // Mouse steps go through setDatePart; key steps open the list with Space and choose
            // with the arrows and Enter.
            if (!s.byKeys) {
                setDatePart(label, list, s.value);
                continue;
            }
            QTest::keyClick(label, Qt::Key_Space);
            ASSERT_TRUE(list->isVisible());
            const auto found = list->findItems(s.value, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << s.value;
            // Home, then one Down for each row above the item, reaches it; Return chooses it and
            // must close the list.
            QTest::keyClick(list, Qt::Key_Home);
            for (int r = 0; r < list->row(found.first()); ++r)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            ASSERT_FALSE(list->isVisible());
        }
        // Only Label14's first word, "Hela" or "Del", joins the six date labels.
        EXPECT_EQ(QString("%1-%2-%3 %4-%5-%6 %7")
                      .arg(d.Label7->text(), d.Label11->text(), d.Label9->text(), d.Label8->text(),
                           d.Label12->text(), d.Label10->text(),
                           d.Label14->text().section(' ', 0, 0)),
                  QString(c.shown));
        // Each day shown is one its month's list offers.
        for (QLabel* day : {d.Label9, d.Label10}) {
            // Clicking a day label opens List3 for that month; the shown day must be offered
            // exactly once, and a click on a bare spot closes the list without a choice.
            clickLabel(day);
            EXPECT_EQ(d.List3->findItems(day->text(), Qt::MatchExactly).size(), 1)
                << day->objectName().toStdString();
            QTest::mouseClick(&d, Qt::LeftButton, {}, test::bareSpot(&d));
            EXPECT_FALSE(d.List3->isVisible());
        }
        // Choosing dates must raise no message.
        EXPECT_EQ(titles(), QStringList{});

        const QString out = path(QString("period%1.txt").arg(file++));
        listToFile(d, out);
        EXPECT_EQ(titles(), QStringList{"Konto- eller statistikutskrift "});
        QStringList listed;
        // Only lines that start with a date and a space count, cut to their first ten characters;
        // Gammalt's file keeps stored dates such as 2023-02-31 while its labels show 28.
        for (const QByteArray& line : test::readFile(out).split('\n'))
            if (QRegularExpression("^\\d{4}-\\d\\d-\\d\\d ")
                    .match(QString::fromLatin1(line))
                    .hasMatch())
                listed << QString::fromLatin1(line.left(10));
        EXPECT_EQ(listed, c.listed);
    }
}
