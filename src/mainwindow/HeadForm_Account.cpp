// Choosing and opening an account, and laying the window out for its kind.
#include "mainwindow/HeadForm.h"

#include "mainwindow/HandlerTexts.h"

#include "core/AccountName.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Register.h"
#include "core/SafeWrite.h"
#include "core/State.h"
#include "core/TextFiles.h"
#include "ledger/Account.h"
#include "mainwindow/NyKontoForm.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"
#include "platform/SysError.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace fyn {

using handler::kindLine;

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Formats the platform clock's time of day with timeText; the fault logs below pair it with
// Module1.DagensDatum as "Datum = …, Tidpunkt = …".
QString nowText() {
    return timeText(platform::clock().timeOfDay());
}

// The register's name field as the account choice reads it: trimmed, and a
// last character below 33 (the fund-account mark) dropped.
QString chosenName(const QString& field) {
    QString name = trimBlanks(field);
    // The check comes after trimming, so it sees the field's real last character. A name made only
    // of that one character ends up empty.
    if (!name.isEmpty() && name.back().unicode() < 33)
        name.chop(1);
    return name;
}

// Where an account that cannot be opened is reported: the account choice, or
// the start-up opening the account named in KontoIni.
QString routineOf(bool atStart) {
    return atStart ? QStringLiteral("Inläs_Kontofil") : QStringLiteral("Combo3_Click");
}
QString contextOf(bool atStart) {
    return atStart ? QStringLiteral("vid programstart och laddning av kontoregister")
                   : QStringLiteral("vid försök att välja ett konto");
}

// The error texts of an account that cannot be opened.
ErrorContext choiceContext(const QString& name, const QString& folder, bool atStart) {
    // Builds the texts for a failed choice or start-up open. The first list gives the context and
    // the account that failed. The second list also carries the KontoNum that was tried, the name
    // and the register's Sökväg, so the log shows which register post was read.
    return ErrorContext(
        routineOf(atStart),
        {contextOf(atStart),
         QStringLiteral("Kontot [") + name + QStringLiteral("] kunde inte öppnas !")},
        {contextOf(atStart),
         (atStart ? QStringLiteral("KontoNum vid start: ") : QStringLiteral("Klickat KontoNum: ")) +
             QString::number(Module1.KontoNum),
         QStringLiteral("KontoNamn: ") + name, QStringLiteral("Sökväg: ") + folder});
}

} // namespace

// The register's Sökväg is only shown: every account lies in the data folder,
// so a name is all that places it, and a name that would place it elsewhere
// (or a link in its place) is not opened.
QString HeadForm::accountRefusal(const QString& name) {
    // The name rules come first, so accountFolder is only ever built from a name that passed them.
    // An empty result means the account may be opened. A folder that does not exist is not a
    // symbolic link, so it passes here and each caller handles it on its own road.
    if (const QString problem = accountNameProblem(name); !problem.isEmpty())
        return problem;
    if (QFileInfo(accountFolder(name)).isSymLink())
        return QStringLiteral("Kontots mapp i datamappen är en symbolisk länk, som kan leda till "
                              "filer utanför datamappen !");
    return {};
}

// The number is the account's post in KontoFil, which is also the data Combo3 carries for it. The
// data folder is shown with native separators, so the user can compare it with the name given.
void HeadForm::refusedAccount(int number, const QString& name, const QString& why) {
    platform::messages().show(
        QStringLiteral("Kontot [%1] på plats %2 i kontoregistret (KontoFil) kan inte öppnas !"
                       "\n\n%3\n\n"
                       "Kontot står kvar i kontolistan, men programmet öppnar bara konton vars "
                       "mapp är en vanlig mapp direkt i datamappen\n%4")
            .arg(name, QString::number(number), why, QDir::toNativeSeparators(dataFolder())),
        Buttons::Ok, Icon::Warning, QStringLiteral("Ogiltigt kontonamn"));
}

// The error log is a help afterwards: failing to write it is reported on its
// own and leaves the account's own message as it was.
void HeadForm::logAccountFault(const QStringList& lines, bool atStart) {
    // Runs the append inside trap. The context lambda names only the log write, so a failure here
    // is reported as its own fault.
    trap([&] { appendErrLog(lines); },
         [&] {
             return ErrorContext(routineOf(atStart),
                                 {QStringLiteral("vid skrivning till felloggen ErrLog")},
                                 {QStringLiteral("vid skrivning till felloggen ErrLog")});
         });
}

