// The command buttons, the work modes and the cancel rules.
#include "mainwindow/HeadForm.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "ledger/Engine.h"
#include "mainwindow/AmountTexts.h"
#include "mainwindow/HandlerTexts.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace fyn {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Compares against a Latin-1 literal without building a QString first; used for the short codes
// held in Module1.Avb, KontoSlag, EditMode and the option flags.
bool is(const QString& value, const char* text) {
    return value == QLatin1String(text);
}

} // namespace

// Mouse tracking makes Qt deliver move events while no mouse button is held, so the event filter
// installed here sees the pointer hovering over each of the three buttons. Only Command1's click
// is connected in this method.
void HeadForm::wireCommands() {
    for (QPushButton* b : {Command1, Command2, Command3}) {
        b->installEventFilter(this);
        b->setMouseTracking(true);
    }
    connect(Command1, &QPushButton::clicked, this, &HeadForm::Command1_Click);
}

// ---- The row's one state -----------------------------------------------------------

bool HeadForm::admit(RowEvent e) {
    // On EndFirst the running work mode is ended first, and the event is admitted only if that
    // leaves the row Idle. endWorkMode gives up after four presses, so a mode that will not end
    // refuses the event.
    switch (row_.admit(e)) {
    case Verdict::Go:
        return true;
    case Verdict::Ignore:
        return false;
    case Verdict::EndFirst:
        endWorkMode();
        return row_.mode == RowMode::Idle;
    }
    // Reached only if row_.admit returns something other than the three verdicts; the event is
    // then refused.
    return false;
}

// The dialog name is kept only in Dialog mode, and moveStep survives only in Move mode, so leaving
// either mode drops its leftover state.
void HeadForm::setMode(RowMode mode, const QString& dialog) {
    row_.mode = mode;
    row_.dialog = mode == RowMode::Dialog ? dialog : QString();
    if (mode != RowMode::Move)
        row_.moveStep.clear();
    if (mode == RowMode::Idle) {
        // Idle, the row holds no amount: what a dialog's mode left in the
        // boxes goes with the mode.
        row_.amountSeen = false;
        row_.balance.clear();
        for (QLineEdit* box : {Bel_Enkel, BudgBel_Budget, VerklBel_Budget})
            setBox(box, QString(), QString());
    }
    // Every mode change ends in showRow, so Module1.Avb, the Command2 caption and the boxes'
    // read-only state always follow the new mode.
    showRow();
}

void HeadForm::setRowTrans(const RowTrans& t) {
    // The transaction is copied into Module1's TransNr, HuvudTrans and TransTecken as well, so
    // code that reads those fields sees the same transaction as row_.
    row_.trans = t;
    Module1.TransNr = t.nr;
    Module1.HuvudTrans = t.name;
    Module1.TransTecken = t.sign;
    showRow();
}

// Locks the menus, the account choice, Picture1 and the grid of the current kind while an entry is
// made. releaseFromEntry, called with the same budget flag, unlocks them, but it does not restore
// the Command3 caption or CancelFlag.
void HeadForm::holdForEntry(bool budget, const QString& cancelCaption) {
    Lock_menues();
    Lock_Konto();
    Picture1->setEnabled(false);
    (budget ? G2 : G1)->setEnabled(false);
    Command3->setText(cancelCaption);
    Module1.CancelFlag = QStringLiteral("1"); // Esc undoes it too
}

void HeadForm::releaseFromEntry(bool budget) {
    Unlock_menues();
    Unlock_Konto();
    Picture1->setEnabled(true);
    (budget ? G2 : G1)->setEnabled(true);
}

