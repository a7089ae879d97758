// The transaction text box: the door to the transaction swap of postings and
// to the name dialogs.
#include "mainwindow/HeadForm.h"

#include "mainwindow/DialogSupport.h"
#include "mainwindow/HandlerTexts.h"

#include "core/Amount.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace fyn {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Shows a Yes/No message and treats any answer other than Answer::No as a yes, so only an explicit
// No declines.
bool yes(const QString& text, const QString& title) {
    return platform::messages().show(text, Buttons::YesNo, Icon::None, title) != Answer::No;
}

// Gives the suffix shown after a name in the swap question, one text for "+" and another for "-".
// Any other sign, including an empty one, gives an empty string, so nothing is appended.
QString signText(const QString& sign) {
    if (sign == QLatin1String("+"))
        return QStringLiteral(" ( = Inkomst !)");
    if (sign == QLatin1String("-"))
        return QStringLiteral(" ( = Utgift !)");
    return QString();
}

} // namespace

// Event filter for the two transaction text boxes, returning false for every other object so their
// events pass on untouched. A left press is consumed (returns true) so the line edit does not also
// act on it. Mouse move and enter only refresh the hover help and then let the event through.
bool HeadForm::transTextEvent(QObject* watched, QEvent* e) {
    const bool budget = watched == TransText_Budget;
    if (watched != TransText_Enkel && watched != TransText_Budget)
        return false;
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        budget ? TransText_Budget_MouseDown() : TransText_Enkel_MouseDown();
        return true;
    }
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)
        budget ? TransText_Budget_MouseMove() : TransText_Enkel_MouseMove();
    return false;
}

// Each of these four handlers only forwards to the shared press or hover routine, with the budget
// flag telling which box was used.
void HeadForm::TransText_Enkel_MouseDown() {
    transTextPressed(false);
}
void HeadForm::TransText_Budget_MouseDown() {
    transTextPressed(true);
}
void HeadForm::TransText_Enkel_MouseMove() {
    transTextHover(false);
}
void HeadForm::TransText_Budget_MouseMove() {
    transTextHover(true);
}

// Handles a click on either transaction text box and does nothing while Module1.BelEditFlag is 1
// or more. The branches are tried in order. A marked posting on the main-transaction list
// (MarkRecord > 0, not the sub list) always leads to the swap dialogue, whatever the box holds.
// Otherwise, text in the box means a change of the main or sub name. An empty box means a new
// name, and the user is asked to check the list first only when the combo already has entries.
// Example: sub list, empty box, combo count 0 gives newSubName(budget, false) with no question.
void HeadForm::transTextPressed(bool budget) {
    if (Module1.BelEditFlag >= 1)
        return;
    QLineEdit* text = budget ? TransText_Budget : TransText_Enkel;
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    // A value of "1" in the per-kind option string means the box currently serves the
    // subtransaction list rather than the main-transaction list.
    const bool subList = (budget ? Module1.SOptBudg : Module1.SOptEnk) == QLatin1String("1");
    const QString head =
        budget ? QStringLiteral("TransText_Budget_Click") : QStringLiteral("TransText_Enkel_Click");
    // Computed once before the action so that the action and the error context below take the same
    // branch.
    const bool swapRoad = !subList && MarkRecord > 0;
    // The first lambda does the work; the second supplies the ErrorContext that trap reports under
    // the given head.
    trap(
        [&] {
            if (swapRoad)
                swapDialogue(budget);
            else if (!text->text().isEmpty() && !subList)
                changeMainName(budget);
            else if (!text->text().isEmpty())
                changeSubName(budget);
            else if (combo->count() == 0)
                subList ? newSubName(budget, false) : newMainName(budget, false);
            else
                subList ? newSubName(budget, true) : newMainName(budget, true);
        },
        [&] {
            // Two dumps share the head but differ by road. The swap road records the marked
            // posting's transaction, whether the combo is enabled and the account name; the other
            // road records the posting count and the sign read from file.
            if (swapRoad)
                return ErrorContext(
                    head,
                    {budget ? QStringLiteral(" vid försök att ändra transaktionstext i markerad "
                                             "kontopost")
                            : QStringLiteral(" vid försök att ändra transaktionstext i markerad "
                                             "kontopost.")},
                    {QStringLiteral("vid markerad kontopost"),
                     QStringLiteral("Transaktion från kontopost ?  ") + Module1.HuvudTrans,
                     (budget ? QStringLiteral("Är TransCombo_Budget öppen ? ")
                             : QStringLiteral("Är TransCombo_Enkel öppen ? ")) +
                         (combo->isEnabled() ? QStringLiteral("Ja !") : QStringLiteral("Nej !")),
                     handler::kindLine(),
                     QStringLiteral("Felet uppstod i konto ") + Module1.KontoNamn});
            return ErrorContext(head,
                                {budget ? QStringLiteral(" vid försök att ändra transaktionstext.")
                                        : QStringLiteral(" vid försök att ändra transaktionstext")},
                                {QStringLiteral("vid ändringsförsök av trans.text"),
                                 QStringLiteral("Befintlig transaktion ?  ") + Module1.HuvudTrans,
                                 QStringLiteral("Antal poster i tr.fil ?  ") +
                                     QString::number(ledger::account().transakt.countForReport()),
                                 QStringLiteral("Inhämtat tecken från fil  ") + Module1.TransTecken,
                                 handler::kindLine()});
        });
}