void HeadForm::Combo3_Click() {
    // A negative index means no entry is selected, as after the reset to -1 further down; there is
    // nothing to open then.
    if (Combo3->currentIndex() < 0)
        return;
    // Saved so every failing road below can return to the account that was open before.
    PrevKontoNum = Module1.KontoNum;
    // Each entry's data is the account's post number in KontoFil, so the pick selects the register
    // post to read.
    Module1.KontoNum = Combo3->currentData().toInt();
    // Shows the chosen text at once; when the choice fails, it is put back to Module1.KontoNamn
    // further down.
    Text10->setText(trimBlanks(Combo3->currentText()));
    QString name;
    QString folder;
    QString refusal;
    bool folderMissing = false;
    bool emptyData = false;
    const bool ok = trap(
        [&] {
            // Reads the chosen post straight from the register file rather than from the combo
            // text, so the name and folder are the stored ones.
            const KontoFilPost rec =
                openRecordFile<KontoFilPost>(kontoFilPath()).get<KontoFilPost>(Module1.KontoNum);
            name = chosenName(rec.KontoNamn);
            folder = trimBlanks(rec.Sokvag);
            refusal = accountRefusal(name);
            if (!refusal.isEmpty())
                return; // its own road below, and the open account stays open
            // From here on the previous account is closed. Any failure after this point leaves no
            // account open, which the restore below checks through kontoData.isOpen.
            ledger::account().closeAll();
            const QString accountDir = accountFolder(name);
            if (!QFileInfo(accountDir).isDir()) {
                folderMissing = true; // its own road below, not the general one
                return;
            }
            // Only KontoData is checked for existence and size here; the other account files are
            // opened later by Inläs.
            const QFileInfo data(accountDir + QStringLiteral("/KontoData"));
            if (!data.isFile())
                raiseError(platform::kFileNotFound);
            // An empty KontoData is not a failure. It gives a warning, and the account is still
            // opened.
            emptyData = data.size() == 0;
        },
        [&] { return choiceContext(name, folder, false); });
    // Only a trap that succeeded, with no refusal and with the folder present, reaches
    // Konto_Konfig. That function reads the same register post again through Module1.KontoNum.
    if (ok && refusal.isEmpty() && !folderMissing) {
        if (emptyData) {
            const QString message =
                QStringLiteral("Ett fel har upptäckts i subrutinen Combo3_Click\n"
                               "vid försök att välja ett konto\n\n"
                               "Filen 'KontoData' i kontot [") +
                name + QStringLiteral("]\ninnehåller inga data !\n");
            logAccountFault(
                {QStringLiteral("Fel: Kontokatalogen innehåller inga data !"),
                 QStringLiteral("Datum = ") + Module1.DagensDatum +
                     QStringLiteral(", Tidpunkt = ") + nowText(),
                 QString(), QStringLiteral("Filen 'KontoData'saknar innehåll !"), QString(),
                 QStringLiteral("Klickat KontoNum: ") + QString::number(Module1.KontoNum),
                 QStringLiteral("KontoNamn: ") + name, QStringLiteral("Sökväg: ") + folder,
                 QString()},
                false);
            platform::messages().show(message, Buttons::Ok, Icon::Warning,
                                      QStringLiteral("Saknas Data"));
        }
        // Runs after the empty-data warning as well, so an account with an empty KontoData still
        // gets its layout and entries.
        Konto_Konfig();
        return;
    }
    // Each of these paths falls through to the restore; a failed trap (ok false) also reaches it,
    // with its fault already reported.
    if (!refusal.isEmpty())
        refusedAccount(Module1.KontoNum, name, refusal);
    if (folderMissing) {
        // missingAccountFolder reads SysFel as its log line and as the title of its message.
        Module1.SysFel = platform::kPathNotFound;
        missingAccountFolder(name, folder, false);
    }
    // Back to the account that was open before; when the choice failed before
    // closing it, it is open still.
    Module1.KontoNum = PrevKontoNum;
    // Module1.KontoNamn still holds the previous account's name, because Konto_Konfig, which sets
    // it, was not reached.
    Text10->setText(Module1.KontoNamn);
    // Leaves no entry selected; the guard at the top of this handler ignores that state.
    Combo3->setCurrentIndex(-1);
    // Still open means the choice stopped before closeAll, by a refusal or by a fault while
    // reading the register, so nothing has to be reopened.
    if (ledger::account().kontoData.isOpen())
        return;
    // The previous account is reopened only if the list still holds its post number. Otherwise the
    // first account that can be opened is taken, or the no-account state is entered.
    if (Combo3->findData(Module1.KontoNum) >= 0)
        Konto_Konfig();
    else
        openFirstAvailable(false);
}