void HeadForm::showRow() {
    const bool budget = isBudget();
    // Module1.Avb is derived from the row here; Com3_Routines, Command3_MouseDown and the help
    // texts all branch on this code.
    Module1.Avb = row_.avb(budget);
    // "1" only in Balance mode; Command2_MouseMove checks this flag before EditMode to show the
    // compute help.
    SaldoInFlag = row_.mode == RowMode::Balance ? QStringLiteral("1") : QStringLiteral("0");
    Module1.BelEditFlag = row_.waiting() ? 1 : 0;
    const RowButton b = row_.button(budget);
    Module1.EditMode = b.editMode;
    Command2->setText(b.caption);
    // Whatever the row allows, the button stays disarmed while controls are locked or no posting
    // file is open.
    const bool armed = b.armed && !controlsLocked_ && ledger::account().kontoData.isOpen();
    // A button disarmed under the focus gives it back to the box being
    // edited, not to whatever follows it ("Avsluta").
    const bool focused = Command2->hasFocus();
    Command2->setEnabled(armed);
    // An amount box is open while a posting is entered or marked; a new
    // posting's only once it has a transaction or an amount typed.
    const bool typed = row_.waiting() || !row_.budg.taken.isEmpty() ||
                       !row_.verkl.taken.isEmpty() || !row_.balance.isEmpty();
    // Example: in Entry mode with no transaction chosen and no box waiting or holding a taken
    // amount, open stays false and the boxes stay read-only. Choosing a transaction opens them.
    // Marked and Change always open them, and every other mode closes them.
    bool open = false;
    switch (row_.mode) {
    case RowMode::Entry:
    case RowMode::Balance:
        open = row_.trans.chosen() || typed;
        break;
    case RowMode::Marked:
    case RowMode::Change:
        open = true;
        break;
    default:
        break;
    }
    const QList<QLineEdit*> boxes =
        budget ? QList<QLineEdit*>{BudgBel_Budget, VerklBel_Budget} : QList<QLineEdit*>{Bel_Enkel};
    for (QLineEdit* e : boxes)
        if (e->isReadOnly() == open)
            e->setReadOnly(!open);
    if (focused && !armed) {
        // Focus goes to the first box that is still waiting for an amount; if no box is waiting,
        // it goes to Command3.
        QWidget* back = Command3;
        for (QLineEdit* e : boxes)
            if (rowBox(e).waiting) {
                back = e;
                break;
            }
        back->setFocus();
    }
}

bool HeadForm::rowStillShown() const {
    // A box counts as showing its value only when it is not waiting and its text equals the text
    // recorded as shown. In budget rows both boxes must match; otherwise only Bel_Enkel is
    // compared, against the verkl record. Remove, Move and None need no check.
    const auto shows = [](const QLineEdit* box, const RowBox& b) {
        return !b.waiting && box->text() == b.shown;
    };
    switch (row_.button(isBudget()).action) {
    case RowAction::Insert:
    case RowAction::Change:
        if (isBudget())
            return shows(BudgBel_Budget, row_.budg) && shows(VerklBel_Budget, row_.verkl);
        return shows(Bel_Enkel, row_.verkl);
    case RowAction::Compute:
        return shows(Bel_Enkel, row_.verkl);
    default:
        return true;
    }
}

void HeadForm::Command2_Click() {
    // Only account kinds "Ek" and "Bg" have a posting row, so a click under any other kind does
    // nothing.
    const bool enkel = is(Module1.KontoSlag, "Ek");
    const bool budget = is(Module1.KontoSlag, "Bg");
    if (!enkel && !budget)
        return;
    // The click runs what the caption says, and only while the boxes still
    // show what was taken.
    const RowButton b = row_.button(budget);
    if (!b.armed)
        return;
    // If a box was edited after its amount was taken, the click only refreshes the row, so the
    // caption and arming match the new text before anything is posted.
    if (!rowStillShown()) {
        showRow();
        return;
    }
    switch (b.action) {
    case RowAction::Insert:
    // Compute goes through the same insert routine as Insert.
    case RowAction::Compute:
        budget ? Inpost_Budget() : Inpost_Enkel();
        break;
    case RowAction::Change:
        budget ? ChgPost_Budget() : ChgPost_Enkel();
        break;
    case RowAction::Remove:
        budget ? UtPost_Budget() : UtPost_Enkel();
        break;
    case RowAction::Move:
        // A move from a begun entry ends the entry first, and keeps the day
        // the labels showed at the press: a lone posting moves there at once.
        if (row_.mode == RowMode::Entry) {
            // The labels' date is read before endWorkMode, because ending an entry through the
            // "cbonomark" branch sets FormDate to today and calls datumset, which would overwrite
            // the date the user saw at the press.
            const QString shown = labelsDate();
            endWorkMode();
            FormDate = shown;
            datumset();
        }
        budget ? PostMover_Budget() : PostMover_Enkel();
        break;
    case RowAction::None:
        break;
    }
}

void HeadForm::Command3_Click() {
    // Any value other than "0" lets the click run, including the empty string that the "budg" and
    // "saldo" branches leave. The flag is set to "0" before dispatching, so a branch that sets it
    // back to "1" and calls this method again gets exactly one more dispatch.
    if (Module1.CancelFlag != QLatin1String("0")) {
        Module1.CancelFlag = QStringLiteral("0");
        Com3_Routines();
    }
}