// Asks for the swap's scope in two steps. A yes to "only this posting", followed by a confirmed
// explanation, gives "one". A no there, followed by a yes to "all postings" and a confirmed
// explanation, gives "all". Declining any confirmation returns before SwapScope is written, which
// swapAsked relies on to detect a refusal. On acceptance, the text box is disabled and the combo
// enabled, so the next step is a choice from the list.
void HeadForm::swapDialogue(bool budget) {
    const QString title = QStringLiteral("Transaktionsbyte i kontopost");
    const QString name = Module1.HuvudTrans;
    const QString intro =
        QStringLiteral("Vill du byta ut transaktionen\r\n\r\n") + name + QStringLiteral("\r\n\r\n");
    QString scope;
    // The first question decides between the single-posting and all-postings wording; a No here
    // does not cancel, it moves to the all-postings question.
    if (yes(intro + QStringLiteral("i ENBART denna kontopost ?"), title)) {
        const QString line8 =
            budget
                ? QStringLiteral("Är däremot den nya av annat tecken\r\n"
                                 "(utgift blir = inkomst eller vice versa)\r\n"
                                 "måste omräkningar av saldon genomföras fr o m denna kontopost.")
                : QStringLiteral("Är däremot den nya av annat tecken (utgift blir = inkomst "
                                 "eller vice versa), måste omräkningar av saldon genomföras fr "
                                 "o m denna kontopost.");
        const QString tail =
            budget
                ? QStringLiteral("\r\n\r\nBeroende på postens läge i kontot och kontots storlek, "
                                 "kan det ta mer eller mindre tid.\r\nUtfallet meddelas efter "
                                 "genomförandet !\r\n\r\nVill du byta ut transaktionen ?")
                : QStringLiteral("\r\n\r\nBeroende på postens läge i kontot och kontots storlek, "
                                 "kan det ta mer eller mindre tid. Utfallet meddelas efter "
                                 "genomförandet !\r\n\r\nVill du byta ut transaktionen ?");
        // Declining this confirmation returns with no widget, scope or mode changed.
        if (!yes(QStringLiteral("Du kan byta ut transaktionen\r\n\r\n") + name +
                     QStringLiteral("\r\n\r\ni endast denna kontopost, mot en annan befintlig i "
                                    "listan, genom att du klickar ned denna och väljer en ny "
                                    "transaktion.\r\n\r\nOm den nya transaktionen har samma tecken "
                                    "som den tidigare, behövs ingen omräkning.\r\n") +
                     line8 + tail,
                 title))
            return;
        scope = QStringLiteral("one");
    } else {
        // Declining both scope questions ends the dialogue without any change.
        if (!yes(intro + QStringLiteral("i ALLA förekommande kontoposter ?"), title))
            return;
        if (!yes(QStringLiteral("Du kan byta ut transaktionen\r\n\r\n") + name +
                     QStringLiteral(
                         "\r\n\r\ni samtliga förekommande kontoposter mot en annan "
                         "befintlig i listan genom att du klickar ned denna och väljer "
                         "en ny transaktion.\r\n\r\nPogrammet kommer att söka igenom och "
                         "åtgärda alla kontoposterna som har den tidigare transaktionen") +
                     (budget ? QStringLiteral(".") : QStringLiteral(" !")) +
                     QStringLiteral(
                         "\r\nOm utbytet även innebär ett teckenbyte\r\n(utgift har blivit "
                         "inkomst eller omvänt)\r\nmåste även en ny saldoberäkning "
                         "utföras.\r\nBeroende på kontots storlek kan detta ta mer eller "
                         "mindre tid.\r\nUtfallet meddelas efter genomgången !\r\n\r\nVill "
                         "du byta transaktionen i alla förekommande kontoposter ?"),
                 title))
            return;
        scope = QStringLiteral("all");
    }
    (budget ? TransText_Budget : TransText_Enkel)->setEnabled(false);
    (budget ? TransLabel_Budg : TransLabel_Enkel)
        ->setText(QStringLiteral("Välj ut ny transaktion"));
    (budget ? TransCombo_Budget : TransCombo_Enkel)->setEnabled(true);
    // Read later by swapAsked and ChgAccountTrans, which refuse to change postings unless it is
    // exactly "one" or "all".
    SwapScope = scope;
    Command3->setText(QStringLiteral("Avbryt Tr-byte"));
    // The form enters swap mode only after all widget changes, so the combo click that follows is
    // handled as a swap choice.
    setMode(RowMode::Swap);
}