// The account's folder is gone: logged, reported, and the name may go. At
// start-up no account was open before it.
void HeadForm::missingAccountFolder(const QString& name, const QString& folder, bool atStart) {
    // Read once, before any dialog or log write, and used both in the log and as the warning's
    // title.
    const QString sysText = Module1.SysFel;
    ledger::Kind kind;
    // The grid's texts are cleared only when KontoSlag names a known kind. With an unknown kind
    // the grid is left as it is.
    if (ledger::kindOf(Module1.KontoSlag, kind)) {
        grid()->clearTexts();
    }
    const QString shownFolder = QDir::toNativeSeparators(dataFolder());
    // Kept here, not in the shared error texts, which a failing log write fills.
    const QString message = QStringLiteral("Ett fel har uppstått i subrutinen ") +
                            routineOf(atStart) + QLatin1Char('\n') + contextOf(atStart) +
                            QStringLiteral("\n"
                                           "Kontot hittas ej !\n"
                                           "Avsedd kontokatalog kan ha blivit raderad,\n"
                                           "eller flyttad på annat sätt än genom\n"
                                           "programmet !\n"
                                           "Kontrollera om ") +
                            shownFolder + QStringLiteral("/\n existerar, och om mappen ") + name +
                            QStringLiteral("\nfinns i den och innehåller de tre filerna\n"
                                           "'Transakt', 'Kategori' och 'Kontodata',\n"
                                           "samt att åtminstone 'Transakt'har > 0 kB !");
    QStringList log = {QStringLiteral("Systemfel: ") + sysText,
                       QStringLiteral("Datum = ") + Module1.DagensDatum +
                           QStringLiteral(", Tidpunkt = ") + nowText(),
                       QString(), QStringLiteral("Kontokatalogen existerar inte !")};
    // At start-up there is no earlier account to log, so only the start number is written. After a
    // click, both the earlier and the clicked numbers go in.
    if (atStart)
        log << QStringLiteral("KontoNum vid start: ") + QString::number(Module1.KontoNum);
    else
        log << QStringLiteral("Tidigare KontoNum: ") + QString::number(PrevKontoNum)
            << QStringLiteral("Klickat KontoNum: ") + QString::number(Module1.KontoNum);
    log << QStringLiteral("KontoNamn: ") + name << QStringLiteral("Sökväg: ") + folder << QString();
    logAccountFault(log, atStart);
    platform::messages().show(message, Buttons::Ok, Icon::Warning, sysText);
    // Any answer but No deletes the name. Radera_KontoNamn works on Module1.KontoNum, which here
    // still holds the account that failed.
    if (platform::messages().show(QStringLiteral("Eftersom kontot enbart tycks existera\n"
                                                 "i kontoregistret som namn, kanske\n"
                                                 "du nu vill radera detta ! (?)\n\n"
                                                 "Vill du radera kontonamnet ? ?"),
                                  Buttons::YesNo, Icon::None,
                                  QStringLiteral("Radera kontonamn")) != Answer::No)
        Radera_KontoNamn();
}

