// The account dialog: what a new account leaves on disk, the checks before it is
// created, and how the dialog hands the main window back.
#include "mainwindow/NyKontoForm.h"
#include "core/Paths.h"
#include "core/State.h"
#include "mainwindow/HeadForm.h"
#include "mainwindow/WindowDriver.h"
#include "services/BackUpForm.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace fyn::test {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// Red marks a refusal in Label4; dark blue marks the request for a missing number and the request
// to correct after the summary is answered No.
const QColor kRed(255, 0, 0);
const QColor kDarkBlue(0, 0, 128);

// Label4 holds this text after Form_Load and after the dialog is emptied for another account, so a
// refusal test can tell that a message replaced it.
const QString kOpening = "Skriv in uppgifter om Kontonamn, Kontonummer, samt vilken kontotyp"
                         " (Budget eller Enkel) som du avser.\n\n"
                         "När du är klar klickar du på OK !";

// Only the name is set; every other field keeps FixtureAccount's defaults.
FixtureAccount named(const QString& name) {
    FixtureAccount a;
    a.name = name;
    return a;
}

// Text padded with blanks to a field's width.
QByteArray field(const QByteArray& text, int width) {
    // Pads on the right, e.g. field("1", 4) gives "1" and three blanks; the register and posting
    // records below are built from such fixed-width fields.
    return text + QByteArray(width - text.size(), ' ');
}

// Each test starts with the dialog loaded from a fresh HeadForm, so the dialog is shown and the
// main window is disabled before any box is filled.
class NyKonto : public Sandbox {
protected:
    NyKonto() {
        // The expected KontoData of a new account begins with this date, so the date comes from
        // Module1.WorkDate and not from the clock.
        Module1.WorkDate = "2026-11-30"; // not today's date
        // KontoIni's second line holds this name in Windows-1252, one byte each for "Å" and "Ö",
        // as the expected bytes "\xc5sa \xd6berg" show.
        Module1.AnvNamn = "Åsa Öberg";
        // Form_Load shows the dialog and disables head; ReopeningStartsEmptyAtTheStoredPlace
        // checks this same state.
        form.Form_Load();
    }

    // Fills the boxes and clicks the kind's option ("" clicks none).
    void fill(const QString& name, const QString& number, const QString& kind) {
        // setText fills the boxes without key events; tests that need typing or pasting use QTest
        // instead.
        form.Text1->setText(name);
        form.Text2->setText(number);
        // Clicking an option is what sets form.Kind: Option1 for "Bg" (Budget) and Option2 for
        // "Ek" (Enkel); with "" Kind stays empty.
        if (kind == "Bg")
            form.Option1->click();
        else if (kind == "Ek")
            form.Option2->click();
    }