void HeadForm::Command3_MouseDown() {
    // With a mode under way, the press dispatches straight to Com3_Routines without checking
    // CancelFlag.
    if (!Module1.Avb.isEmpty()) {
        Com3_Routines();
        return;
    }
    // Nothing under way: back to the last posting on or before the working date.
    if (showWorkDate())
        AllReset();
}

void HeadForm::endWorkMode() {
    // A mode that steps back to a marking (an amount change, a swap) takes a
    // second press, as it does for the user.
    for (int press = 0; press < 4 && !Module1.Avb.isEmpty(); ++press)
        Com3_Routines();
    if (Module1.Avb.isEmpty())
        Module1.CancelFlag = QStringLiteral("0");
}

void HeadForm::Com3_Routines() {
    // Avb is copied because setMode recomputes Module1.Avb through showRow. The branches and the
    // error context must go by the code that was active at the press.
    const QString avb = Module1.Avb;
    const bool budget = isBudget();
    PostingGrid* g = budget ? G2 : G1;
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    QLineEdit* transText = budget ? TransText_Budget : TransText_Enkel;
    const QList<QLineEdit*> amountBoxes =
        budget ? QList<QLineEdit*>{BudgBel_Budget, VerklBel_Budget} : QList<QLineEdit*>{Bel_Enkel};
    auto clearMarking = [&] { budget ? Rensa_Mark_G2() : Rensa_Mark_G1(); };
    // The second lambda builds the ErrorContext handed to trap, labelled with the code being left.
    trap(
        [&] {
            if (is(avb, "mkg1") || is(avb, "mkg2")) {
                // The marking is cleared in the grid that the code names, whatever the current
                // account kind is.
                is(avb, "mkg1") ? Rensa_Mark_G1() : Rensa_Mark_G2();
                Label30->clear();
                Command3->setText(QStringLiteral("Avbryt"));
                setMode(RowMode::Idle);
            } else if (is(avb, "chg")) {
                // Back to the marked posting's amounts as they stand in the file.
                if (budget)
                    setBox(BudgBel_Budget, BudgBelOld, shownAmount(BudgBelOld));
                // back() is VerklBel_Budget in a budget row and Bel_Enkel otherwise, so the actual
                // amount is restored to whichever box holds it.
                setBox(amountBoxes.back(), VerklBelOld, shownAmount(VerklBelOld));
                Command3->setText(QStringLiteral("Avbryt mark."));
                // The marking's buttons work again.
                if (budget && MarkRecord > 0)
                    Command1->setEnabled(ledger::account().kontoData.budget(MarkRecord).BStatus ==
                                         QLatin1String(" "));
                // The scrollbar is enabled only when there are more than 10 postings, matching the
                // ten grid rows that AllReset recolours.
                if (Module1.AntalPoster > 10)
                    (budget ? VScroll2 : VScroll1)->setEnabled(true);
                setMode(RowMode::Marked);
                markedList(budget);
            } else if (is(avb, "Fl")) {
                // Setting HelpHold to 0 lets the MouseMove help handlers write help text again,
                // since each of them checks HelpHold < 1.
                HelpHold = 0;
                MoveState.clear();
                setHelp(QString(), QString());
                g->setEnabled(true);
                clearMarking();
                Command3->setText(QStringLiteral("Avbryt"));
                setMode(RowMode::Idle);
            } else if (is(avb, "cbonomark")) {
                releaseFromEntry(budget);
                // The main list again, also when the subtransactions were shown.
                QString& hOpt = budget ? Module1.HOptBudg : Module1.HOptEnk;
                QString& sOpt = budget ? Module1.SOptBudg : Module1.SOptEnk;
                // The list is reloaded only if it is not already the main list, or if the
                // subtransaction option is still set.
                if (!is(hOpt, "1") || is(sOpt, "1")) {
                    hOpt = QStringLiteral("1");
                    sOpt = QStringLiteral("0");
                    budget ? Ladda_H_Trans_Budg() : Ladda_H_Trans_Enkel();
                }
                combo->setCurrentIndex(-1);
                transText->clear();
                for (QLineEdit* e : amountBoxes)
                    setBox(e, QString(), QString());
                QRadioButton* hButton = budget ? H_TransOptionBudg : H_TransOptionEnk;
                QRadioButton* sButton = budget ? S_TransOptionBudg : S_TransOptionEnk;
                hButton->setEnabled(true);
                sButton->setEnabled(true);
                hButton->setChecked(true);
                sButton->setChecked(false);
                BudgBelOld.clear();
                VerklBelOld.clear();
                setRowTrans({});
                // A subtransaction chosen for the abandoned entry must not
                // follow the next one.
                Module1.SubTransNr = 0;
                Module1.SubTrans.clear();
                Label30->clear();
                // The labels go back to today's date. This is why the Move case in Command2_Click
                // saves labelsDate before calling endWorkMode.
                FormDate = Module1.DagensDatum;
                datumset();
                Command3->setText(QStringLiteral("Avbryt"));
                setMode(RowMode::Idle);
                Command3->setFocus();
            } else if (is(avb, "nysptr")) {
                // If a posting is still marked (MarkRecord > 0), this returns to that marking;
                // otherwise it returns to Idle. The transaction text is cleared only when the
                // subtransaction option is the one selected.
                if (MarkRecord > 0) {
                    Command3->setText(QStringLiteral("Avbryt markera"));
                    setMode(RowMode::Marked);
                } else {
                    if (is(budget ? Module1.SOptBudg : Module1.SOptEnk, "1"))
                        transText->clear();
                    Command3->setText(QStringLiteral("Avbryt"));
                    setMode(RowMode::Idle);
                }
                transText->setReadOnly(true);
                g->setEnabled(true);
                for (QLineEdit* e : amountBoxes)
                    e->setEnabled(true);
                for (QLabel* l : budget ? QList<QLabel*>{Label3, Label4} : QList<QLabel*>{Label11})
                    l->setEnabled(true);
                Unlock_trans();
                Unlock_menues();
                Unlock_Konto();
                Picture1->setEnabled(true);
                Frame3->setEnabled(true);
                markedList(budget);
                Command3->setFocus();
            } else if (is(avb, "trny")) {
                Command3->setText(QStringLiteral("Avbryt"));
                setMode(RowMode::Idle);
            } else if (is(avb, "trch")) {
                Command3->setText(QStringLiteral("Avbryt"));
                combo->setCurrentIndex(-1);
                setMode(RowMode::Idle);
            } else if (is(avb, "subtrch")) {
                if (MarkRecord <= 0) {
                    Command3->setText(QStringLiteral("Avbryt"));
                    setMode(RowMode::Idle);
                } else {
                    Command3->setText(QStringLiteral("Avbryt markera"));
                    setMode(RowMode::Marked);
                }
                // Once more through the dispatcher: idle does nothing, a
                // marking is cleared.
                Module1.CancelFlag = QStringLiteral("1");
                // This nested call runs Com3_Routines once more with the Avb value that the
                // setMode above produced.
                Command3_Click();
                Command3->setFocus();
            } else if (is(avb, "trbyt")) {
                transText->setEnabled(false);
                transText->setReadOnly(true);
                for (QLineEdit* e : amountBoxes)
                    e->setReadOnly(false);
                combo->setEnabled(false);
                combo->setCurrentIndex(-1);
                (budget ? TransLabel_Budg : TransLabel_Enkel)->clear();
                // The next swap asks its own scope.
                SwapScope.clear();
                // This restores the transaction number and sign that were saved with the marking;
                // the name is taken from Module1.HuvudTrans as it stands now.
                setRowTrans({MarkTransNr, Module1.HuvudTrans, MarkSign});
                Command3->setText(QStringLiteral("Avbryt markera"));
                setMode(RowMode::Marked);
                markedList(budget);
            } else if (is(avb, "budg")) {
                Command3->setText(QStringLiteral("Avbryt"));
                // The flag is cleared to empty, not "0", so a later Command3_Click still
                // dispatches.
                Module1.CancelFlag.clear();
                setMode(RowMode::Idle);
            } else if (is(avb, "saldo")) {
                // This branch works on the Enkel widgets and calls releaseFromEntry(false)
                // whatever the current account kind is.
                TransCombo_Enkel->setCurrentIndex(-1);
                TransText_Enkel->clear();
                setBox(Bel_Enkel, QString(), QString());
                setRowTrans({});
                // A subtransaction chosen for the balance does not follow the
                // next posting.
                Module1.SubTransNr = 0;
                Module1.SubTrans.clear();
                releaseFromEntry(false);
                Label11->setText(QStringLiteral("Belopp"));
                Command3->setText(QStringLiteral("Avbryt"));
                Module1.CancelFlag.clear();
                setMode(RowMode::Idle);
            }
        },
        [&] {
            QStringList message;
            // Only some codes add their own line to the message; the others report only the
            // generic lines.
            if (is(avb, "chg"))
                message << QStringLiteral("..ändring]");
            else if (is(avb, "Fl"))
                message << QStringLiteral("..Flytta]");
            else if (is(avb, "cbonomark"))
                message << QStringLiteral("..Allmänt]");
            else if (is(avb, "mkg1"))
                message << QStringLiteral("..Markering Enkel bokf.]");
            else if (is(avb, "mkg2"))
                message << QStringLiteral("..Markering Budg.bokf.]");
            else if (is(avb, "trch"))
                message << QStringLiteral("..Ändra transakt.]");
            ErrorContext c(QStringLiteral("Command3_Click"), message,
                           {QStringLiteral("[Avbryt "), QStringLiteral(" (Avb = ") + avb + ")",
                            handler::kindLine()});
            c.messageSuffix = QStringLiteral(" [Avbryt...");
            return c;
        });
}