void HeadForm::Radera_KontoNamn() {
    QString name;
    QString folder;
    QString refusal;
    trap(
        [&] {
            const RecordFile kontoFil = openRecordFile<KontoFilPost>(kontoFilPath());
            KontoFilPost rec = kontoFil.get<KontoFilPost>(Module1.KontoNum);
            // Both the name and the folder are kept outside the lambda, so the error context and
            // the refusal message after the trap can show them.
            name = accountNameOf(rec.KontoNamn);
            folder = trimBlanks(rec.Sokvag);
            // Files are looked for only where the account's own folder can be.
            refusal = accountRefusal(name);
            if (!refusal.isEmpty())
                return;
            // Closed before the account's files are sized, so that the account being deleted is
            // not held open.
            ledger::account().closeAll();
            const QString dir = accountFolder(name);
            for (const char* file : {"Transakt", "KontoData"}) {
                // A missing file has size 0, so only a Transakt or KontoData with content keeps
                // the name. Missing or empty files let it be removed.
                if (QFileInfo(dir + QLatin1Char('/') + QLatin1String(file)).size() >= 1) {
                    platform::messages().show(
                        QStringLiteral("Kontonamnet ") + name + QStringLiteral(" kan inte\n") +
                            QStringLiteral("avlägsnas ur registret, eftersom\n") +
                            (QLatin1String(file) == QLatin1String("Transakt")
                                 ? QStringLiteral("filen 'Transakt' finns\n")
                                 : QStringLiteral("filen 'Kontodata' finns\n")) +
                            QStringLiteral("och har innehåll !"),
                        Buttons::Ok, Icon::None, QStringLiteral("Kontot befintligt"));
                    return;
                }
            }
            // What a deletion cut short left of the account's files goes first.
            removeFolderTree(deletedAccountFolder(name));
            // The post keeps its place in KontoFil; only its name is emptied, and it is written
            // back at the same number.
            rec.KontoNamn.clear();
            kontoFil.put(Module1.KontoNum, rec);
            // No account is current after the deletion; listAccounts then rebuilds the choice from
            // the changed register.
            Module1.KontoNum = 0;
            listAccounts();
            platform::messages().show(QStringLiteral("Kontonamnet ") + name +
                                          QStringLiteral(" har nu avlägsnats\nur registret !"),
                                      Buttons::Ok, Icon::None,
                                      QStringLiteral("Kontonamn borttaget"));
        },
        [&] {
            return ErrorContext(QStringLiteral("Radera_Kontonamn"),
                                {QStringLiteral("vid försök att avlägsna ett kontonamn.")},
                                {QStringLiteral("Aktuellt kontonummer (KontoNum) = ") +
                                     QString::number(Module1.KontoNum),
                                 QStringLiteral("Kontonamn i KontoFil (C) = ") + name,
                                 QStringLiteral("Sökväg i KontoFil (I) = ") + folder,
                                 QStringLiteral("Antal poster i KontoFil (G) = ") +
                                     QString::number(Combo3->count()),
                                 kindLine(),
                                 QStringLiteral("Felet uppstod i konto ") + Module1.KontoNamn});
        });
    // The refusal is shown after trap, so it appears once, and only when the lambda returned early
    // for it.
    if (!refusal.isEmpty())
        refusedAccount(Module1.KontoNum, name, refusal);
}

// At start-up: the current account, or when it cannot be opened (said so) the
// first listed account that can, or the no-account state.
void HeadForm::openAtStart() {
    // This read is not wrapped in trap, so a fault while reading the register goes to the caller.
    const KontoFilPost rec =
        openRecordFile<KontoFilPost>(kontoFilPath()).get<KontoFilPost>(Module1.KontoNum);
    const QString name = chosenName(rec.KontoNamn);
    const QString folder = trimBlanks(rec.Sokvag);
    // Nothing was open before start-up, so the missing-folder log and any later restore use zero
    // as the earlier number.
    PrevKontoNum = 0;
    if (const QString why = accountRefusal(name); !why.isEmpty()) {
        refusedAccount(Module1.KontoNum, name, why);
    } else if (QFileInfo(accountFile(name, QStringLiteral("KontoData"))).isFile()) {
        Konto_Konfig();
        return;
    } else if (!QFileInfo(accountFolder(name)).isDir()) {
        Module1.SysFel = platform::kPathNotFound;
        missingAccountFolder(name, folder, true);
    } else {
        // The folder exists but KontoData does not. The fault is raised only so it is reported and
        // logged with the start-up texts. The flow then goes on to the fallback.
        trap([] { raiseError(platform::kFileNotFound); },
             [&] { return choiceContext(name, folder, true); });
    }
    // Reached after every failure branch. If the missing-folder dialog deleted the name, the
    // search no longer finds that account.
    openFirstAvailable(true);
}

