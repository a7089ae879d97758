// The fund account: a simple account brought to the balance the bank shows,
// through a neutral standard transaction and the balance entry.
#include "mainwindow/HeadForm.h"

#include "core/Errors.h"
#include "core/InsetBox.h"
#include "core/Numbers.h"
#include "core/RecordFile.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "mainwindow/HandlerTexts.h"
#include "mainwindow/MsgForm.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fyn {

using platform::Buttons;
using platform::Icon;

namespace {

// Lets a simple account act as a fund account, updated from the balance the bank shows rather than
// from typed amounts. Hovering the Saldo label looks for a standard transaction: when one exists
// the tooltip invites a click, otherwise a lazily created MsgForm explains the idea. Clicking from
// idle runs the MsgForm's OK and then Skapa_StdTrans. Skapa_StdTrans asks for and saves a neutral
// name when none exists, then marks that transaction as the row's transaction and switches the row
// to balance entry. The shared Module1 state carries the name and caller between the steps.
const QString kInfoText =
    QStringLiteral("...sker uppdateringen av kontot mestadels via kontosaldot hos bank."
                   " Det kan då kopieras från bankens hemsida / klistras in som"
                   " Nytt Saldo\n"
                   "\n"
                   "Klicka på rubriken 'Saldo' ! Då kan också en"
                   " standardtransaktion skapas för ändamålet\n"
                   "(ex. \"Ändrad andel/kurs\")\n"
                   "\n"
                   "Transaktionsbelopp framräknas slutligen av programmet, teckensätts"
                   " och läggs in automatiskt !");

const QString kAskText =
    QStringLiteral("Neutral transaktion används för uppdateringen av fondkontot,"
                   " gällande såväl positiva som negativa förändringar.\n"
                   "Transaktionen hämtas i samband med att saldo skrivs, alt. kopieras"
                   " in från ex. kontoutdrag !\n"
                   "Transaktionsbeloppet framräknas, teckensätts och läggs"
                   " in automatiskt !\n"
                   "\n"
                   "(Förslag på transaktionens benämning nedan:)");

// True only for a simple account ("Ek") whose transaction file is open; both hover and click do
// nothing otherwise.
bool simpleAccountOpen() {
    return Module1.KontoSlag == QLatin1String("Ek") && ledger::account().transakt.isOpen();
}

void colour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, c);
    label->setPalette(p);
}

} // namespace

MsgForm* HeadForm::msgForm() const {
    return msgForm_.data();
}

// The first neutral name after the account start.
long HeadForm::standardTransaction() const {
    const RecordFile& transakt = ledger::account().transakt;
    const long count = transakt.count();
    for (long n = 2; n <= count; ++n) {
        const TransPost t = transakt.get<TransPost>(n);
        if (!trimBlanks(t.TransNamn).isEmpty() && trimBlanks(t.Tecken).isEmpty())
            return n;
    }
    return 0;
}

void HeadForm::Label12_MouseMove() {
    // A flag of "0" turns the fund help off: the tooltip is cleared and no search is made.
    if (Module1.FondInfoFlag == QLatin1String("0")) {
        Label12->setToolTip(QString());
        return;
    }
    if (!simpleAccountOpen())
        return;
    long found = 0;
    // A failed search is reported through trap and ends the hover, with no tooltip change.
    if (!trap([&] { found = standardTransaction(); },
              [] {
                  return ErrorContext(QStringLiteral("Label12_MouseMove"),
                                      {QStringLiteral("vid sökning efter standardtransaktion")},
                                      {QStringLiteral("vid sökning efter standardtransaktion"),
                                       handler::kindLine(), handler::accountLine()});
              }))
        return;
    if (found > 0) {
        Label12->setToolTip(QStringLiteral("Klicka för direkt saldoinmatning !"));
        return;
    }
    Label12->setToolTip(QStringLiteral("Förenklad kontouppdatering"));
    // The form is built once and kept in msgForm_, so later hovers and clicks reuse the same
    // window.
    if (!msgForm_)
        msgForm_ = new MsgForm(*this);
    MsgForm& m = *msgForm_;
    m.setWindowTitle(QStringLiteral("Om detta är ett fondkonto..."));
    m.Text1->setPlainText(kInfoText);
    m.Command3->setText(QStringLiteral("OK"));
    m.Command3->show();
    m.offerFor(Module1.KontoNum, Module1.KontoNamn);
    m.Form_Load();
}