void HeadForm::AllReset() {
    HelpHold = 0;
    Module1.SubTransNr = 0;
    Module1.PostNr = 0;
    ChangeDiffBudg = Amount();
    ChangeDiffVerkl = Amount();
    // row_ is replaced before setRowTrans, so the showRow call inside setRowTrans already sees the
    // fresh, empty row.
    row_ = EntryRow();
    setRowTrans({});
    VerklBelOld.clear();
    MarkSign.clear();
    Module1.SubTrans.clear();
    setHelp(QString(), QString());
    if (Module1.KontoSlag == QLatin1String("Bg")) {
        TransCombo_Budget->setCurrentIndex(-1);
        TransText_Budget->clear();
        BudgBel_Budget->clear();
        VerklBel_Budget->clear();
        G2->setEnabled(true);
        // Repainting is switched off while the ten rows are recoloured, so the grid repaints once
        // instead of once per row.
        G2->setUpdatesEnabled(false);
        for (int r = 0; r < 10; ++r)
            G2->setRowBack(r, kPaleYellow);
        G2->setUpdatesEnabled(true);
    } else if (Module1.KontoSlag == QLatin1String("Ek")) {
        TransCombo_Enkel->setCurrentIndex(-1);
        TransText_Enkel->clear();
        Bel_Enkel->clear();
        G1->setEnabled(true);
        G1->setUpdatesEnabled(false);
        for (int r = 0; r < 10; ++r)
            G1->setRowBack(r, kPaleYellow);
        G1->setUpdatesEnabled(true);
    }
    // setMode(Idle) also empties the amount boxes and the balance, for either kind. The grid is
    // left untouched when KontoSlag is neither "Bg" nor "Ek".
    setMode(RowMode::Idle);
    FormDate = Module1.DagensDatum;
    datumset();
}