// The box text is stored in Module1.HuvudTrans before the question so that the question can show
// it. On No, the box, the stored name, its sign and the combo selection are all reset. On Yes, the
// group box, menus, account and picture are unlocked before the transaction form opens in change
// mode.
void HeadForm::changeMainName(bool budget) {
    QLineEdit* text = budget ? TransText_Budget : TransText_Enkel;
    Module1.HuvudTrans = text->text();
    if (!yes(QStringLiteral("Vill du ändra eller radera denna transaktion ?\r\n\r\n") +
                 Module1.HuvudTrans +
                 QStringLiteral("\r\n\r\nKlicka då 'Ja' och sedan på något av alternativen [Ändra] "
                                "eller [Radera] !\r\n\r\nEller avstå genom att klicka 'Nej' !"),
             QStringLiteral("Textbyte / Radering"))) {
        // Clearing the text and setting the combo index to -1 leaves the box empty with no
        // selection, so the next click follows the new-name branch.
        text->clear();
        Module1.HuvudTrans.clear();
        Module1.TransTecken.clear();
        (budget ? TransCombo_Budget : TransCombo_Enkel)->setCurrentIndex(-1);
        return;
    }
    (budget ? G2 : G1)->setEnabled(true);
    Unlock_menues();
    Unlock_Konto();
    Picture1->setEnabled(true);
    Command3->setText(QStringLiteral("Avbryt Tr-ändr"));
    // CancelFlag is set to "1" together with the new Command3 caption, matching every other dialog
    // entry in this file.
    Module1.CancelFlag = QStringLiteral("1");
    setMode(RowMode::Dialog, QStringLiteral("trch"));
    Module1.trfo = QStringLiteral("chg");
    Module1.TransCaller = QStringLiteral("head");
    // The transaction form opens only when a callback is set; the mode and module fields above are
    // set either way.
    if (openTransForm)
        openTransForm(*this);
}

