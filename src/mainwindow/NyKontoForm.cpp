// The account dialog: checks a new account's name, number and kind, shows a
// summary and creates, registers and opens the account.
#include "mainwindow/NyKontoForm.h"

#include "core/AccountName.h"
#include "core/Codec1252.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/PosFil.h"
#include "core/Register.h"
#include "core/State.h"
#include "core/StoredText.h"
#include "ledger/Account.h"
#include "mainwindow/DialogSupport.h"
#include "mainwindow/HeadForm.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QWindow>

namespace fyn {

// Hook that reads a folder left in the data folder under the typed name. While it is empty,
// offerLeftFolder returns false at once, and Command1_Click then reports such a folder as an
// existing account.
std::function<NyKontoForm::LeftFolder(const QString&, const QString&)> NyKontoForm::readLeftFolder;

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::kArial;
using platform::makeControl;
using platform::placeTwips;
using platform::twips;
using platform::uiFont;

namespace {

// Colour for guidance text in Label4. Refusals that stop the user use kRed instead.
const QColor kDarkBlue(0, 0, 128);

// Limit in bytes after Windows-1252 encoding. That encoding has one byte per character, so the
// refusal can state it as a count of characters.
constexpr int kNumberBytes = 30; // KontoNummer of the register

const QString kOpeningText =
    QStringLiteral("Skriv in uppgifter om Kontonamn, Kontonummer, samt vilken kontotyp"
                   " (Budget eller Enkel) som du avser.\n\n"
                   "När du är klar klickar du på OK !");

// Empty when the trimmed number fits the register, else why not.
QString numberProblem(const QString& number) {
    // A pasted line end shows as a blank here, but splits the main window's label.
    if (QString problem = storedTextProblem(number, QStringLiteral("Kontonumret"));
        !problem.isEmpty())
        return problem;
    // The encoded size is checked, not the QString length, because the register stores bytes. A
    // 31-character number is refused with "högst 30 tecken".
    if (toCp1252(number).size() > kNumberBytes)
        return QStringLiteral("Kontonumret är för långt: högst %1 tecken får plats !")
            .arg(kNumberBytes);
    // An empty result means the number may be stored.
    return {};
}

// An account the register still lists has its folder reserved even when the
// folder itself is gone: a second record for it would share the folder.
bool registered(const QString& name) {
    // Any RuntimeError from opening or reading the register makes this return false. The name then
    // counts as unregistered, so offerLeftFolder may still be reached.
    try {
        const RecordFile kontoFil = openRecordFile<KontoFilPost>(kontoFilPath());
        // Match on the trimmed register text against the already trimmed name. The comparison is
        // exact and case-sensitive.
        for (const RegisterItem& item : registerItems(kontoFil))
            if (trimBlanks(item.text) == name)
                return true;
    } catch (const RuntimeError&) {
        // An unreadable register fails the creation itself, which reports it.
    }
    return false;
}

// The names a new account is told apart from: the register's and the folders
// the data folder already holds.
QStringList existingNames() {
    // Register names come first, then every entry of the data folder. Plain files and system
    // entries count as well as folders, and duplicates are kept.
    QStringList names;
    try {
        // Read only: before the first account there is no register to make.
        if (QFileInfo::exists(kontoFilPath())) {
            // The stored KontoNamn of each register item goes through accountNameOf. These are the
            // same names newAccountNameProblem compares against.
            const RecordFile kontoFil = openExistingRecordFile<KontoFilPost>(kontoFilPath());
            for (const RegisterItem& item : registerItems(kontoFil))
                names << accountNameOf(kontoFil.get<KontoFilPost>(item.number).KontoNamn);
        }
    } catch (const RuntimeError&) {
        // An unreadable register fails the creation itself, which reports it.
    }
    // Built fresh on each OK click, so folders made or removed since the dialog opened are seen.
    return names +
           QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

// Help context shared with the main window's "Konton" help.
constexpr int kAccountsHelp = 40000;

} // namespace

// A top-level dialog with no Qt parent. It is reused across openings, and Form_Load resets it for
// each one.
NyKontoForm::NyKontoForm(HeadForm& head) : QWidget(nullptr, Qt::Dialog), head_(head) {
    setObjectName(QStringLiteral("NyKontoForm"));
    setWindowTitle(QStringLiteral("Nytt konto"));
    // F1: the help on accounts, as the main window's "Konton".
    platform::setHelpTopic(*this, kAccountsHelp);
    // The size is fixed in twips, the unit placeTwips uses for every control below.
    setFixedSize(twips(6720), twips(4980));
    setFont(uiFont(kArial, 9.75));

    Label1 = makeControl<QLabel>(this, "Label1", QStringLiteral("Nytt Kontonamn"));
    placeTwips(Label1, 360, 240, 3600, 285);
    Text1 = makeControl<QLineEdit>(this, "Text1");
    placeTwips(Text1, 360, 540, 3600, 375);
    Label1->setBuddy(Text1);
    // The line edit takes its accessible name from the label text, since it has no text of its own
    // to announce.
    Text1->setAccessibleName(Label1->text());

    Label2 = makeControl<QLabel>(this, "Label2", QStringLiteral("Nytt Kontonummer"));
    placeTwips(Label2, 360, 1080, 3600, 285);
    Text2 = makeControl<QLineEdit>(this, "Text2");
    placeTwips(Text2, 360, 1380, 3600, 375);
    Label2->setBuddy(Text2);
    Text2->setAccessibleName(Label2->text());

    Option1 = makeControl<QRadioButton>(this, "Option1", QStringLiteral("Budgetbokföring"));
    placeTwips(Option1, 4320, 540, 2160, 375);
    Option1->setToolTip(QStringLiteral("Nytt konto för Budgetbokföring"));
    Option2 = makeControl<QRadioButton>(this, "Option2", QStringLiteral("Enkel bokföring"));
    placeTwips(Option2, 4320, 1380, 2160, 375);
    Option2->setToolTip(QStringLiteral("Nytt konto för enkel bokföring"));
    // The two kinds are grouped as one choice of account kind.
    optionGroup({Option1, Option2});

    Label4 = makeControl<QLabel>(this, "Label4");
    placeTwips(Label4, 360, 1980, 6000, 2100);
    Label4->setWordWrap(true);
    // Plain text, so a typed name or number quoted in a message is never read as markup.
    Label4->setTextFormat(Qt::PlainText);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Command1 = makeControl<QPushButton>(this, "Command1", QStringLiteral("OK"));
    placeTwips(Command1, 360, 4260, 1800, 480);
    Command1->setToolTip(QStringLiteral("Spara nytt konto"));
    Command2 = makeControl<QPushButton>(this, "Command2", QStringLiteral("Avbryt Nytt konto"));
    placeTwips(Command2, 3960, 4260, 2400, 480);

    // Checked by mouse or keyboard alike, so the kind always matches what shows.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_MouseUp();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_MouseUp();
    });
    // OK runs the whole check chain in Command1_Click, and cancel closes through Command2_Click.
    connect(Command1, &QPushButton::clicked, this, &NyKontoForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &NyKontoForm::Command2_Click);
    // Esc cancels, as the close box does.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc only works while this dialog is the active window, not from the main window.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &NyKontoForm::Command2_Click);
    // Not a Qt child of the main window (disabling it would disable the dialog),
    // so it goes with it.
    connect(&head_, &QObject::destroyed, this, [this] { delete this; });
}