// [Bekräfta]: the marked budget posting's amounts become actual.
void HeadForm::Command1_Click() {
    ledger::PostingFile& data = ledger::account().kontoData;
    // MarkRecord must name a posting in 1..AntalPoster of an open budget file; anything else makes
    // the click do nothing.
    if (!isBudget() || !data.isOpen() || MarkRecord < 1 || MarkRecord > Module1.AntalPoster)
        return;
    // The button is disabled before the question is asked, so it stays off whichever answer is
    // given.
    Command1->setEnabled(false);
    handler::trapWithHead(
        [&] {
            const Answer answer = platform::messages().show(
                QStringLiteral("Vill du verifiera beloppen:\n") + formatted(BudgBelOld) +
                    QStringLiteral(" kr.   ") + formatted(VerklBelOld) +
                    QStringLiteral(" kr.\nsom verkliga ?"),
                Buttons::YesNo, Icon::None, QStringLiteral("Bekräfta belopp"));
            if (answer == Answer::No) {
                // On No, the marking is dropped and the labels go back to today; nothing is
                // written.
                Rensa_Mark_G2();
                FormDate = Module1.DagensDatum;
                datumset();
                return;
            }
            ledger::confirmPosting(data, MarkRecord, &ledger::account().bmall);
            // The template count is read again after confirmPosting, because that call is given
            // the bmall list.
            Module1.MallAntal = ledger::account().bmall.count();
            Inläs_G2();
            // Setting CancelFlag to "1" makes the Command3_Click dispatch run and leave the
            // marking mode after the grid is reloaded.
            Module1.CancelFlag = QStringLiteral("1");
            Command3_Click();
            OmLista_Budget();
        },
        [&] {
            // The posting is read again for the error context so that the report shows its current
            // BStatus.
            const BudgetKontoPost p = data.budget(MarkRecord);
            return ErrorContext(QStringLiteral("Command1_Click"),
                                {QStringLiteral("vid klickning [Bekräfta] för ett"),
                                 QStringLiteral("antaget (blått) belopp")},
                                {QStringLiteral("vid klickning [Bekräfta]"),
                                 QStringLiteral("Budgetbeloppet är ") + BudgBelOld,
                                 QStringLiteral("Verkligt belopp är ") + VerklBelOld,
                                 QStringLiteral("BG_B.BStatus är ('*' eller ' ' )") + p.BStatus,
                                 QStringLiteral("(Ska vara = '*' om bekräftad !)"),
                                 handler::kindLine(), handler::accountLine()});
        },
        QStringLiteral("Fel nr 1 i rutinen Command1_Click"));
}