// Works like changeMainName, but for the subtransaction list and form. On No it also resets
// SubTransNr to 0, and it does not unlock menus, account or picture.
void HeadForm::changeSubName(bool budget) {
    QLineEdit* text = budget ? TransText_Budget : TransText_Enkel;
    Module1.SubTrans = text->text();
    if (!yes(QStringLiteral("Vill du ändra eller radera subtransaktionen  '") + Module1.SubTrans +
                 QStringLiteral("' ?"),
             QStringLiteral("Textbyte / Radering"))) {
        text->clear();
        Module1.SubTrans.clear();
        Module1.SubTransNr = 0;
        (budget ? TransCombo_Budget : TransCombo_Enkel)->setCurrentIndex(-1);
        return;
    }
    Command3->setText(QStringLiteral("Avbryt Tr-ändr"));
    Module1.CancelFlag = QStringLiteral("1");
    setMode(RowMode::Dialog, QStringLiteral("subtrch"));
    Module1.subtrfo = QStringLiteral("chg");
    if (openSubTransForm)
        openSubTransForm(*this);
}

// The ask flag is false when the list is empty, since there is nothing to check against. Declining
// the question returns with no state touched.
void HeadForm::newMainName(bool budget, bool ask) {
    if (ask &&
        !yes(budget ? QStringLiteral("Har du kontrollerat om den transaktion som du tänker skriva "
                                     "in, kanske redan finns i den här listan ?\r\n")
                    : QStringLiteral("Har du kontrollerat om den transaktion\nsom du tänker "
                                     "skapa, kanske\nredan finns i den här listan ?"),
             QStringLiteral("Ny transaktion (?)")))
        return;
    Command3->setText(QStringLiteral("Avbryt ny tr.akt."));
    Module1.CancelFlag = QStringLiteral("1");
    setMode(RowMode::Dialog, QStringLiteral("trny"));
    Module1.trfo = QStringLiteral("ny");
    Module1.TransCaller = QStringLiteral("head");
    if (openTransForm)
        openTransForm(*this);
}

// Enters the "nysptr" dialog mode, the same value that transTextHover compares Module1.Avb against
// to show its "new subtransaction being typed" help.
void HeadForm::newSubName(bool budget, bool ask) {
    if (ask && !yes(budget ? QStringLiteral("Har du kontrollerat om den text som du tänker skriva "
                                            "in, kanske redan finns på den här listan ?")
                           : QStringLiteral("Har du kontrollerat om den transaktion som du "
                                            "tänker skapa, kanske redan finns på den här listan ?"),
                    QStringLiteral("Ny Subtransaktion (?)")))
        return;
    Command3->setText(QStringLiteral("Avbr. Ny Subtr."));
    Module1.CancelFlag = QStringLiteral("1");
    setMode(RowMode::Dialog, QStringLiteral("nysptr"));
    Module1.subtrfo = QStringLiteral("ny");
    if (openSubTransForm)
        openSubTransForm(*this);
}