// Only Label4's WindowText colour is changed, so the rest of the dialog keeps its palette.
void NyKontoForm::showMessage(const QString& text, const QColor& colour) {
    QPalette p = Label4->palette();
    p.setColor(QPalette::WindowText, colour);
    Label4->setPalette(p);
    Label4->setText(text);
}

void NyKontoForm::showOpeningText() {
    showMessage(kOpeningText, kDarkBlue);
}

// Each opening clears the fields and options. Kind is emptied too, so a kind must be picked again
// before OK can pass.
void NyKontoForm::Form_Load() {
    // Each opening starts empty, as a freshly loaded dialog would.
    Text1->clear();
    Text2->clear();
    uncheck(Option1);
    uncheck(Option2);
    Kind.clear();
    // The dialog is placed beside the main window, using its stored NyKontoForm position.
    showBeside(*this, head_, WindowPos::NyKontoForm);
    showOpeningText();
    Text1->setFocus();
}

void NyKontoForm::Option1_MouseUp() {
    // "Bg" marks a budget account. The summary and kindText treat any other code as a simple
    // account.
    Kind = QStringLiteral("Bg");
    Option1->setChecked(true);
}

void NyKontoForm::Option2_MouseUp() {
    // "Ek" marks a simple account.
    Kind = QStringLiteral("Ek");
    Option2->setChecked(true);
}