void HeadForm::Label12_Click() {
    // Only from idle: a marking or another entry would take the balance.
    if (!simpleAccountOpen() || !admit(RowEvent::SaldoClicked))
        return;
    // The information window's OK, which stores its place: it is loaded for
    // this when it has not been shown yet.
    if (!msgForm_)
        msgForm_ = new MsgForm(*this);
    msgForm_->load();
    msgForm_->Command3_Click();
    Skapa_StdTrans();
}

void HeadForm::Skapa_StdTrans() {
    bool cancelled = false;
    QString answer;
    long record = 0;
    // Any early return inside this lambda that sets cancelled leads to Command3_Click after trap,
    // which leaves the balance-entry state unentered.
    trap(
        [&] {
            record = standardTransaction();
            if (record == 0) {
                answer = InsetInput(kAskText, QStringLiteral("Standardtransaktion för fondkonto"),
                                    QStringLiteral("Ändrad andel / kurs"));
                // Blanks are no name: as a cancel.
                if (trimBlanks(answer).isEmpty()) {
                    cancelled = true;
                    return;
                }
                // Module1 carries the new name, an empty sign and the caller "head" into
                // saveTransName, which is called only when set; an unset saveTransName counts as a
                // failed save.
                Module1.HuvudTrans = answer;
                Module1.TransTecken.clear();
                Module1.TransCaller = QStringLiteral("head");
                QString problem;
                const long saved = saveTransName ? saveTransName(answer, QString(), &problem) : 0;
                // A save result of 0 cancels; a message is shown only when saveTransName filled in
                // a problem text.
                if (saved == 0) {
                    if (!problem.isEmpty())
                        platform::messages().show(
                            problem + QStringLiteral("\n\nIngenting har sparats."), Buttons::Ok,
                            Icon::Warning, QStringLiteral("Ogiltigt namn"));
                    cancelled = true;
                    return;
                }
                // The transaction list is reloaded before the second search unless SOptEnk is "1".
                if (Module1.SOptEnk != QLatin1String("1"))
                    Ladda_H_Trans_Enkel();
                colour(Label12, QColor(0, 255, 0));
                // The new record is found by the same search that failed before, so a name saved
                // with a sign still yields 0 and cancels.
                record = standardTransaction();
                if (record == 0) {
                    cancelled = true;
                    return;
                }
            }
            const TransPost t = ledger::account().transakt.get<TransPost>(record);
            // The marked transaction gets its trimmed name and an empty sign, which is left for
            // the program to set from the balance difference.
            setRowTrans({record, trimBlanks(t.TransNamn), QString()});
            TransText_Enkel->setText(Module1.HuvudTrans);
            labelsToWorkDate();
            setBox(Bel_Enkel, QString(), QString());
            // The grid is closed while the balance is typed, as for a new
            // posting: a marking would mix the two.
            holdForEntry(false, QStringLiteral("Avbryt Saldo-In"));
            Label11->setText(QStringLiteral("Nytt Saldo"));
            // Armed as "Beräkna" only once a balance is in.
            setMode(RowMode::Balance);
            Bel_Enkel->setFocus();
            platform::messages().show(QStringLiteral("Skriv eller kopiera in ett nytt uppdaterat "
                                                     "Saldo !"),
                                      Buttons::Ok, Icon::None, QStringLiteral("Fynlar"));
        },
        [&] {
            return ErrorContext(QStringLiteral("Skapa_StdTrans"),
                                {QStringLiteral("vid skapande av standardtransaktion"),
                                 QStringLiteral("för fondkonto")},
                                {QStringLiteral("vid skapande av standardtransaktion"),
                                 QStringLiteral("Standardtransaktion ") + answer,
                                 QStringLiteral("Transaktionsreferens ") + QString::number(record),
                                 handler::kindLine(), handler::accountLine()});
        });
    if (cancelled)
        Command3_Click();
}

} // namespace fyn