// Sets the text box tooltip and the help area for the current situation, unless HelpHold is 1 or
// more. The first matching branch wins. Marked-posting branches come before the unmarked ones, and
// the main-list flag h is tested before the sub-list flag s in each. Example: text present, no
// marked posting, s set and Module1.Avb equal to "nysptr" gives the "typing in progress" help. The
// filled and empty cases cover every case where h or s is set, so Label30 is cleared only when
// neither list flag is "1".
void HeadForm::transTextHover(bool budget) {
    if (HelpHold >= 1)
        return;
    QLineEdit* text = budget ? TransText_Budget : TransText_Enkel;
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    const bool h = (budget ? Module1.HOptBudg : Module1.HOptEnk) == QLatin1String("1");
    const bool s = (budget ? Module1.SOptBudg : Module1.SOptEnk) == QLatin1String("1");
    const bool marked = MarkRecord > 0;
    const bool filled = !text->text().isEmpty();
    // Picks the budget or simple wording for both the tooltip and the help text, so each branch
    // passes both variants.
    auto show = [&](const QString& simpleTip, const QString& budgetTip, const QString& heading,
                    const QString& simpleText, const QString& budgetText) {
        text->setToolTip(budget ? budgetTip : simpleTip);
        setHelp(heading, budget ? budgetText : simpleText);
    };
    const QString tr = QStringLiteral("Transaktion");
    const QString sub = QStringLiteral("Subtransaktion");
    if (filled && marked && h)
        show("Byt ev. ut huvudtransaktion för denna post", "Byt ev. ut transaktion för denna post",
             tr, "Klicka för att ev. byta huvudtransaktion för kontoposten",
             "Klicka för att ev. byta transaktion för kontoposten");
    else if (filled && marked && s)
        show("Klicka för ev. radering av subtransaktionen",
             "Klicka för ev. radering av transaktionen", sub,
             "Klicka för att ev. avlägsna subtransaktionen från kontopost !",
             "Klicka för att ev. avlägsna transaktionen från kontopost !");
    else if (filled && h)
        show("Ändra eller ta bort huvudtransaktion !", "Ändra eller ta bort transaktion !", tr,
             "Klicka för att ändra / radera huvudtransaktion",
             "Klicka för att ändra / radera transaktion");
    else if (filled && s && Module1.Avb != QLatin1String("nysptr"))
        show("Klicka för ev. radering av subtransaktionen",
             "Klicka för ev. radering av transaktionen", sub,
             "Klicka för att ev. avlägsna subtransaktionen från listan !",
             "Klicka för att ev. avlägsna transaktionen från listan !");
    else if (filled && s)
        show("Inskrivning av ny subtransaktion pågår", "Inskrivning av ny transaktion pågår", sub,
             "Ny subtransaktion under inskrivning !", "Ny subtransaktion under inskrivning !");
    else if (!filled && h)
        show("Ny huvudtransaktion ! ?", "Ny huvudtransaktion ! ?", tr,
             "Klicka för att lägga till en ny transaktion,\neller välj en befintlig från listan !",
             "Klicka för att lägga till en ny transaktion,\neller välj en befintlig från listan !");
    else if (!filled && s && combo->count() == 0)
        show("Lägg till en subtransaktion !", "Lägg till en subtransaktion !", sub,
             "Klicka för att skapa en första subtransaktion !",
             "Klicka för att skapa en första subtransaktion !");
    else if (!filled && s)
        show("Ny subtransaktion ! ?", "Ny subtransaktion ! ?", sub,
             "Klicka för att lägga till en ny subtransaktion,\r\neller välj en befintlig från "
             "listan !",
             "Klicka för att lägga till en ny subtransaktion,\r\neller välj en befintlig från "
             "listan !");
    else if (!h && !s)
        Label30->clear();
}

// The combo's choice while a posting is marked: the swap question, then the swap.
void HeadForm::swapChosen(bool budget, const QString& name, const QString& sign) {
    // Used both as the context's routine name and in the head text passed to trapWithHead.
    const QString routine = budget ? QStringLiteral("TransCombo_Budget_Click")
                                   : QStringLiteral("TransCombo_Enkel_Click");
    // Taken before the action runs, so the error dump names the transaction as it was when the
    // choice was made.
    const QString oldName = Module1.HuvudTrans;
    handler::trapWithHead(
        [&] { swapAsked(budget, name, sign); },
        [&] {
            return ErrorContext(
                routine,
                {QStringLiteral("när en kontopost har valts och en"),
                 QStringLiteral("klickning har utförts i transak-"),
                 QStringLiteral("tionslistan för att byta transak-"), QStringLiteral("tion")},
                {QStringLiteral("vid klickad transaktion i TransCombo_Enkel för"),
                 QStringLiteral("att ändra transaktion: [") + oldName + QLatin1Char(']'),
                 QStringLiteral("i markerad kontopost, till [") + name + QLatin1Char(']')});
        },
        QStringLiteral("Fel nr 2 i rutinen ") + routine);
}