// The checks run in order: name present, name distinct from existing names, number present, number
// storable, kind chosen. The first failure shows in Label4 and the click ends there.
void NyKontoForm::Command1_Click() {
    const QString name = trimBlanks(Text1->text());
    if (name.isEmpty()) {
        showMessage(
            QStringLiteral("Du har inte skrivit in något kontonamn till ditt nya konto !\n\n"
                           "Återvänd till namnfältet och skriv in ett unikt kontonamn,"
                           " eller avbryt 'Skapa nytt konto' !"),
            kRed);
        return;
    }
    // existingNames is read here on every click, so the name is compared against the current
    // register and folder contents.
    if (const QString problem = newAccountNameProblem(name, existingNames()); !problem.isEmpty()) {
        showMessage(problem, kRed);
        return;
    }
    const QString number = trimBlanks(Text2->text());
    // The message is in the guidance colour, yet the click still ends here, so the account cannot
    // be created until a number is given.
    if (number.isEmpty()) {
        showMessage(
            QStringLiteral("Du har inte skrivit in något kontonummer till ditt nya konto !\n\n"
                           "Kontonummer är inte obligatoriskt att använda i programmet,"
                           " men kan vara till god hjälp att definiera t ex ett"
                           " bankkonto e dyl !\n\n"
                           "Återvänd gärna till nummerfältet och skriv in ett kontonummer !"),
            kDarkBlue);
        return;
    }
    if (const QString problem = numberProblem(number); !problem.isEmpty()) {
        showMessage(problem, kRed);
        return;
    }
    if (Kind.isEmpty()) {
        showMessage(QStringLiteral(
                        "Du har inte gjort något val av kontotyp (Budget- eller Enkelt konto) !\n\n"
                        "Klicka på endera kontotyp, eller avbryt 'Nytt konto' !"),
                    kRed);
        return;
    }
    // A leftover folder is offered only for a name the register does not list. A true result means
    // offerLeftFolder has finished this click itself, by registering the folder, reporting, or
    // being declined.
    if (!registered(name) && offerLeftFolder(name, number))
        return;
    // This also catches a symlink or non-folder entry under the name, which offerLeftFolder passes
    // over. The register is checked again because the name may be registered while its folder is
    // missing.
    if (QFileInfo::exists(accountFolder(name)) || registered(name)) {
        platform::messages().show(QStringLiteral("Kontot, '") + name +
                                      QStringLiteral("', som du försöker skapa, existerar redan !"
                                                     "\n\nVälj annat kontonamn"
                                                     " eller avbryt 'Nytt konto' !"),
                                  Buttons::Ok, Icon::Warning,
                                  QStringLiteral("Redan befintligt konto"));
        return;
    }
    // The summary shows the target folder so the user sees where the account will be placed before
    // confirming.
    const QString summary =
        QStringLiteral("Sammanfattning av ditt nya konto:\n\nNytt kontonamn = ") + name +
        QStringLiteral("\n\nNytt kontonummer = ") + number +
        QStringLiteral("\n\nDu har valt kontotyp: ") +
        (Kind == QLatin1String("Bg") ? QStringLiteral("Budget") : QStringLiteral("Enkel")) +
        QStringLiteral("\n\nDitt nya konto placeras på:\n\n\n") + accountFolder(name) +
        QStringLiteral("\n\nÄr uppgifterna riktiga ?");
    // On No, the typed values stay in the fields for correction and nothing is written.
    if (platform::messages().show(summary, Buttons::YesNo, Icon::None,
                                  QStringLiteral("Nytt konto")) == Answer::No) {
        showMessage(QStringLiteral("Rätta felaktiga uppgifter och klicka återigen på OK,"
                                   " eller avbryt 'Skapa nytt konto' !"),
                    kDarkBlue);
        return;
    }
    // The confirmed values are kept in members because Skapa_Konto and its error report read them
    // from there.
    newName_ = name;
    newNumber_ = number;
    Skapa_Konto();
}