void HeadForm::openFirstAvailable(bool atStart) {
    int found = 0;
    QString text;
    const bool ok = trap(
        [&] {
            const RecordFile kontoFil = openRecordFile<KontoFilPost>(kontoFilPath());
            // Walks the register in the order registerItems gives and stops at the first post that
            // would pass openAtStart's test: an accepted name and an existing KontoData.
            for (const RegisterItem& item : registerItems(kontoFil)) {
                const QString name = chosenName(kontoFil.get<KontoFilPost>(item.number).KontoNamn);
                if (accountRefusal(name).isEmpty() &&
                    QFileInfo(accountFile(name, QStringLiteral("KontoData"))).isFile()) {
                    // found stays 0 when no post qualifies, which selects the no-account branch
                    // below.
                    found = item.number;
                    text = trimBlanks(item.text);
                    return;
                }
            }
        },
        [&] {
            return ErrorContext(routineOf(atStart),
                                {QStringLiteral("vid sökning efter ett konto som kan öppnas")},
                                {QStringLiteral("vid sökning efter ett konto som kan öppnas"),
                                 (atStart ? QStringLiteral("KontoNum vid start: ")
                                          : QStringLiteral("Tidigare KontoNum: ")) +
                                     QString::number(Module1.KontoNum)});
        });
    // When the register cannot be read, Module1.KontoNum and the window are left as they were.
    if (!ok)
        return;
    if (found > 0) {
        Module1.KontoNum = found;
        Text10->setText(text);
        Konto_Konfig();
        return;
    }
    // The number and the name are both cleared before NoAccount, so nothing refers to a closed
    // account.
    Module1.KontoNum = 0;
    Module1.KontoNamn.clear();
    NoAccount();
}

void HeadForm::Konto_Konfig() {
    QString folder;
    QString name;
    QString refusal;
    trap(
        [&] {
            const KontoFilPost rec =
                openRecordFile<KontoFilPost>(kontoFilPath()).get<KontoFilPost>(Module1.KontoNum);
            name = trimBlanks(rec.KontoNamn);
            // The fund mark is taken off and the rest trimmed again. For example, "Spar" followed
            // by a blank and the mark becomes "Spar" with FondInfoFlag "0".
            const bool fond = name.endsWith(kFondInfoMark);
            if (fond)
                name = trimBlanks(name.chopped(1));
            // An empty name skips the name rules. Its post is still configured, and Arr_Kontroller
            // and AllReset run, but no files are opened.
            if (!name.isEmpty())
                refusal = accountRefusal(name);
            // Returning before any assignment leaves Module1 and the open account as they were;
            // the refusal is reported after trap.
            if (!refusal.isEmpty())
                return;
            Module1.FondInfoFlag = fond ? QStringLiteral("0") : QString();
            Module1.KontoNamn = name;
            Module1.KontoNummer = trimBlanks(rec.KontoNummer);
            Module1.KontoSlag = trimBlanks(rec.KontoSlag);
            folder = trimBlanks(rec.Sokvag);
            ledger::account().closeAll();
            // Lays out the window for the new KontoSlag first. Arr_Kontroller clears the other
            // kind's name and number labels, and the branch below fills this kind's.
            Arr_Kontroller();
            ledger::Kind kind;
            if (!name.isEmpty() && ledger::kindOf(Module1.KontoSlag, kind)) {
                if (kind == ledger::Kind::Enkel) {
                    H_TransOptionEnk->setChecked(true);
                    Module1.HOptEnk = QStringLiteral("1");
                    Module1.HOptBudg = QStringLiteral("0");
                    Module1.SOptEnk = QStringLiteral("0");
                    Label11->setText(QStringLiteral("Belopp")); // a balance entry ends here
                    Label16->setText(Module1.KontoNamn);
                    Label17->setText(Module1.KontoNummer);
                } else {
                    H_TransOptionBudg->setChecked(true);
                    Module1.HOptBudg = QStringLiteral("1");
                    Module1.HOptEnk = QStringLiteral("0");
                    Module1.SOptBudg = QStringLiteral("0");
                    Label20->setText(Module1.KontoNamn);
                    Label21->setText(Module1.KontoNummer);
                }
                // Set before Inläs, which opens the account's files, and also written to the error
                // context.
                PostLength = ledger::recordLength(kind);
                Inläs();
                const ledger::PostingFile& data = ledger::account().kontoData;
                if (data.isOpen()) {
                    // Replaces the record count that Inläs stored with lastDated; that value is
                    // then the limit for the search by working date.
                    Module1.AntalPoster = data.lastDated();
                    const long at = data.lastOnOrBefore(Module1.WorkDate, Module1.AntalPoster);
                    // A result of 0 or below keeps the earlier PostNr.
                    if (at > 0)
                        Module1.PostNr = at;
                    refreshWithoutCheck();
                }
            }
            // Runs for every account that is not refused, including ones with an unknown kind or
            // an empty name.
            AllReset();
        },
        [&] {
            // Built from Module1 and the locals as they stand when the fault happens, so later
            // values may still be those of the previous account.
            return ErrorContext(
                QStringLiteral("Konto_Konfig"),
                {QStringLiteral("vid programstart och laddning av valt konto")},
                {QStringLiteral("Angiven kontopost ") + QString::number(Module1.KontoNum),
                 QStringLiteral("Angivet kontonamn ") + Module1.KontoNamn,
                 QStringLiteral("Angivet kontonummer ") + Module1.KontoNummer,
                 QStringLiteral("Angivet bokf.val ") + Module1.KontoSlag,
                 QStringLiteral("Angiven sökväg ") + folder,
                 QStringLiteral("Filpostlängd ") + QString::number(PostLength),
                 QStringLiteral("Antalet filposter ") + QString::number(Module1.AntalPoster),
                 QStringLiteral("PostNr ") + QString::number(Module1.PostNr),
                 QStringLiteral("Antal poster inlästa till listan ") +
                     QString::number(Combo3->count()),
                 kindLine()});
        });
    if (!refusal.isEmpty())
        refusedAccount(Module1.KontoNum, name, refusal);
}