    // The dialog colours its message through the label's WindowText role, so the colour is read
    // back from there.
    QColor messageColour() const { return form.Label4->palette().color(QPalette::WindowText); }
    // Tests compare this listing before and after a refusal to show that no folder or file was
    // made.
    QStringList dataFolderEntries() const {
        return QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // head must be declared before form: form is bound from head.nyKontoForm() in member order,
    // and swapping the two would bind it to an unconstructed HeadForm.
    HeadForm head;
    // The dialog belongs to head, so enabling and disabling head is how the tests see the main
    // window handed back.
    NyKontoForm& form = head.nyKontoForm();
};

// ---- A created account ------------------------------------------------------

struct FirstAccountCase {
    const char* name;
    QString kind;
    // The exact KontoData bytes the chosen kind must write; the two kinds differ in width.
    QByteArray kontoData;
};

// Lets gtest print the case by its name instead of dumping the byte array.
void PrintTo(const FirstAccountCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstAccount : public NyKonto, public ::testing::WithParamInterface<FirstAccountCase> {};

TEST_P(FirstAccount, LeavesItsFilesRegisteredAndCurrent) {
    const FirstAccountCase& c = GetParam();
    // The blanks around name and number are trimmed before anything is stored, as the register,
    // folder and Module1 values below show.
    fill("  Hushåll  ", " 8327-9 ", c.kind);
    // Yes accepts the summary; No answers "another account?", which closes the dialog.
    fakes.messages->answers = {Answer::Yes, Answer::No};

    form.Command1_Click();

    const QString folder = dataFolder() + "/Hushåll";
    EXPECT_EQ(readFile(folder + "/KontoData"), c.kontoData);
    // Transakt starts with three 36-byte records, each a 35-wide name plus one sign character:
    // blank, "+" and "-".
    EXPECT_EQ(readFile(folder + "/Transakt"), field("Kontostart", 35) + " " +
                                                  field("Ins\xe4ttning", 35) + "+" +
                                                  field("Uttag", 35) + "-");
    EXPECT_TRUE(QFileInfo(folder + "/Kategori").isFile());
    EXPECT_EQ(readFile(folder + "/Kategori"), QByteArray());
    // A register record is 35 + 30 + 2 + 15 = 82 bytes: name, number, kind, path. The name is
    // stored in Windows-1252, so "å" is the single byte \xe5.
    EXPECT_EQ(readFile(kontoFilPath()), field("Hush\xe5ll", 35) + field("8327-9", 30) +
                                            c.kind.toLatin1() + field("\\FynData\\", 15));
    // KontoIni holds the current account's slot number, then the user name, each ended by CR LF.
    EXPECT_EQ(readFile(kontoIniPath()), "1\r\n\xc5sa \xd6"
                                        "berg\r\n");
    EXPECT_EQ(Module1.KontoNamn, "Hushåll");
    EXPECT_EQ(Module1.KontoNummer, "8327-9");
    // The first free slot of an empty register is 1.
    EXPECT_EQ(Module1.KontoNum, 1);
    // The register is read again: the account is listed and chosen.
    ASSERT_EQ(head.Combo3->count(), 1);
    // trimmed() is needed because combo items carry leading blanks, as the "   Hushåll" item added
    // in the Cancel tests shows.
    EXPECT_EQ(head.Combo3->itemText(0).trimmed(), "Hushåll");
    // Item data is the register slot, which is also what KontoIni and Module1.KontoNum hold.
    EXPECT_EQ(head.Combo3->itemData(0).toInt(), 1);

    // The last question, answered No, hands the main window back.
    ASSERT_EQ(fakes.messages->calls.size(), 2u);
    EXPECT_EQ(fakes.messages->calls[1].text, "Vill du lägga till ytterligare ett konto ?");
    EXPECT_EQ(fakes.messages->calls[1].title, "Fortsätt skapa konton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(head.isEnabled());
}

// The Enkel record is 10 + 4 + 11 + 11 + 1 + 4 + 2 = 43 bytes. The Budget record has five 11-wide
// zeros and " *" in place of the single blank: 10 + 4 + 55 + 2 + 4 + 2 = 77 bytes.
INSTANTIATE_TEST_SUITE_P(
    NyKonto, FirstAccount,
    ::testing::Values(FirstAccountCase{"Enkel", "Ek",
                                       field("2026-11-30", 10) + field("1", 4) + field("0", 11) +
                                           field("0", 11) + " " + field("", 4) + "  "},
                      FirstAccountCase{"Budget", "Bg",
                                       field("2026-11-30", 10) + field("1", 4) + field("0", 11) +
                                           field("0", 11) + field("0", 11) + field("0", 11) +
                                           field("0", 11) + " *" + field("", 4) + "  "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NyKonto, NextAccountTakesTheBlankedSlotAndTheDialogStaysForMore) {
    // Two accounts in slots 1 and 2; blanking slot 1 and deleting its folder leaves a hole in the
    // register.
    writeAccount(named("Gammalt"), 1);
    writeAccount(named("Sparkonto"), 2);
    blankSlot(1);
    QDir(accountFolder("Gammalt")).removeRecursively();
    // Skips the first 82-byte record and keeps record 2, to show it survives byte for byte.
    const QByteArray record2 = readFile(kontoFilPath()).mid(82);

    fill("Resor", "1", "Ek");
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    form.Command1_Click();

    // The new account reuses the blanked slot 1 instead of being appended.
    EXPECT_EQ(readFile(kontoFilPath()),
              field("Resor", 35) + field("1", 30) + "Ek" + field("\\FynData\\", 15) + record2);
    EXPECT_EQ(Module1.KontoNum, 1);
    // KontoIni's first line follows the new account's slot, here 1.
    EXPECT_EQ(readFile(kontoIniPath()), "1\r\n\xc5sa \xd6"
                                        "berg\r\n");
    // Yes to "another": emptied and ready, the main window still disabled.
    EXPECT_TRUE(form.isVisible());
    // Answering Yes to "another account?" keeps head disabled, because the dialog stays open.
    EXPECT_FALSE(head.isEnabled());
    EXPECT_EQ(form.Label4->text(), kOpening);
    EXPECT_EQ(form.Text1->text(), "");
    EXPECT_EQ(form.Text2->text(), "");
    EXPECT_EQ(form.Kind, "");
    EXPECT_FALSE(form.Option1->isChecked() || form.Option2->isChecked());

    // The same dialog makes the next one, appended after the last record.
    fill("Bil", "2", "Bg");
    fakes.messages->answers = {Answer::Yes, Answer::No};
    form.Command1_Click();
    // Offset 164 is 2 × 82, the third record: once slot 1 is taken again, the next account goes
    // after record 2.
    EXPECT_EQ(readFile(kontoFilPath()).mid(164, 82),
              field("Bil", 35) + field("2", 30) + "Bg" + field("\\FynData\\", 15));
    // The appended record is slot 3, and KontoIni's first line now reads 3.
    EXPECT_EQ(Module1.KontoNum, 3);
    EXPECT_EQ(readFile(kontoIniPath()), "3\r\n\xc5sa \xd6"
                                        "berg\r\n");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(head.isEnabled());
}

// ---- Refusals before anything is created --------------------------------------

struct RefusalCase {
    const char* name;
    QString accountName, number, kind;
    // The colour is still checked when the message is left empty.
    QString message; // empty: a message of its own about the name or number
    QColor colour;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public NyKonto, public ::testing::WithParamInterface<RefusalCase> {};

// Each case fails exactly one check or several; the expected message shows which check runs first.
TEST_P(Refusal, ShowsOnlyTheFirstFailingCheckAndCreatesNothing) {
    const RefusalCase& c = GetParam();
    fill(c.accountName, c.number, c.kind);
    // Taken before the click, so any folder or file the refusal made would show in the comparison.
    const QStringList before = dataFolderEntries();

    form.Command1_Click();

    // For the messages that name the fault itself (a forbidden character, a reserved name, a
    // length), only a change from the opening text is checked.
    if (c.message.isEmpty()) {
        EXPECT_NE(form.Label4->text(), kOpening);
        EXPECT_FALSE(form.Label4->text().isEmpty());
    } else {
        EXPECT_EQ(form.Label4->text(), c.message);
    }
    EXPECT_EQ(messageColour(), c.colour);
    // A refusal is shown in Label4 alone, without any message box.
    EXPECT_TRUE(fakes.messages->calls.empty());
    EXPECT_EQ(dataFolderEntries(), before);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(head.isEnabled());
    // A chosen kind stays chosen for the next try.
    EXPECT_EQ(form.Kind, c.kind);
    // No account is made current, so Module1 keeps its empty name and slot 0.
    EXPECT_EQ(Module1.KontoNamn, "");
    EXPECT_EQ(Module1.KontoNum, 0);
}

const QString kNoName = "Du har inte skrivit in något kontonamn till ditt nya konto !\n\n"
                        "Återvänd till namnfältet och skriv in ett unikt kontonamn,"
                        " eller avbryt 'Skapa nytt konto' !";
const QString kNoNumber = "Du har inte skrivit in något kontonummer till ditt nya konto !\n\n"
                          "Kontonummer är inte obligatoriskt att använda i programmet,"
                          " men kan vara till god hjälp att definiera t ex ett"
                          " bankkonto e dyl !\n\n"
                          "Återvänd gärna till nummerfältet och skriv in ett kontonummer !";
const QString kNoKind = "Du har inte gjort något val av kontotyp (Budget- eller Enkelt konto) !\n\n"
                        "Klicka på endera kontotyp, eller avbryt 'Nytt konto' !";

// The order of checks follows from the cases: an empty name first, then an unsafe name (Slash has
// no number either), then the number, then the kind. Names may take 34 characters and numbers 30:
// 35 'k' and 31 '9' are refused, while NameOfTheFullFieldWidthIsAccepted takes 34 and 30.
INSTANTIATE_TEST_SUITE_P(
    NyKonto, Refusal,
    ::testing::Values(RefusalCase{"AllEmpty", "", "", "", kNoName, kRed},
                      RefusalCase{"NameOnlyBlanks", "   ", "12", "Ek", kNoName, kRed},
                      RefusalCase{"NoKind", "Hushåll", "12", "", kNoKind, kRed},
                      // The number is asked for before the kind.
                      RefusalCase{"NoNumberNoKind", "Hushåll", "", "", kNoNumber, kDarkBlue},
                      RefusalCase{"NoNumber", "Hushåll", "  ", "Bg", kNoNumber, kDarkBlue},
                      // An unsafe name is refused even before a missing number.
                      RefusalCase{"Slash", "Mat/Hyra", "", "", "", kRed},
                      RefusalCase{"Backslash", "Mat\\Hyra", "12", "Ek", "", kRed},
                      RefusalCase{"Colon", "Mat:Hyra", "12", "Ek", "", kRed},
                      RefusalCase{"DotDot", " .. ", "12", "Ek", "", kRed},
                      RefusalCase{"Dot", ".", "12", "Ek", "", kRed},
                      // The data folder's own files and hidden names.
                      RefusalCase{"Journal", ".journal", "12", "Ek", "", kRed},
                      RefusalCase{"Hidden", ".gömd", "12", "Ek", "", kRed},
                      RefusalCase{"Register", "KontoFil", "12", "Ek", "", kRed},
                      RefusalCase{"SettingsAnyCase", "kontoini", "12", "Bg", "", kRed},
                      RefusalCase{"Holidays", "RedDayFil", "12", "Ek", "", kRed},
                      RefusalCase{"ControlCharacter", "Fond" + QString(QChar(6)), "12", "Ek", "",
                                  kRed},
                      RefusalCase{"OutsideWindows1252", "Ωmega", "12", "Ek", "", kRed},
                      RefusalCase{"NameTooLong", QString(35, 'k'), "12", "Bg", "", kRed},
                      // What a stick cannot hold: every later backup to it would fail.
                      RefusalCase{"QuestionMark", "Bil?", "12", "Ek", "", kRed},
                      RefusalCase{"Bar", "Hus|Båt", "12", "Ek", "", kRed},
                      RefusalCase{"Star", "Spar*", "12", "Bg", "", kRed},
                      RefusalCase{"Quote", "\"Fond\"", "12", "Ek", "", kRed},
                      RefusalCase{"Angles", "<Mat>", "12", "Ek", "", kRed},
                      RefusalCase{"TrailingDot", "Bil.", "12", "Ek", "", kRed},
                      // The stem of the backups of every account.
                      RefusalCase{"AllAccountsStem", "fynlarbu", "12", "Ek", "", kRed},
                      RefusalCase{"NumberTooLong", "Hushåll", QString(31, '9'), "Bg", "", kRed},
                      RefusalCase{"NumberOutsideWindows1252", "Hushåll", "Nr ☺", "Ek", "", kRed}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed as the user types it and confirmed with the mouse.
TEST_F(NyKonto, ANameAStickCannotHoldIsRefusedBeforeAnythingIsMade) {
    // keyClicks sends real key events, so the text passes through the box as typed text rather
    // than through setText.
    QTest::keyClicks(form.Text1, "Bil?");
    QTest::keyClicks(form.Text2, "12");
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    const QStringList before = dataFolderEntries();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // The message quotes the forbidden character in single quotes.
    EXPECT_TRUE(form.Label4->text().contains("'?'")) << form.Label4->text().toStdString();
    EXPECT_EQ(messageColour(), kRed);
    EXPECT_TRUE(fakes.messages->calls.empty());
    EXPECT_EQ(dataFolderEntries(), before);
    EXPECT_EQ(Module1.KontoNum, 0);
}

// A number pasted with a line end, a tab or another control character shows
// a blank where it stands: it is refused in the dialog as a name's is, and
// kept in its box for correcting.
TEST_F(NyKonto, ANumberPastedWithAControlCharacterIsRefusedAndKept) {
    // Ctrl+V pastes from the clipboard, which the loop sets before each case.
    const auto ctrlV = [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); };
    const struct {
        const char* name;
        QString pasted;
        std::function<void(QLineEdit*)> paste;
    } cases[] = {
        {"line end, Ctrl+V", "8327-9\n1234", ctrlV},
        {"CR LF, Klistra in", "8327-9\r\n1234",
         [](QLineEdit* box) { EXPECT_TRUE(chooseFromContextMenu(box, "Klistra in")); }},
        {"tab, drop", "8327-9\t1234", [](QLineEdit* box) { dropText(box, "8327-9\t1234"); }},
        // A control Windows-1252 has a byte for.
        {"C1 control", "8327-9" + QString(QChar(0x81)) + "1234", ctrlV},
    };
    // The window is made active first so the clicks, keys and context menu that follow reach a
    // focused window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.Text1, "Bil");
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    // One snapshot serves every case, since none of them may create anything.
    const QStringList before = dataFolderEntries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answering the summary No would keep even a wrongly accepted case from creating an
        // account, so the cases after it start from the same folder.
        fakes.messages->answers = {Answer::No}; // the summary, should it come
        // The box is emptied as a user empties it, so the previous case's paste does not stay in
        // front of the new one.
        QTest::mouseClick(form.Text2, Qt::LeftButton);
        form.Text2->selectAll();
        QTest::keyClick(form.Text2, Qt::Key_Delete);
        // The drop case passes its own text to dropText and does not use the clipboard.
        QGuiApplication::clipboard()->setText(c.pasted);
        c.paste(form.Text2);
        // The control character must really reach the box's text; otherwise the refusal below
        // would test nothing.
        ASSERT_EQ(form.Text2->text(), c.pasted);
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        EXPECT_EQ(form.Label4->text(), "Kontonumret innehåller styrtecken (t ex tabb eller "
                                       "radbrytning), som inte kan sparas !");
        EXPECT_EQ(messageColour(), kRed);
        EXPECT_TRUE(fakes.messages->calls.empty());
        // The refused number is left in the box unchanged, so the user can correct it there.
        EXPECT_EQ(form.Text2->text(), c.pasted);
        EXPECT_EQ(dataFolderEntries(), before);
        // Cleared so each case's check for no message box sees only its own calls.
        fakes.messages->calls.clear();
    }

    // Corrected in the box, the number is taken as it shows.
    form.Text2->selectAll();
    // selectAll followed by typing replaces the whole text; a blank now stands where the control
    // character was.
    QTest::keyClicks(form.Text2, "8327-9 1234");
    fakes.messages->answers = {Answer::Yes, Answer::No}; // right; no further account
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // The first 65 bytes are the 35-wide name and the 30-wide number; the blank inside the number
    // is stored as typed.
    EXPECT_EQ(readFile(kontoFilPath()).left(65), field("Bil", 35) + field("8327-9 1234", 30));
}

// A stick does not tell "HUSHÅLL" from "Hushåll": the two would be one folder
// there. The register's name and a folder left behind count alike.
TEST_F(NyKonto, ANameOnlyACaseAwayFromAnAccountIsRefused) {
    // One name the register lists, and one folder ("Kvar") that has no register record.
    writeAccount(named("Hushåll"), 1);
    QDir().mkpath(accountFolder("Kvar"));
    for (const QString& name : {QStringLiteral("HUSHÅLL"), QStringLiteral("kvar")}) {
        SCOPED_TRACE(name.toStdString());
        // Read inside the loop, so each name is checked against the state just before it.
        const QByteArray kontoFil = readFile(kontoFilPath());
        const QStringList before = dataFolderEntries();
        fill(name, "12", "Ek");
        form.Command1_Click();
        EXPECT_EQ(messageColour(), kRed);
        // The message names upper and lower case, so it can be told apart from the exact-duplicate
        // warning box.
        EXPECT_TRUE(form.Label4->text().contains("stora och små bokstäver"))
            << form.Label4->text().toStdString();
        EXPECT_TRUE(fakes.messages->calls.empty());
        EXPECT_EQ(readFile(kontoFilPath()), kontoFil);
        EXPECT_EQ(dataFolderEntries(), before);
    }
}

TEST_F(NyKonto, NameOfTheFullFieldWidthIsAccepted) {
    // 34 × "å" is 34 bytes in Windows-1252, one short of the 35-byte name field.
    const QString name = QString(34, QChar(0xE5)); // "å": one byte each in the register
    fill(name, QString(30, '9'), "Ek");
    fakes.messages->answers = {Answer::Yes, Answer::No};
    form.Command1_Click();
    EXPECT_TRUE(QFileInfo(accountFolder(name)).isDir());
    // The blank after the 34 bytes pads the name field to 35; the 30 nines fill the number field
    // exactly.
    EXPECT_EQ(readFile(kontoFilPath()).left(65),
              QByteArray(34, '\xe5') + " " + QByteArray(30, '9'));
}

// An account folder left behind, or a name the register still lists whose folder
// is gone: either would make two accounts share one folder.
TEST_F(NyKonto, ExistingAccountIsRefusedWithAWarning) {
    for (const QString& name : QStringList{"Kvar", "Listat"}) {
        SCOPED_TRACE(name.toStdString());
        // "Kvar" is a folder with no register record; "Listat" is the reverse, a register record
        // whose folder is gone.
        if (name == "Kvar") {
            QDir().mkpath(accountFolder(name));
        } else {
            writeAccount(named(name), 1);
            QDir(accountFolder(name)).removeRecursively();
        }
        const QByteArray kontoFil = readFile(kontoFilPath());
        // Cleared each round, so the count of one below belongs to this name only.
        fakes.messages->calls.clear();
        fill(name, "12", "Bg");

        form.Command1_Click();

        ASSERT_EQ(fakes.messages->calls.size(), 1u);
        const platform::testing::MessageCall& box = fakes.messages->calls[0];
        EXPECT_EQ(box.text, "Kontot, '" + name +
                                "', som du försöker skapa, existerar redan !\n\n"
                                "Välj annat kontonamn eller avbryt 'Nytt konto' !");
        EXPECT_EQ(box.buttons, Buttons::Ok);
        EXPECT_EQ(box.icon, Icon::Warning);
        EXPECT_EQ(box.title, "Redan befintligt konto");
        // This refusal comes as a warning box, so Label4 keeps the opening text.
        EXPECT_EQ(form.Label4->text(), kOpening);
        EXPECT_EQ(readFile(kontoFilPath()), kontoFil);
        // No account is made current.
        EXPECT_EQ(Module1.KontoNum, 0);
    }
}

TEST_F(NyKonto, SummaryAnsweredNoAsksForCorrectionAndCreatesNothing) {
    // The summary below shows the name trimmed, while the box keeps the blanks for correcting.
    fill(" Hushåll ", "8327-9", "Bg");
    fakes.messages->answers = {Answer::No};

    form.Command1_Click();

    ASSERT_EQ(fakes.messages->calls.size(), 1u);
    const platform::testing::MessageCall& box = fakes.messages->calls[0];
    // The summary's path is Module1.BaseFolder followed by "FynData/" and the trimmed name.
    EXPECT_EQ(box.text, "Sammanfattning av ditt nya konto:\n\n"
                        "Nytt kontonamn = Hushåll\n\n"
                        "Nytt kontonummer = 8327-9\n\n"
                        "Du har valt kontotyp: Budget\n\n"
                        "Ditt nya konto placeras på:\n\n\n" +
                            Module1.BaseFolder +
                            "FynData/Hushåll\n\n"
                            "Är uppgifterna riktiga ?");
    EXPECT_EQ(box.buttons, Buttons::YesNo);
    EXPECT_EQ(box.title, "Nytt konto");
    EXPECT_EQ(form.Label4->text(), "Rätta felaktiga uppgifter och klicka återigen på OK,"
                                   " eller avbryt 'Skapa nytt konto' !");
    // Asking for a correction uses the same dark blue as the missing-number notice.
    EXPECT_EQ(messageColour(), kDarkBlue);
    EXPECT_FALSE(QFileInfo::exists(accountFolder("Hushåll")));
    EXPECT_FALSE(QFileInfo::exists(kontoIniPath()));
    // Nothing is trimmed in the box; the blanks typed remain for the next try.
    EXPECT_EQ(form.Text1->text(), " Hushåll ");
    EXPECT_EQ(form.Kind, "Bg");
    EXPECT_EQ(Module1.KontoNamn, "");
}

// A failed commit: the error routine reports it and the dialog keeps what was typed.
TEST_F(NyKonto, CreationThatFailsIsReportedAndLeavesNothingBehind) {
    // A directory at KontoIni's path makes writing the file fail after the summary is accepted.
    QDir().mkpath(kontoIniPath()); // KontoIni cannot be written
    fill("Hushåll", "8327-9", "Ek");
    // The second answer, No, goes to the error report's box.
    fakes.messages->answers = {Answer::Yes, Answer::No}; // summary; no error report

    form.Command1_Click();

    // The first box is the summary; the second is the error report.
    ASSERT_EQ(fakes.messages->calls.size(), 2u);
    EXPECT_TRUE(fakes.messages->calls[1].title.startsWith("Felspec. = "));
    EXPECT_TRUE(fakes.messages->calls[1].text.startsWith(
        "Ett fel har uppstått i subrutinen Skapa_Konto vid försök att nyskapa ett konto\n"));
    // U+00A6 is the separator between the parts of FelDump, as the expected string shows.
    const QString sep(QChar(0xA6));
    // The dump records the trimmed name, the kind, the number, the data path ending in "FynData/",
    // a count of 0 and the kind's long name.
    EXPECT_EQ(Module1.FelDump,
              "Fel i rutinen Skapa_Konto" + sep + "vid försök att nyskapa ett konto" + sep +
                  "Angivet kontonamn Hushåll" + sep + "Angivet bokf.val Ek" + sep +
                  "Nytt kontonummer 8327-9" + sep + "Angiven sökväg " + Module1.BaseFolder +
                  "FynData/" + sep + "Antal poster inlästa till listan 0" + sep +
                  "Kontoslag = Enkel bokf.");
    // The account's folder, made before KontoIni failed, is gone again, and the register file is
    // read back empty.
    EXPECT_FALSE(QFileInfo::exists(accountFolder("Hushåll")));
    EXPECT_EQ(readFile(kontoFilPath()), QByteArray());
    EXPECT_EQ(Module1.KontoNum, 0);
    EXPECT_EQ(Module1.KontoNamn, "");
    // The dialog stays open with the typed name and chosen kind, so the user can try again.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Text1->text(), "Hushåll");
    EXPECT_EQ(form.Kind, "Ek");
}

// ---- Leaving the dialog ---------------------------------------------------------

struct CancelCase {
    const char* name;
    bool closeBox;      // the window's close box instead of "Avbryt Nytt konto"
    // False makes the main window list no account, which leads to a question about quitting.
    bool listedAccount; // the main window lists an account
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class Cancel : public NyKonto, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, StoresThePositionAndHandsTheMainWindowBack) {
    const CancelCase& c = GetParam();
    // The item stands in the main window's list as a register account would.
    if (c.listedAccount)
        head.Combo3->addItem("   Hushåll", 1);
    else
        fakes.messages->answers = {Answer::No}; // "Vill du avsluta programmet nu ?"
    // This position is what must reach PosFil.
    form.move(150, 90);

    if (c.closeBox)
        form.close();
    else
        form.Command2->click();

    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(head.isEnabled());
    // Each coordinate is stored as 15 times the pixel value in a 7-wide field: 150 × 15 = 2250 and
    // 90 × 15 = 1350, at byte 56, after eight earlier 7-wide fields.
    EXPECT_EQ(readFile(posFilPath()).mid(8 * 7, 14), "2250   1350   ");
    if (c.listedAccount) {
        EXPECT_TRUE(fakes.messages->calls.empty());
    } else {
        // With no listed account, the first box asks whether to quit the program.
        ASSERT_FALSE(fakes.messages->calls.empty());
        EXPECT_TRUE(fakes.messages->calls[0].text.endsWith("Vill du avsluta programmet nu ?"));
    }
    // Leaving the dialog creates no KontoIni.
    EXPECT_FALSE(QFileInfo::exists(kontoIniPath()));
}

INSTANTIATE_TEST_SUITE_P(NyKonto, Cancel,
                         ::testing::Values(CancelCase{"AvbrytWithAccounts", false, true},
                                           CancelCase{"AvbrytWithNoAccount", false, false},
                                           CancelCase{"CloseBoxWithNoAccount", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NyKonto, ReopeningStartsEmptyAtTheStoredPlace) {
    fill("Hushåll", "12", "Bg");
    // A listed account keeps Avbryt from asking whether to quit.
    head.Combo3->addItem("   Hushåll", 1);
    form.move(150, 90);
    // Avbryt stores the position 150, 90; the later move shows Form_Load restores the stored place
    // rather than keeping the current one.
    form.Command2_Click();
    form.move(300, 300);

    // Form_Load empties the boxes and the kind, and sets the opening text again.
    form.Form_Load();

    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(head.isEnabled());
    EXPECT_EQ(form.pos(), QPoint(150, 90));
    EXPECT_EQ(form.Text1->text(), "");
    EXPECT_EQ(form.Text2->text(), "");
    EXPECT_EQ(form.Kind, "");
    EXPECT_FALSE(form.Option1->isChecked() || form.Option2->isChecked());
    EXPECT_EQ(form.Label4->text(), kOpening);
}

// ---- A folder that the register no longer lists --------------------------------

struct LeftFolderCase {
    const char* name;
    QString chosen;                   // the kind the user clicks
    std::vector<QByteArray> postings; // KontoData; none: no such file
    QByteArray bmall;                 // B-mall, when not empty
    Answer answer;                    // to the question, when it is asked
    // When not empty, the question must contain this text; when empty, the folder is refused with
    // the "Redan befintligt konto" box.
    QString asked;                    // the question's kind sentence and note; empty: refused
    QString registeredAs;             // the kind taken up; empty: nothing registered
};

void PrintTo(const LeftFolderCase& c, std::ostream* os) {
    *os << c.name;
}

// The static readLeftFolder hook is cleared in both constructor and destructor, so whatever a test
// installs in it does not reach other tests.
class LeftFolder : public NyKonto, public ::testing::WithParamInterface<LeftFolderCase> {
protected:
    LeftFolder() { NyKontoForm::readLeftFolder = nullptr; }
    ~LeftFolder() override { NyKontoForm::readLeftFolder = nullptr; }
};

// "Resa" typed into the dialog, whose folder a restore of every account left
// in the data folder while the register lost its record: taken up again as the
// kind its files are, on Yes, with its postings; refused when its files are no
// account's; No leaves everything as it was.
TEST_P(LeftFolder, IsOfferedAsTheAccountItsFilesAre) {
    const LeftFolderCase& c = GetParam();
    installBackUpForm();
    HeadForm::openBackUpForm = nullptr;
    // "Hem" keeps slot 1 in use, so "Resa" takes slot 2, and blanking that slot leaves its folder
    // without a register record.
    writeAccount(named("Hem"), 1);
    FixtureAccount resa = named("Resa");
    // With no kind expected, the fixture folder is written as an Enkel account.
    resa.slag = c.registeredAs.isEmpty() ? QString("Ek") : c.registeredAs;
    resa.postings = c.postings;
    writeAccount(resa, 2);
    blankSlot(2);
    // No postings means the NoPostingFile case, where KontoData is removed entirely.
    if (c.postings.empty())
        QFile::remove(accountFile("Resa", "KontoData"));
    if (!c.bmall.isEmpty())
        writeFile(accountFile("Resa", "B-mall"), c.bmall);
    // Snapshots for checking that only a Yes changes the register and that KontoData is never
    // rewritten.
    const QByteArray kontoFil = readFile(kontoFilPath());
    const QByteArray kontoData = readFile(accountFile("Resa", "KontoData"));

    QTest::keyClicks(form.Text1, "Resa");
    QTest::keyClicks(form.Text2, "77-1");
    QRadioButton* option = c.chosen == "Bg" ? form.Option1 : form.Option2;
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(7, option->height() / 2));
    // The label is read after the option click, so a refused or declined folder can be shown to
    // leave it as it was.
    const QString label = form.Label4->text();
    // The first answer goes to the question about the folder; No then answers "another account?"
    // after a Yes.
    fakes.messages->answers = {c.answer, Answer::No};
    QTest::mouseClick(form.Command1, Qt::LeftButton);

    const auto& calls = fakes.messages->calls;
    ASSERT_GE(calls.size(), 1u);
    if (c.asked.isEmpty()) {
        EXPECT_EQ(calls[0].title, "Redan befintligt konto");
        EXPECT_TRUE(calls[0].text.startsWith("Katalogen 'Resa' finns redan i datamappen, men inget "
                                             "konto i kontoregistret hör till den"))
            << calls[0].text.toStdString();
        // Cleared so a refused folder gets no further scripted answers.
        fakes.messages->answers.clear();
    } else {
        EXPECT_EQ(calls[0].title, "Kvarlämnad kontokatalog");
        EXPECT_EQ(calls[0].buttons, Buttons::YesNo);
        EXPECT_TRUE(calls[0].text.contains(c.asked)) << calls[0].text.toStdString();
        if (c.answer == Answer::No)
            fakes.messages->answers.clear();
    }
    // Even on Yes the postings stay as they were on disk; the account is taken up with its own
    // file.
    EXPECT_EQ(readFile(accountFile("Resa", "KontoData")), kontoData);
    // Both a refused folder and a No leave the register, the dialog and its label as they were,
    // after a single box.
    if (c.registeredAs.isEmpty() || c.answer == Answer::No) {
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(readFile(kontoFilPath()), kontoFil);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Label4->text(), label);
        return;
    }
    // The record after the first 82 bytes is slot 2, which "Resa" takes again with the typed
    // number and the kind its files show.
    EXPECT_EQ(readFile(kontoFilPath()).mid(82), field("Resa", 35) + field("77-1", 30) +
                                                    c.registeredAs.toLatin1() +
                                                    field("\\FynData\\", 15));
    EXPECT_EQ(Module1.KontoNamn, "Resa");
    EXPECT_EQ(Module1.KontoSlag, c.registeredAs);
    EXPECT_EQ(Module1.KontoNum, 2);
    // The combo now lists both "Hem" and "Resa".
    EXPECT_EQ(head.Combo3->count(), 2);
    EXPECT_FALSE(form.isVisible());
}

// Two Enkel postings (43 bytes each, as the FirstAccount case shows) make the question's count "2
// poster".
const std::vector<QByteArray> kSimple = {rec(enkel("2026-03-01", "1", "0", "0")),
                                         rec(enkel("2026-03-05", "3", "-250", "-250"))};
// Budget postings are 77 bytes wide; the NoDates case's 77 'x' bytes have that width but no dates,
// and are refused.
const std::vector<QByteArray> kBudget = {
    rec(budget("2026-03-01", "1", "0", "0", "0", "0", "0")),
    rec(budget("2026-04-01", "3", "-80", "-80", "-80", "-80", "0", " "))};

// ItsOwnKind shows the files decide the kind: the user clicked Ek, yet the budget postings
// register the account as Bg, and the question says so.
INSTANTIATE_TEST_SUITE_P(
    NyKonto, LeftFolder,
    ::testing::Values(
        LeftFolderCase{"AsChosen",
                       "Ek",
                       kSimple,
                       {},
                       Answer::Yes,
                       "Katalogen håller ett enkelt konto med 2 poster. En sådan katalog",
                       "Ek"},
        // The files are a budget account's whatever the user clicked.
        LeftFolderCase{"ItsOwnKind", "Ek", kBudget, mall("3", "-80", "04", "01"), Answer::Yes,
                       "Observera: katalogens filer är ett budgetkonto, inte ett enkelt konto som "
                       "du valde. Kontot tas upp som budgetkonto.",
                       "Bg"},
        LeftFolderCase{"NoLeavesItAsItIs",
                       "Ek",
                       kSimple,
                       {},
                       Answer::No,
                       "Vill du ta upp katalogen igen som kontot 'Resa', med dess poster ?",
                       "Ek"},
        LeftFolderCase{"NoPostingFile", "Ek", {}, {}, Answer::Yes, {}, {}},
        LeftFolderCase{"NoDates", "Bg", {QByteArray(77, 'x')}, {}, Answer::Yes, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A name the register lists is refused as before, whatever its folder holds.
TEST_F(NyKonto, AListedNameIsRefusedEvenWithTheFolderCheckInstalled) {
    // The folder check installed here still does not apply when the register lists the name: the
    // plain duplicate box comes.
    installBackUpForm();
    HeadForm::openBackUpForm = nullptr;
    writeAccount(named("Resa"), 1);
    fill("Resa", "1", "Ek");
    form.Command1_Click();
    ASSERT_EQ(fakes.messages->calls.size(), 1u);
    EXPECT_EQ(fakes.messages->calls[0].title, "Redan befintligt konto");
    EXPECT_TRUE(fakes.messages->calls[0].text.startsWith(
        "Kontot, 'Resa', som du försöker skapa, existerar redan !"));
    // The NyKonto fixture does not clear this static hook itself, so the test clears it before it
    // ends.
    NyKontoForm::readLeftFolder = nullptr;
}

} // namespace
} // namespace fyn::test