// Performs the swap once a name is picked from the combo. Without a valid scope it runs
// swapDialogue first. An empty SwapScope afterwards means the user declined, so the combo choice
// is undone. The chosen name goes into the box and its sign into Module1.TransTecken, which
// ChgAccountTrans compares with MarkSign. Example: a new sign "-" against a marked "+" shows
// different suffixes in the question and later causes a balance recalculation.
void HeadForm::swapAsked(bool budget, const QString& name, const QString& sign) {
    // A swap changes only the postings its own one/all question named; a
    // list reached without that question asks it now.
    if (SwapScope != QLatin1String("one") && SwapScope != QLatin1String("all")) {
        SwapScope.clear();
        swapDialogue(budget);
        if (SwapScope.isEmpty()) {
            (budget ? TransCombo_Budget : TransCombo_Enkel)->setCurrentIndex(-1);
            return;
        }
    }
    QLineEdit* text = budget ? TransText_Budget : TransText_Enkel;
    text->setEnabled(true);
    text->setText(name);
    Module1.TransTecken = sign;
    // The budget wording uses single line breaks and the simple wording double ones; the same
    // separator is reused in the success message.
    const QString nl = budget ? QStringLiteral("\n") : QStringLiteral("\n\n");
    const QString question =
        (budget ? QStringLiteral("Vill du verkligen byta transaktionen\ntill den föreslagna:")
                : QStringLiteral("Vill du verkligen byta transaktionen till den föreslagna:")) +
        nl + name + signText(sign) + nl + QStringLiteral("som ersättning för:") + nl +
        Module1.HuvudTrans + signText(MarkSign) + QStringLiteral("  ? ?") + nl +
        (budget ? QStringLiteral("OBS att beloppet ej ändras i\ndenna operation ! (Ev. tecken-\n"
                                 "ändring medför dock omräkning !)")
                : QStringLiteral("OBS att beloppet ej ändras i denna operation !\n(Ev. "
                                 "teckenändring medför dock omräkning !)"));
    // A No cancels the whole swap through Command3_Click with CancelFlag set, the same path a
    // refused scope takes in ChgAccountTrans.
    if (!yes(question, QStringLiteral("Ändrad transaktion"))) {
        Module1.CancelFlag = QStringLiteral("1");
        Command3_Click();
        return;
    }
    // The replaced name is kept separately so the success message can name it after
    // ChgAccountTrans has finished its own clean-up.
    OldTransName = Module1.HuvudTrans;
    if (ChgAccountTrans()) {
        platform::messages().show(
            QStringLiteral("Transaktionen") + nl + OldTransName + nl +
                QStringLiteral("har nu bytts ut mot föreslagen") + nl + name + nl +
                (budget ? QStringLiteral("i en eller flera poster, enligt\nönskemål !") + nl +
                              QStringLiteral("Vid ev. teckenbyte har omräkning\noch efterföljande "
                                             "saldokontroll\nskett !")
                        : QStringLiteral("i en eller flera poster, enligt önskemål !") + nl +
                              QStringLiteral("Vid ev. teckenbyte har omräkning och efterföljande "
                                             "saldokontroll skett !")),
            Buttons::Ok, Icon::Information, QStringLiteral("Transaktionsbyte utfört"));
    }
    // The amount fields are made editable again whether or not the swap succeeded.
    if (budget) {
        BudgBel_Budget->setReadOnly(false);
        VerklBel_Budget->setReadOnly(false);
    } else {
        Bel_Enkel->setReadOnly(false);
    }
    OldTransName.clear();
}