void NyKontoForm::Skapa_Konto() {
    // The kind is copied because the success path clears Kind. The error report still needs the
    // kind that was chosen.
    const QString kind = Kind;
    const bool created = trap(
        [&] {
            // createAccount returns the register slot. That slot becomes Module1.KontoNum below.
            const int slot = ledger::createAccount(
                {newName_, newNumber_, kind, Module1.WorkDate, Module1.AnvNamn});
            // Closed only now, so that a failed creation leaves the open account usable.
            ledger::account().closeAll();
            // The new account's name, number and slot go into Module1 before Inläs_Kontofil, which
            // runs last and reloads the main window.
            Module1.KontoNamn = newName_;
            Module1.KontoNummer = newNumber_;
            Module1.KontoNum = slot;
            Text1->clear();
            Text2->clear();
            uncheck(Option1);
            uncheck(Option2);
            Kind.clear();
            head_.Inläs_Kontofil();
        },
        [&] {
            // Context lines for the error report, including how many entries the main window's
            // Combo3 held.
            ErrorContext c(QStringLiteral("Skapa_Konto"), {},
                           {QStringLiteral("vid försök att nyskapa ett konto"),
                            QStringLiteral("Angivet kontonamn ") + newName_,
                            QStringLiteral("Angivet bokf.val ") + kind,
                            QStringLiteral("Nytt kontonummer ") + newNumber_,
                            QStringLiteral("Angiven sökväg ") + dataFolder() + QLatin1Char('/'),
                            QStringLiteral("Antal poster inlästa till listan ") +
                                QString::number(head_.Combo3->count()),
                            kind == QLatin1String("Bg")
                                ? QStringLiteral("Kontoslag = BudgetKonto")
                                : QStringLiteral("Kontoslag = Enkel bokf.")});
            c.messageSuffix = QStringLiteral(" vid försök att nyskapa ett konto");
            return c;
        });
    // The offer of another account only comes after a successful creation. A trapped failure
    // leaves the dialog as it was, fields included.
    if (created)
        askForAnother();
}

namespace {

QString kindText(const QString& slag) {
    // Any code other than "Bg" reads as a simple account.
    return slag == QLatin1String("Bg") ? QStringLiteral("budgetkonto")
                                       : QStringLiteral("enkelt konto");
}

} // namespace