void HeadForm::Inläs() {
    ledger::OpenAccount& acc = ledger::account();
    ledger::Kind kind;
    // The result is not checked; an unknown KontoSlag does not stop the loading below.
    ledger::kindOf(Module1.KontoSlag, kind);
    // Shared log lines for all three stages: the file's length, the stored record count, the
    // Transakt count and the account.
    auto dump = [&](const QString& path) {
        const QFileInfo f(path);
        return QStringList{QStringLiteral("Fillängden är ") + QString::number(f.size()),
                           QStringLiteral("Antalet poster är ") +
                               QString::number(Module1.AntalPoster),
                           QStringLiteral("Postantal i Transaktionsfilen ") +
                               QString::number(acc.transakt.countForReport()),
                           QStringLiteral("Felet uppstod i konto ") + Module1.KontoNamn};
    };
    const QString transPath = accountFile(Module1.KontoNamn, QStringLiteral("Transakt"));
    // Each stage runs in its own trap. A failed stage returns, so KontoData is opened only after
    // Transakt loaded, and B-mall only after KontoData.
    if (!trap(
            [&] {
                acc.transakt = openRecordFile<TransPost>(transPath);
                if (kind == ledger::Kind::Budget)
                    Ladda_H_Trans_Budg();
                else
                    Ladda_H_Trans_Enkel();
            },
            [&] {
                QStringList lines = {QStringLiteral("vid inläsning av transaktionsregister"),
                                     QStringLiteral("till lista för konto ") + Module1.KontoNamn};
                // Checked only when building the fault's texts, so that the log says when a
                // Transakt file was empty.
                if (QFileInfo(transPath).size() == 0)
                    lines << QStringLiteral("Transaktionsfilen är tom !");
                return ErrorContext(QStringLiteral("Inläs"), lines, dump(transPath));
            }))
        return;
    const QString dataPath = accountFile(Module1.KontoNamn, QStringLiteral("KontoData"));
    if (!trap(
            [&] {
                acc.kontoData.open(dataPath, kind);
                // The record count Konto_Konfig later replaces with lastDated.
                Module1.AntalPoster = acc.kontoData.recordCount();
            },
            [&] {
                return ErrorContext(QStringLiteral("Inläs"),
                                    {QStringLiteral("vid öppnande av KontoData (huvudregister)")},
                                    dump(dataPath));
            }))
        return;
    // Only budget accounts have a B-mall; other kinds end after KontoData.
    if (kind != ledger::Kind::Budget)
        return;
    const QString mallPath = accountFile(Module1.KontoNamn, QStringLiteral("B-mall"));
    trap(
        [&] {
            acc.bmall.open(mallPath);
            Module1.MallAntal = acc.bmall.count();
            // An empty template is learned from the confirmed postings.
            if (Module1.AntalPoster > 1 && acc.bmall.count() == 0)
                Skapa_BudgMall();
        },
        [&] {
            return ErrorContext(QStringLiteral("Inläs"),
                                {QStringLiteral("vid öppnande av B-mall (budgetmall)"),
                                 QStringLiteral("för konto ") + Module1.KontoNamn},
                                dump(mallPath));
        });
}