// ---- Help texts of the buttons ---------------------------------------------------------

void HeadForm::Command1_MouseMove() {
    // While HelpHold is 1 or more, the help area keeps what another handler put there.
    if (HelpHold < 1)
        setHelp(QStringLiteral("Multiknapp 1"),
                QStringLiteral("Godkänn nuvarande belopp på markerad rad !"));
}

void HeadForm::Command2_MouseMove() {
    if (HelpHold >= 1)
        return;
    QString text, tip;
    const QString& mode = Module1.EditMode;
    // The order of checks matters: the balance flag wins over EditMode. For "flt", the text
    // depends on the number of postings; with AntalPoster 1, the date-change text is shown instead
    // of the move text. An unknown mode leaves both the help text and the tooltip untouched.
    if (SaldoInFlag == QLatin1String("1")) {
        text = QStringLiteral("Beräkna beloppet för standardtransaktion");
        tip = QStringLiteral("Klicka för beräkning av insatt belopp !");
    } else if (is(mode, "flt") && Module1.AntalPoster > 1) {
        text = QStringLiteral("Klicka och flytta sedan post till nytt datum");
        tip = QStringLiteral("Klicka för flytt");
    } else if (is(mode, "flt")) {
        text = QStringLiteral("Ändra till nytt datum och klicka sedan för ändring");
        tip = QStringLiteral("Klicka för ändrat datum");
    } else if (is(mode, "rem")) {
        text = QStringLiteral("Radera markerad post");
        tip = QStringLiteral("Klicka för radering");
    } else if (is(mode, "inl")) {
        text = QStringLiteral("Lägg in ny post i bokföringen");
        tip = QStringLiteral("Klicka för inläggning");
    } else if (is(mode, "chg")) {
        text = QStringLiteral("Genomför ändringen av kontoposten");
        tip = QStringLiteral("Klicka för ändring");
    } else {
        return;
    }
    setHelp(QStringLiteral("Multiknapp 2"), text);
    Command2->setToolTip(tip);
}

void HeadForm::Command3_MouseMove() {
    if (HelpHold >= 1)
        return;
    const QString& avb = Module1.Avb;
    // Label29 is always set. Codes not listed below, such as "trny", "subtrch" or "saldo", leave
    // Label30 as it was.
    Label29->setText(QStringLiteral("Avbryt (Esc)"));
    if (avb.isEmpty())
        Label30->clear();
    else if (is(avb, "Fl"))
        Label30->setText(QStringLiteral("Avbryt 'Flytta kontopost'"));
    else if (is(avb, "cbonomark"))
        Label30->setText(QStringLiteral("Avbryt val av transaktion / nytt belopp"));
    else if (is(avb, "mkg1"))
        Label30->setText(QStringLiteral("Avbryt markering av kontopost (enkel bokf.)"));
    else if (is(avb, "mkg2"))
        Label30->setText(QStringLiteral("Avbryt markering av kontopost (budgetbokf.)"));
    else if (is(avb, "nysptr"))
        Label30->setText(QStringLiteral("Avbryt inläggning av ny subtransaktion"));
    else if (is(avb, "trch"))
        Label30->setText(QStringLiteral("Avbryt ändring av transaktion"));
    else if (is(avb, "trbyt"))
        Label30->setText(QStringLiteral("Avbryt byta transaktion i kontopost"));
    else if (is(avb, "chg"))
        Label30->setText(QStringLiteral("Ångra ändring av belopp"));
    else if (is(avb, "budg"))
        Label30->setText(QStringLiteral("Avbryt budgetering"));
}

} // namespace fyn