// Returns false only when there is no hook, or the entry is a symlink or not a folder. Every other
// path, including a failed read, ends the click by returning true.
bool NyKontoForm::offerLeftFolder(const QString& name, const QString& number) {
    const QFileInfo folder(accountFolder(name));
    if (!readLeftFolder || folder.isSymLink() || !folder.isDir())
        return false;
    LeftFolder left;
    // The hook fills refusal, slag and postings. A thrown error is reported through trap and
    // leaves left unused.
    const bool read = trap([&] { left = readLeftFolder(name, Kind); },
                           [&] {
                               ErrorContext c(QStringLiteral("Command1_Click"), {},
                                              {QStringLiteral("vid försök läsa kontokatalogen"),
                                               QStringLiteral("Angivet kontonamn ") + name,
                                               QStringLiteral("Angivet bokf.val ") + Kind});
                               c.messageSuffix = QStringLiteral(" vid försök läsa kontokatalogen");
                               return c;
                           });
    if (!read)
        return true;
    // A non-empty refusal means the folder cannot be taken up. The user must choose another name.
    if (!left.refusal.isEmpty()) {
        platform::messages().show(
            QStringLiteral("Katalogen '") + name +
                QStringLiteral("' finns redan i datamappen, men inget konto i kontoregistret hör "
                               "till den, och den kan inte tas upp som konto:\n\n") +
                left.refusal +
                QStringLiteral("\n\nVälj annat kontonamn eller avbryt 'Nytt konto' !"),
            Buttons::Ok, Icon::Warning, QStringLiteral("Redan befintligt konto"));
        return true;
    }
    // The count wording uses "1 post" only for exactly one. Any other count, including 0, reads as
    // "N poster".
    QString question =
        QStringLiteral("Kontot '") + name +
        QStringLiteral("' finns inte i kontoregistret, men dess katalog finns kvar i "
                       "datamappen:\n\n") +
        accountFolder(name) + QStringLiteral("\n\nKatalogen håller ett ") + kindText(left.slag) +
        QStringLiteral(" med ") +
        (left.postings == 1 ? QStringLiteral("1 post")
                            : QString::number(left.postings) + QStringLiteral(" poster")) +
        QStringLiteral(". En sådan katalog blir kvar när alla konton återställs från en BackUp "
                       "som är äldre än kontot.\n\nVill du ta upp katalogen igen som kontot '") +
        name + QStringLiteral("', med dess poster ?");
    // The folder is taken up with its own kind (left.slag), not the kind the user chose. The note
    // warns of this when the two differ.
    if (left.slag != Kind)
        question += QStringLiteral("\n\nObservera: katalogens filer är ett ") +
                    kindText(left.slag) + QStringLiteral(", inte ett ") + kindText(Kind) +
                    QStringLiteral(" som du valde. Kontot tas upp som ") + kindText(left.slag) +
                    QLatin1Char('.');
    // Any answer but Yes leaves the folder and the register untouched.
    if (platform::messages().show(question, Buttons::YesNo, Icon::None,
                                  QStringLiteral("Kvarlämnad kontokatalog")) != Answer::Yes)
        return true; // all stays as it is
    const QString slag = left.slag;
    const bool registeredNow = trap(
        [&] {
            // registerAccount gets the folder's kind and an empty date field, where createAccount
            // is given Module1.WorkDate.
            const int slot = ledger::registerAccount({name, number, slag, {}, Module1.AnvNamn});
            // As in Skapa_Konto, the open account is closed only after the registration succeeded.
            ledger::account().closeAll();
            Module1.KontoNamn = name;
            Module1.KontoNummer = number;
            Module1.KontoNum = slot;
            Text1->clear();
            Text2->clear();
            uncheck(Option1);
            uncheck(Option2);
            Kind.clear();
            head_.Inläs_Kontofil();
        },
        [&] {
            ErrorContext c(QStringLiteral("Skapa_Konto"), {},
                           {QStringLiteral("vid försök att ta upp en kvarlämnad kontokatalog"),
                            QStringLiteral("Angivet kontonamn ") + name,
                            QStringLiteral("Katalogens bokf.val ") + slag,
                            QStringLiteral("Nytt kontonummer ") + number,
                            QStringLiteral("Angiven sökväg ") + dataFolder() + QLatin1Char('/')});
            c.messageSuffix = QStringLiteral(" vid försök att ta upp en kvarlämnad kontokatalog");
            return c;
        });
    if (registeredNow)
        askForAnother();
    return true;
}

// The fields were already cleared by the success path. Yes just restores the opening text for the
// next account.
void NyKontoForm::askForAnother() {
    if (platform::messages().show(QStringLiteral("Vill du lägga till ytterligare ett konto ?"),
                                  Buttons::YesNo, Icon::None,
                                  QStringLiteral("Fortsätt skapa konton")) == Answer::No) {
        closeDialog();
        return;
    }
    showOpeningText();
    Text1->setFocus();
}

// Closing goes through closeBeside, which handles the NyKontoForm window position.
void NyKontoForm::closeDialog() {
    closeBeside(*this, head_, WindowPos::NyKontoForm);
}

void NyKontoForm::Command2_Click() {
    closeDialog();
    // If the main window's Combo3 lists no account after cancelling, head_.NoAccount is called.
    if (head_.Combo3->count() == 0)
        head_.NoAccount();
}

void NyKontoForm::closeEvent(QCloseEvent* e) {
    // The close box cancels, as "Avbryt Nytt konto" does; the instance is kept.
    e->ignore();
    Command2_Click();
}

} // namespace fyn