// Command3 becomes "Avbryt" and is enabled, the lock flag is cleared, and the Radko and utskrstat
// menus are made available for every kind. Only Bg and Ek also get a layout.
void HeadForm::Arr_Kontroller() {
    Command3->setText(QStringLiteral("Avbryt"));
    Command3->setEnabled(true);
    controlsLocked_ = false;
    setAvailable(Radko_mn, true);
    setAvailable(utskrstat_mn, true);
    const bool budget = Module1.KontoSlag == QLatin1String("Bg");
    // Any other KontoSlag ends here with the layout left unchanged.
    if (!budget && Module1.KontoSlag != QLatin1String("Ek"))
        return;
    placeForKind(budget);
    setAvailable(bupl_mn, budget);
    Command1->setVisible(budget);
    // Command1 starts disabled whatever the kind, and is shown only for budget accounts, with the
    // text "Bekräfta".
    Command1->setEnabled(false);
    if (budget)
        Command1->setText(QStringLiteral("Bekräfta"));
    showRow();
    const QList<QWidget*> entry =
        budget
            ? QList<QWidget*>{BudgBel_Budget,
                              VerklBel_Budget,
                              TransText_Budget,
                              TransCombo_Budget,
                              H_TransOptionBudg,
                              S_TransOptionBudg,
                              Label2,
                              Label3,
                              Label4}
            : QList<QWidget*>{
                  Bel_Enkel, TransText_Enkel, TransCombo_Enkel, H_TransOptionEnk, S_TransOptionEnk,
                  Label10,   Label1};
    for (QWidget* w : entry)
        w->setEnabled(true);
    // Clears the name and number labels of the kind not in use; Konto_Konfig fills this kind's
    // pair afterwards.
    for (QLabel* l : budget ? QList<QLabel*>{Label16, Label17} : QList<QLabel*>{Label20, Label21})
        l->clear();
}

// The counterpart of Arr_Kontroller: it clears and disables the current kind's entry fields, takes
// away three menus and empties the shown row. With an unknown KontoSlag, only the buttons, the
// menus and the row change.
void HeadForm::Lock_Kontroller() {
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    if (Module1.KontoSlag == QLatin1String("Ek")) {
        TransText_Enkel->clear();
        Bel_Enkel->clear();
        TransCombo_Enkel->setCurrentIndex(-1);
        for (QWidget* w : QList<QWidget*>{TransText_Enkel, Bel_Enkel, TransCombo_Enkel,
                                          H_TransOptionEnk, S_TransOptionEnk, Label10, Label11})
            w->setEnabled(false);
    } else if (Module1.KontoSlag == QLatin1String("Bg")) {
        TransText_Budget->clear();
        BudgBel_Budget->clear();
        VerklBel_Budget->clear();
        TransCombo_Budget->setCurrentIndex(-1);
        for (QWidget* w :
             QList<QWidget*>{TransText_Budget, BudgBel_Budget, VerklBel_Budget, TransCombo_Budget,
                             H_TransOptionBudg, S_TransOptionBudg, Label2, Label3, Label4})
            w->setEnabled(false);
    }
    setAvailable(Radko_mn, false);
    setAvailable(bupl_mn, false);
    setAvailable(utskrstat_mn, false);
    controlsLocked_ = true;
    // The row is reset to a default EntryRow before showRow, so the locked window shows no
    // half-entered posting.
    row_ = EntryRow();
    showRow();
}