// Applies the swap to the ledger. The account kind is read from isBudget() rather than from a
// parameter. A TransactionEdit is built from the marked posting's transaction number and sign and
// the newly chosen ones, and ledger::changeTransaction is run under trap. The result is true only
// when the trap succeeded and the ledger accepted the edit. Past the scope check, every path
// restores PostNr, refreshes and runs Command3_Click.
bool HeadForm::ChgAccountTrans() {
    const bool budget = isBudget();
    const bool one = SwapScope == QLatin1String("one");
    // Any scope other than "one" or "all", empty included, ends the swap here.
    if (!one && SwapScope != QLatin1String("all")) {
        // No scope was answered for this swap: nothing is changed.
        Module1.CancelFlag = QStringLiteral("1");
        Command3_Click();
        return false;
    }
    ledger::TransactionEdit e;
    e.oldRef = MarkTransNr;
    // With scope "all", 0 is passed instead of a record number, so the edit is not limited to the
    // marked posting.
    e.onlyRecord = one ? MarkRecord : 0;
    e.newRef = Module1.TransNr;
    // A sign change is flagged only when the signs differ: "+" to "-" sets it; "+" to "+" does
    // not, and no balance check follows.
    e.resign = MarkSign != Module1.TransTecken;
    e.newSign = Module1.TransTecken;
    e.confirmByDate = budget;
    e.today = Module1.DagensDatum;
    ledger::TransactionEditResult result;
    const bool ok = trap(
        [&] {
            result = ledger::changeTransaction(ledger::account().kontoData, Module1.AntalPoster, e,
                                               budget ? &ledger::account().bmall : nullptr);
            Module1.MallAntal = ledger::account().bmall.count();
        },
        [&] {
            QStringList dump = {
                QStringLiteral("vid försök att ändra transaktion i kontopost"),
                QStringLiteral("Tecken före ändring [") + MarkSign + QLatin1Char(']'),
                QStringLiteral("Tecken ändras till [") + Module1.TransTecken + QLatin1Char(']')};
            // The marked posting as it stands: the swap writes all or nothing,
            // so its fields are both the last read and the result.
            const ledger::PostingFile& data = ledger::account().kontoData;
            if (budget) {
                const BudgetKontoPost p = data.budget(MarkRecord);
                dump << QStringLiteral("Budgetbelopp för ändr ") + BudgBelOld
                     << QStringLiteral("Verkl.belopp för ändr ") + VerklBelOld
                     << QStringLiteral("Budg.saldo före ändr. ") + trimBlanks(p.BudgSaldo)
                     << QStringLiteral("Verkl.saldo före ändr ") + trimBlanks(p.VerklSaldo)
                     << QStringLiteral("Res Budgetbelopp efter ändr ") + trimBlanks(p.BudgBelopp)
                     << QStringLiteral("Res Verkl.belopp efter ändr ") + trimBlanks(p.VerklBelopp)
                     << QStringLiteral("Res Budg.saldo efter ändr. ") + trimBlanks(p.BudgSaldo)
                     << QStringLiteral("Res verkl.saldo efter ändr ") + trimBlanks(p.VerklSaldo);
            } else {
                const EnkelKontoPost p = data.enkel(MarkRecord);
                dump << QStringLiteral("Belopp för ändr ") + VerklBelOld
                     << QStringLiteral("Saldo för ändr. ") + trimBlanks(p.Saldo)
                     << QStringLiteral("Res Belopp efter ändr ") + trimBlanks(p.Belopp)
                     << QStringLiteral("Res Saldo efter ändr. ") + trimBlanks(p.Saldo);
            }
            // The dump ends with the current posting number and account name, in both budget and
            // simple accounts.
            dump << QStringLiteral("PostNr ") + QString::number(Module1.PostNr)
                 << QStringLiteral("Felet uppstod i konto ") + Module1.KontoNamn;
            return ErrorContext(
                QStringLiteral("ChgAccountTrans"),
                {QStringLiteral("vid försök att ändra transaktion i kontopost."), QString()}, dump);
        });
    // A trapped failure has already been reported by trap, so a refusal message is shown only when
    // the call ran and the ledger declined the edit.
    bool done = ok && result.ok();
    if (ok && !result.ok())
        showRefusal(result.refusal);
    // A balance check runs only after a successful edit that changed the sign and reported a
    // positive posting number. PostNr is pointed at that posting before the check starts.
    if (done && e.resign && result.postNr > 0) {
        Module1.PostNr = result.postNr;
        budget ? Saldokontroll_Budget() : SaldoKontroll_Enkel();
    }
    // Reset to the marked posting on every path, so the refresh and cancel steps work on that
    // posting.
    Module1.PostNr = MarkRecord;
    refreshWithoutCheck();
    // Command3_Click is run twice, and CancelFlag is set to "1" before each call. This happens
    // after success, refusal or trapped failure alike.
    Module1.CancelFlag = QStringLiteral("1");
    Command3_Click();
    Module1.CancelFlag = QStringLiteral("1");
    Command3_Click();
    return done;
}

} // namespace fyn