void HeadForm::Lock_menues() {
    // Set before refreshEntries, so the refresh already sees the menus as locked.
    menusLocked_ = true;
    setAvailable(bupl_mn, false);
    setAvailable(utskrstat_mn, false);
    setAvailable(Donera_mn, false);
    refreshEntries();
}

void HeadForm::Unlock_menues() {
    // Cleared before refreshEntries. bupl is given back only to budget accounts, as in
    // Arr_Kontroller.
    menusLocked_ = false;
    refreshEntries();
    setAvailable(utskrstat_mn, true);
    setAvailable(Donera_mn, true);
    setAvailable(bupl_mn, Module1.KontoSlag == QLatin1String("Bg"));
}

void HeadForm::Lock_trans() {
    // Only the text, category and option widgets are disabled; the amount fields stay as they are.
    // Unlock_trans enables the same lists, so the two must stay equal.
    for (QWidget* w : isBudget() ? QList<QWidget*>{TransText_Budget, TransCombo_Budget,
                                                   H_TransOptionBudg, S_TransOptionBudg, Label2}
                                 : QList<QWidget*>{TransText_Enkel, TransCombo_Enkel,
                                                   H_TransOptionEnk, S_TransOptionEnk, Label10})
        w->setEnabled(false);
}

void HeadForm::Unlock_trans() {
    for (QWidget* w : isBudget() ? QList<QWidget*>{TransText_Budget, TransCombo_Budget,
                                                   H_TransOptionBudg, S_TransOptionBudg, Label2}
                                 : QList<QWidget*>{TransText_Enkel, TransCombo_Enkel,
                                                   H_TransOptionEnk, S_TransOptionEnk, Label10})
        w->setEnabled(true);
}

void HeadForm::Lock_Konto() {
    // Disables the account choice and its label, so no other account can be picked while this
    // holds.
    Combo3->setEnabled(false);
    Label22->setEnabled(false);
}

void HeadForm::Unlock_Konto() {
    Combo3->setEnabled(true);
    Label22->setEnabled(true);
}

void HeadForm::Nykonto_mn_Click() {
    long count = 0;
    // Only the number of register posts is needed. The same lines serve both lists of the error
    // context, since there is no account to name.
    if (!trap([&] { count = openRecordFile<KontoFilPost>(kontoFilPath()).count(); },
              [] {
                  const QStringList lines = {
                      QStringLiteral("vid försök att lägga upp ett nytt konto."),
                      QStringLiteral("Kontoregistret (KontoFil) kan inte läsas.")};
                  return ErrorContext(QStringLiteral("Nykonto_mn_Click"), lines, lines);
              }))
        return;
    // The new account's first posting gets the working date: the labels show
    // it while the dialog is open, also after a search.
    if (count < 1) {
        // An empty register opens the first-account path without asking.
        labelsToWorkDate();
        First_account();
        return;
    }
    // Any answer but No opens the new-account dialog. No only moves the focus back to Command3.
    if (platform::messages().show(QStringLiteral("Vill du lägga till ett nytt konto ?"),
                                  Buttons::YesNo, Icon::None,
                                  QStringLiteral("Nytt konto")) != Answer::No) {
        labelsToWorkDate();
        nyKontoForm().Form_Load();
    } else {
        Command3->setFocus();
    }
}

// A click on the account name field starts the same new-account path as the menu.
void HeadForm::Text10_Click() {
    Nykonto_mn_Click();
}

void HeadForm::Text10_MouseMove() {
    // A HelpHold of 1 or more keeps the current help text from being replaced.
    if (HelpHold >= 1)
        return;
    // The hint depends on whether any account is listed: it offers a new account, or the first
    // one.
    if (Combo3->count() > 0) {
        setHelp(QStringLiteral("Konto"),
                QStringLiteral("Klicka för att skapa ett nytt konto, eller välj ett befintligt "
                               "från listan !"));
        Text10->setToolTip(QStringLiteral("Klicka för att lägga in nytt konto !"));
    } else {
        setHelp(QStringLiteral("Konto"), QStringLiteral("Klicka för att skapa ett första konto !"));
        Text10->setToolTip(QStringLiteral("Klicka för att lägga in första kontot !"));
    }
}

} // namespace fyn
