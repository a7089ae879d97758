// The posting edits as the window runs them: it asks the user, calls the
// posting engine, shows a refusal, and refreshes the grid with the balance check.
#include "mainwindow/HeadForm.h"

#include "mainwindow/DialogSupport.h"

#include "core/Amount.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "ledger/Engine.h"
#include "mainwindow/AmountTexts.h"
#include "mainwindow/HandlerTexts.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"
#include "platform/SysError.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <optional>

namespace fyn {

using handler::accountLine;
using handler::kindLine;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Decimal text of a record number or count; every call in this file feeds a line of a failure
// dump.
QString num(long n) {
    return QString::number(n);
}

// A simple account gives the ledger calls a null template, so only budget accounts hand over
// bmall.
ledger::BudgetTemplate* templateOf(bool budget) {
    return budget ? &ledger::account().bmall : nullptr;
}

// "### ###.0#": one or two decimals, the last group of three set apart.
QString shortPattern(Amount a) {
    // Rounds the absolute value to hundredths, halves upward, and adds the sign at the end.
    // Example: raw 12345678 gives (12345678 + 50) / 100 = 123457 hundredths, so 1234 whole and 57
    // left over.
    const std::uint64_t cents = (std::uint64_t(a.abs().raw()) + 50) / 100;
    const QString digits = QString::number(cents / 100);
    // One to three whole digits get a leading blank in place of a separator, so 5 becomes " 5".
    // Only one blank is inserted, so 1234567 becomes "1234 567".
    QString whole = digits.size() > 3
                        ? digits.left(digits.size() - 3) + QLatin1Char(' ') + digits.right(3)
                        : QLatin1Char(' ') + digits;
    // The leftover hundredths are padded to two digits, then one trailing zero is dropped. 500
    // hundredths give "00", then "0", so the result is " 5,0". 123457 gives "1 234,57", and 7
    // hundredths keep both digits as "07".
    QString decimals = QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
    if (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return (a.isNegative() ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') + decimals;
}

// An amount in the change question: the sign of the transaction (a neutral
// one shows the amount's own), then the formatted absolute value without a
// leading blank; a million or more has none to spare.
QString changeText(const QString& field) {
    // The transaction sign wins over the typed sign. With TransTecken "-", every amount is shown
    // negative. With a blank sign, the parsed amount's own sign shows. With any other sign,
    // "-12,50" is shown without its minus.
    const Amount a = Amount::parse(field);
    const bool minus = Module1.TransTecken == QLatin1String("-") ||
                       (trimBlanks(Module1.TransTecken).isEmpty() && a.isNegative());
    QString shown = a.abs().pattern();
    if (shown.startsWith(QLatin1Char(' ')))
        shown.remove(0, 1);
    return (minus ? QStringLiteral("-") : QString()) + shown;
}

} // namespace

// ---- The refresh chain ----------------------------------------------------------------

void HeadForm::refreshWithCheck() {
    // Only the kinds "Ek" and "Bg" are handled; any other kind refreshes nothing. The balance
    // check runs first, because it may offer a recount that changes stored balances before the
    // scroll range and the grid are rebuilt from the file.
    if (Module1.KontoSlag == QLatin1String("Ek")) {
        SaldoKontroll_Enkel();
        ScrollSet_Enkel();
        Inläs_G1();
        OmLista_Enkel();
    } else if (Module1.KontoSlag == QLatin1String("Bg")) {
        Saldokontroll_Budget();
        ScrollSet_Budget();
        Inläs_G2();
        OmLista_Budget();
    }
}

// ---- Insert -----------------------------------------------------------------------------

void HeadForm::Inpost_Enkel() {
    // Both entry points share insertEntry. The flag picks the budget record layout, the template
    // and the routine name shown in a failure report.
    insertEntry(false);
}
void HeadForm::Inpost_Budget() {
    insertEntry(true);
}

void HeadForm::insertEntry(bool budget) {
    // The shared account's posting file; nothing happens until it is open.
    ledger::PostingFile& data = ledger::account().kontoData;
    if (!data.isOpen())
        return;
    // The posting count before the insert. It is both the count handed to the engine and the one
    // the balance-mode amount is derived from.
    const long n = Module1.AntalPoster;
    // Zero until the engine reports where the posting went. The failure dump reads record max(1,
    // point), so an early failure shows record 1.
    long point = 0;
    // Defaults to the typed amount, so a failure before any balance is derived still dumps what
    // the user entered.
    QString newAmount = VerklBelText;
    // The first lambda does the work. The second only assembles the context lines and routine name
    // for a failure report, reading whatever point and newAmount hold by then.
    trap(
        [&] {
            ledger::NewPosting p;
            p.datum = Module1.WorkDate;
            p.transRef = row_.trans.nr;
            // A sub-transaction number of zero or below is stored as 0.
            p.subRef = Module1.SubTransNr > 0 ? Module1.SubTransNr : 0;
            p.today = Module1.DagensDatum;
            p.budgText = BudgBelText;
            p.verklText = VerklBelText;
            // Balance mode exists only for simple accounts. There the user types the new balance
            // and the posting amount is derived from it.
            if (!budget && row_.mode == RowMode::Balance) {
                Amount balance;
                // Text that does not read as a balance raises a type-mismatch error, which ends
                // the work and goes to the failure lambda.
                if (!balanceValue(NyttSaldoText, balance))
                    raiseError(platform::kTypeMismatch);
                // balanceEntryAmount also writes the insertion point it used into point, which the
                // check below and the dump both read.
                const Amount a =
                    ledger::balanceEntryAmount(data, n, Module1.WorkDate, balance, point);
                newAmount = a.storage();
                // The sign is checked wherever the posting goes: a balance set
                // before the first posting is the amount itself.
                if (!row_.trans.sign.isEmpty()) {
                    // Whole units are taken by dividing the absolute raw value by kScale with
                    // round-half-even, then the sign is put back. An amount that rounds to zero
                    // counts as non-negative. So a small negative amount on an expense transaction
                    // is still treated as positive here.
                    const std::int64_t kronor =
                        (a.isNegative() ? -1 : 1) * divRoundHalfEven(a.abs().raw(), Amount::kScale);
                    const bool expense = row_.trans.sign == QLatin1String("-");
                    // The derived amount is refused in two cases: when it is zero or positive on a
                    // "-" transaction, and when it is negative on any other signed transaction.
                    if (kronor >= 0 ? expense : !expense) {
                        const QString head =
                            QStringLiteral("Framräknat belopp ej överensstämmande m a p "
                                           "tecken !\nSäkra att rätt transaktion anges "
                                           "innan ett nytt saldo matas in ! ");
                        platform::messages().show(
                            head + (expense ? QStringLiteral("(Bör vara en inkomsttransaktion !)")
                                            : QStringLiteral("(Bör vara en utgiftstransaktion !)")),
                            Buttons::Ok, Icon::Warning,
                            expense ? QStringLiteral("Positivt belopp vid utgifts-transaktion")
                                    : QStringLiteral("Negativt belopp vid inkomst-transaktion"));
                        // Setting CancelFlag to "1" and then calling Command3_Click is how every
                        // finished or refused edit in this file ends. The return skips the insert,
                        // so nothing is written.
                        Module1.CancelFlag = QStringLiteral("1");
                        Command3_Click();
                        return;
                    }
                }
                // From insertion point 2 on, the derived amount is shown to the user in the short
                // pattern.
                if (point >= 2) {
                    Label11->setText(QStringLiteral("Belopp"));
                    platform::messages().show(
                        QStringLiteral("Framräknat belopp från nytt saldo den ") +
                            Module1.WorkDate + QStringLiteral(" blir\n\n") + shortPattern(a),
                        Buttons::Ok, Icon::None,
                        QStringLiteral("Belopp vid insättning av nytt saldo"));
                    Module1.CancelFlag = QStringLiteral("1");
                    Command3_Click();
                }
                // The derived amount, not the typed balance, becomes the posting's amount.
                p.verklText = newAmount;
            }
            // The engine returns a refusal instead of writing when it rejects the posting. On
            // success it returns the new count and the record the posting landed on.
            const ledger::EditResult r = ledger::insertPosting(data, n, p, templateOf(budget));
            if (!r.ok()) {
                showRefusal(r.refusal);
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            // The failure dump reads the landing record from point from here on.
            point = r.postNr;
            // The count and the current record are updated before the refresh. checkBalances
            // starts at PostNr, so the check begins at the new posting.
            Module1.AntalPoster = r.antalPoster;
            Module1.PostNr = r.postNr;
            // Inserting into a budget account can change the template, so its size is read again.
            if (budget)
                Module1.MallAntal = ledger::account().bmall.count();
            refreshWithCheck();
            Module1.CancelFlag = QStringLiteral("1");
            Command3_Click();
        },
        [&] {
            // The dump lists the amounts typed for this account kind. For a simple account it also
            // lists the derived amount when one exists.
            QStringList dump{QStringLiteral(" vid sparförsök"), QStringLiteral("av ny kontopost")};
            if (budget)
                dump << QStringLiteral("Nytt Budgetbelopp för inläggning ?  ") + BudgBelText
                     << QStringLiteral("Nytt Verkl. belopp för inläggning ?  ") + VerklBelText;
            else
                dump << QStringLiteral("Nytt belopp för inläggning ?  ") + newAmount;
            dump << QStringLiteral("Referenssiffra för transaktion ") + num(Module1.TransNr)
                 << QStringLiteral("Referenssiffra för subtrans. ") + num(Module1.SubTransNr)
                 << QStringLiteral("Insättningspunkt ny post  ") + num(point)
                 << QStringLiteral("Antal poster i kontot  ") + num(Module1.AntalPoster);
            if (budget) {
                // The record read back is clamped to 1, because point is still 0 if the failure
                // came before the insert.
                const BudgetKontoPost r = data.budget(qMax(1L, point));
                dump << QStringLiteral("Nyinsatt post Datum  ") + r.Datum
                     << QStringLiteral("Nyinsatt post Trans.ref  ") + r.TransRef
                     << QStringLiteral("Nyinsatt post Budgetbelopp  ") + r.BudgBelopp
                     << QStringLiteral("Nyinsatt post Verkl. belopp  ") + r.VerklBelopp
                     << QStringLiteral("Nyinsatt post Budgetsaldo  ") + r.BudgSaldo
                     << QStringLiteral("Nyinsatt post Verkl. saldo  ") + r.VerklSaldo
                     << QStringLiteral("Nyinsatt post SaldoDiff  ") + r.SaldoDiff
                     << QStringLiteral("Nyinsatt post Subtr.ref  ") + r.SubRef
                     << QStringLiteral("Nyinsatt post status  ") + r.BStatus;
            } else {
                const EnkelKontoPost r = data.enkel(qMax(1L, point));
                dump << QStringLiteral("Nyinsatt post Datum  ") + r.Datum
                     << QStringLiteral("Nyinsatt post Trans.ref  ") + r.TransRef
                     << QStringLiteral("Nyinsatt post Belopp  ") + r.Belopp
                     << QStringLiteral("Nyinsatt post Saldo  ") + r.Saldo
                     << QStringLiteral("Nyinsatt post Subtr.ref  ") + r.SubRef;
            }
            dump << kindLine() << accountLine();
            // The report names the entry point the user reached, not insertEntry.
            return ErrorContext(budget ? QStringLiteral("Inpost_Budget")
                                       : QStringLiteral("Inpost_Enkel"),
                                {QStringLiteral("vid försök lägga in ny kontopost")}, dump);
        });
}

// ---- Removal ----------------------------------------------------------------------------

void HeadForm::UtPost_Enkel() {
    // Removal is shared the same way. The flag chooses the amounts quoted in the question and how
    // a declined removal is undone.
    removeMarked(false);
}
void HeadForm::UtPost_Budget() {
    removeMarked(true);
}

void HeadForm::removeMarked(bool budget) {
    ledger::PostingFile& data = ledger::account().kontoData;
    // MarkRecord is the grid's marked posting. A mark outside 1..n, or a closed file, makes the
    // call a no-op.
    const long r = MarkRecord;
    const long n = Module1.AntalPoster;
    if (!data.isOpen() || r < 1 || r > n)
        return;
    trap(
        [&] {
            QString amounts = budget ? formatted(BudgBelOld) + QStringLiteral(" kr.,  ") +
                                           formatted(VerklBelOld) + QStringLiteral(" kr.  ?")
                                     : formatted(VerklBelOld) + QStringLiteral(" kr.  ?");
            // The posting's own date: the steppers may have moved the working date.
            const Answer answer = platform::messages().show(
                QStringLiteral("Vill du radera posten med datum: ") + trimBlanks(data.datum(r)) +
                    QStringLiteral("\n\n") + Module1.HuvudTrans + QStringLiteral("\n\n") + amounts,
                Buttons::YesNo, Icon::None, QStringLiteral("Borttagning av post"));
            // Declining clears the mark. A simple account also sets the form date back to today's
            // date through datumset.
            if (answer == Answer::No) {
                budget ? Rensa_Mark_G2() : Rensa_Mark_G1();
                if (!budget) {
                    FormDate = Module1.DagensDatum;
                    datumset();
                }
                return;
            }
            // With one posting or none, removeOnlyPosting does the work, so removePosting here
            // always has at least two records.
            if (n < 2) {
                removeOnlyPosting(budget);
                return;
            }
            // On success the engine reports the new count and the record from which balances need
            // checking.
            const ledger::EditResult res = ledger::removePosting(data, n, r);
            if (!res.ok()) {
                showRefusal(res.refusal);
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            Module1.AntalPoster = res.antalPoster;
            Module1.PostNr = res.postNr;
            // PostNr has been set first, so the balance check starts where the removal changed the
            // file.
            refreshWithCheck();
            Module1.CancelFlag = QStringLiteral("1");
            Command3_Click();
        },
        [&] {
            // The marked record appears twice: once as the mark and once as the loop position.
            QStringList dump{QStringLiteral("Markerad kontopost  ") + num(r),
                             QStringLiteral("Angivet PostNr ?  ") + num(Module1.PostNr),
                             QStringLiteral("Antal poster i kontot  ") + num(n),
                             QStringLiteral("Siffra för pågående post i loop ") + num(r)};
            if (budget)
                dump << QStringLiteral("Raderat Budgetbelopp  ") + BudgBelOld
                     << QStringLiteral("Raderat Verkl.belopp  ") + VerklBelOld
                     << QStringLiteral("Post Budgetsaldo innan radering ")
                     << QStringLiteral("Post Verkl.saldo innan radering ")
                     << QStringLiteral("Post SaldoDiff innan radering ")
                     << QStringLiteral("Post Budgetsaldo efter radering ")
                     << QStringLiteral("Post Verkl.saldo efter rafering ")
                     << QStringLiteral("Post Saldodiff. efter radering ");
            else
                dump << QStringLiteral("Raderat Belopp  ") + VerklBelOld
                     << QStringLiteral("Post Saldo innan radering ")
                     << QStringLiteral("Post Saldo efter radering ");
            dump << QStringLiteral("Högsta Post Saldo efter nollställning ") << kindLine()
                 << accountLine();
            return ErrorContext(budget ? QStringLiteral("UtPost_Budget")
                                       : QStringLiteral("UtPost_Enkel"),
                                {QStringLiteral("vid radering av post från datafilen.")}, dump);
        });
}

// ---- Change -----------------------------------------------------------------------------

void HeadForm::ChgPost_Enkel() {
    // Change is shared too. The budget flag adds the budget amount to the question and to the
    // engine call.
    changeMarked(false);
}
void HeadForm::ChgPost_Budget() {
    changeMarked(true);
}

void HeadForm::changeMarked(bool budget) {
    ledger::PostingFile& data = ledger::account().kontoData;
    const long r = MarkRecord;
    const long n = Module1.AntalPoster;
    if (!data.isOpen() || r < 1 || r > n)
        return;
    // Copies of the amounts before the change, for the failure dump.
    const QString budgOld = BudgBelOld, verklOld = VerklBelOld;
    trap(
        [&] {
            QStringList lines;
            // Only changed fields get a question line, and the budget line only in budget
            // accounts. With nothing changed, the user is told so and no write happens.
            if (budget && BudgBelText != BudgBelOld)
                lines << QStringLiteral("Budgetbeloppet:  ") + changeText(BudgBelOld) +
                             QStringLiteral("  till  ") + changeText(BudgBelText) +
                             QStringLiteral("  ?");
            if (VerklBelText != VerklBelOld)
                lines << QStringLiteral("Verkl. beloppet:  ") + changeText(VerklBelOld) +
                             QStringLiteral("  till  ") + changeText(VerklBelText) +
                             QStringLiteral("  ?");
            if (lines.isEmpty()) {
                platform::messages().show(QStringLiteral("Ingen ändring utförd !"), Buttons::Ok,
                                          Icon::Information,
                                          QStringLiteral("Ändring av tidigare belopp"));
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            // All changed fields are confirmed in one question. "No" ends through the cancel path
            // with the file untouched.
            const Answer answer = platform::messages().show(
                QStringLiteral("Vill du ändra tidigare:\n") + lines.join(QLatin1Char('\n')),
                Buttons::YesNo, Icon::None, QStringLiteral("Ändring av tidigare belopp"));
            if (answer == Answer::No) {
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            // The differences are kept on the form before the write. Example: old 100,00 and new
            // 120,50 give a ChangeDiffVerkl of 20,50. A simple account's budget difference is a
            // zero Amount.
            ChangeDiffVerkl = Amount::parse(VerklBelText) - Amount::parse(VerklBelOld);
            ChangeDiffBudg =
                budget ? Amount::parse(BudgBelText) - Amount::parse(BudgBelOld) : Amount();
            // Confirmed or planned by the posting's own date, not by where the
            // steppers have since moved the working date.
            const ledger::EditResult res =
                ledger::changePosting(data, n, r, budget ? BudgBelText : QString(), VerklBelText,
                                      data.datum(r), Module1.DagensDatum, templateOf(budget));
            // A simple account passes an empty budget text. The date handed over is the stored
            // date of record r.
            if (!res.ok()) {
                showRefusal(res.refusal);
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            // Only PostNr changes, because a change keeps the posting count. The check that
            // follows starts from the record the engine returned.
            Module1.PostNr = res.postNr;
            if (budget)
                Module1.MallAntal = ledger::account().bmall.count();
            refreshWithCheck();
            // Back to the marking, which the cancel button then clears.
            Command3->setText(QStringLiteral("Avbryt mark."));
            // The mode returns to Marked with the cancel caption set, so the following
            // Command3_Click acts on the marking.
            setMode(RowMode::Marked);
            Module1.CancelFlag = QStringLiteral("1");
            Command3_Click();
        },
        [&] {
            QStringList dump{QStringLiteral("Markerad kontopost  ") + num(r)};
            if (budget)
                dump << QStringLiteral("Budgetbelopp före ändring  ") + budgOld
                     << QStringLiteral("Verkl.belopp före ändring  ") + verklOld
                     << QStringLiteral("Budgetbelopp efter ändring  ") + BudgBelText
                     << QStringLiteral("Verkl.belopp efter ändring  ") + VerklBelText;
            else
                dump << QStringLiteral("Belopp före ändring  ") + verklOld
                     << QStringLiteral("Belopp efter ändring  ") + VerklBelText;
            dump << QStringLiteral("Tecken är (") + Module1.TransTecken + QLatin1Char(')')
                 << QStringLiteral("Antal poster i kontot  ") + num(n)
                 << QStringLiteral("Siffra för pågående post i loop ") + num(r);
            if (budget)
                dump << QStringLiteral("Post Budgetsaldo innan ändring ")
                     << QStringLiteral("Post Verkl.saldo innan ändring ")
                     << QStringLiteral("Post SaldoDiff innan ändring ")
                     << QStringLiteral("Post Budgetsaldo efter ändring ")
                     << QStringLiteral("Post Verkl.saldo efter ändring ")
                     << QStringLiteral("Post SaldoDiff efter ändring ");
            else
                dump << QStringLiteral("Post Saldo innan ändring ")
                     << QStringLiteral("Post Saldo efter ändring ");
            dump << QStringLiteral("Ändringsdifferens ") + ChangeDiffVerkl.storage() << kindLine()
                 << accountLine();
            return ErrorContext(budget ? QStringLiteral("ChgPost_Budget")
                                       : QStringLiteral("ChgPost_Enkel"),
                                {QStringLiteral("vid ändring av post i datafilen.")}, dump);
        });
}

// ---- Move ---------------------------------------------------------------------------------

void HeadForm::PostMover_Enkel() {
    // Moving is a multi-press sequence; the flag only picks widgets, template and report names.
    moveRange(false);
}
void HeadForm::PostMover_Budget() {
    moveRange(true);
}

void HeadForm::moveRange(bool budget) {
    ledger::PostingFile& data = ledger::account().kontoData;
    if (!data.isOpen())
        return;
    const long n = Module1.AntalPoster;
    // Only the first press of a sequence fixes the date. A single posting takes the date the
    // labels show. Otherwise the labels are copied to the working date, and the user may still
    // change it before the last press.
    if (MoveState.isEmpty()) {
        if (n < 2) {
            // A lone posting moves at the press itself: to the day the labels
            // showed then, which becomes the working date.
            FormDate = labelsDate();
            datumset();
        } else {
            labelsToWorkDate();
        }
    }
    trap(
        [&] {
            // A lone posting moves as the range 1..1 to the working date. A refusal is shown, but
            // the grid is still refreshed from record 1 and the sequence ends.
            if (n < 2) {
                // One posting: only its date changes.
                const ledger::EditResult res = ledger::movePostings(
                    data, n, 1, 1, Module1.WorkDate, Module1.DagensDatum, templateOf(budget));
                if (!res.ok())
                    showRefusal(res.refusal);
                Module1.PostNr = 1;
                refreshWithCheck();
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                return;
            }
            // Each press advances MoveState from empty through "First", "Last" and "Markerat", and
            // the fourth press performs the move. The text in Label30 tells the user which click
            // the next press expects.
            if (MoveState.isEmpty()) {
                // HelpHold set to 1 is dumped as the mouse-move lock. With the transaction,
                // account and menu locks, it keeps other edits out until the move ends.
                HelpHold = 1;
                Lock_trans();
                Lock_Konto();
                Lock_menues();
                Picture1->setEnabled(false);
                if (budget) {
                    for (QWidget* w : std::initializer_list<QWidget*>{
                             BudgBel_Budget, Label3, VerklBel_Budget, Label4, Command1})
                        w->setEnabled(false);
                } else {
                    Bel_Enkel->setEnabled(false);
                    Label11->setEnabled(false);
                }
                Command3->setText(QStringLiteral("Avbryt Flytta"));
                Module1.CancelFlag = QStringLiteral("1"); // Esc ends the move too
                setHelp(QStringLiteral("Flytta"),
                        QStringLiteral("Klicka på första rad som ska flyttas !"));
                setMode(RowMode::Move);
                // The state is set before showRow, so the row display already reflects the step
                // the user is in.
                MoveState = QStringLiteral("First");
                showRow();
            } else if (MoveState == QLatin1String("First")) {
                Label30->setText(
                    QStringLiteral("Klicka på sista rad som ska flyttas (kan vara samma rad !)."));
                MoveState = QStringLiteral("Last");
                showRow();
            } else if (MoveState == QLatin1String("Last")) {
                Label30->setText(
                    QStringLiteral("Sätt nytt datum och klicka sedan på 'Nytt datum' !"));
                MoveState = QStringLiteral("Markerat");
                showRow();
            } else if (MoveState == QLatin1String("Markerat")) {
                // The state is cleared before the write, so a refusal or error does not leave the
                // form waiting for another click.
                MoveState.clear();
                showRow();
                setHelp(QString(), QString());
                // The stored range is clamped to 1..n. An empty or reversed range writes nothing
                // but still ends the move through the cancel path.
                const long first = qMax(1L, MoveFirstRec);
                const long last = qMin(n, MoveLastRec);
                if (first <= last) {
                    const ledger::EditResult res =
                        ledger::movePostings(data, n, first, last, Module1.WorkDate,
                                             Module1.DagensDatum, templateOf(budget));
                    if (!res.ok()) {
                        showRefusal(res.refusal);
                        Module1.CancelFlag = QStringLiteral("1");
                        Command3_Click();
                        return;
                    }
                    Module1.AntalPoster = res.antalPoster;
                    if (budget)
                        Module1.MallAntal = ledger::account().bmall.count();
                    // The moved postings are the last ones dated the new date.
                    // Balances changed from the first record the move took
                    // from or put into; the grid goes to the last one put in.
                    const long lastPut = data.lastOnOrBefore(Module1.WorkDate, Module1.AntalPoster);
                    // The check starts at the lower of the range start and the first moved
                    // record's new place. Example: moving 5..7 forward, with the last put in at
                    // 12, gives min(5, 12 - 2) = 5. Moving 10..12 back, with the last at 4, gives
                    // min(10, 2) = 2.
                    Module1.PostNr = qMax(1L, qMin(first, lastPut - (last - first)));
                    budget ? Saldokontroll_Budget() : SaldoKontroll_Enkel();
                    // Once the check is done, the grid goes to the last moved record.
                    // refreshWithoutCheck avoids checking the same balances a second time.
                    Module1.PostNr = qMax(1L, lastPut);
                    refreshWithoutCheck();
                }
                Module1.CancelFlag = QStringLiteral("1");
                Command3_Click();
                // Focus goes to the cancel button after the move ends.
                Command3->setFocus();
            }
        },
        [&] {
            QStringList dump{QStringLiteral("vid försök att flytta post(er) till nytt datum.."),
                             QStringLiteral("Spärr uppe för MouseMov (= 1 ?) ") + num(HelpHold),
                             QStringLiteral("Variabel 'Markerad' ") + MoveState,
                             QStringLiteral("Utlagt meddelande ") + Label30->text(),
                             QStringLiteral("Avbrytsvariabel ") + Module1.CancelFlag,
                             QStringLiteral("Första post att flytta ") + num(MoveFirstRec),
                             QStringLiteral("Sista post att flytta ") + num(MoveLastRec),
                             QStringLiteral("Antalet poster i konto ") + num(n),
                             QStringLiteral("Erhållet postnummer ") + num(Module1.PostNr),
                             QStringLiteral("Erhållen Insättn.Pkt ") + num(Module1.PostNr),
                             QStringLiteral("Antal flyttposter ") +
                                 num(MoveLastRec - MoveFirstRec + 1)};
            if (budget)
                dump << QStringLiteral("Totalsumma Budgetbelopp ")
                     << QStringLiteral("Totalsumma Verkl.belopp ");
            dump << kindLine() << accountLine();
            return ErrorContext(
                budget ? QStringLiteral("PostMover_Budget") : QStringLiteral("PostMover_Enkel"),
                {QStringLiteral("vid försök att flytta post(er) till nytt datum.")}, dump);
        });
}

// ---- Balance check and recount ----------------------------------------------------------

void HeadForm::SaldoKontroll_Enkel() {
    // Both checks share checkBalances. The flag picks the record layout, the question text and the
    // recount routine.
    checkBalances(false);
}
void HeadForm::Saldokontroll_Budget() {
    checkBalances(true);
}

void HeadForm::checkBalances(bool budget) {
    const ledger::PostingFile& data = ledger::account().kontoData;
    if (!data.isOpen())
        return;
    // The check starts at PostNr, clamped to 1. Each edit above sets PostNr to where its change
    // began before refreshing.
    const long from = qMax(1L, Module1.PostNr);
    const long n = Module1.AntalPoster;
    long at = 0;
    handler::trapWithHead(
        [&] {
            // The engine returns the first record whose stored balance differs from the recomputed
            // one. With no difference, the check is silent.
            const std::optional<ledger::Mismatch> m = ledger::checkBalances(data, from, n);
            if (!m)
                return;
            at = m->record;
            QString datum, amounts;
            // The record's fields are read inside inRecord on the file's path. The returned
            // transaction reference, taken as an absolute integer, selects the transaction whose
            // name goes into the message.
            const int transNr = inRecord(data.path(), at, [&] {
                QString ref;
                if (budget) {
                    const BudgetKontoPost p = data.budget(at);
                    datum = p.Datum;
                    ref = p.TransRef;
                    amounts = QStringLiteral("Budgetbelopp: ") + formatted(p.BudgBelopp) +
                              QStringLiteral("\nVerkl.belopp: ") + formatted(p.VerklBelopp);
                } else {
                    const EnkelKontoPost p = data.enkel(at);
                    datum = p.Datum;
                    ref = p.TransRef;
                    amounts = QStringLiteral("Belopp: ") + formatted(p.Belopp);
                }
                return std::abs(toInt(ref));
            });
            // The name is kept in the shared Module1.HuvudTrans as well as used in the message
            // below.
            Module1.HuvudTrans =
                trimBlanks(ledger::account().transakt.get<TransPost>(transNr).TransNamn);
            QString which;
            switch (m->which) {
            case ledger::Mismatch::Which::Saldo:
                which = QStringLiteral("Upptäckt saldoskillnad:");
                break;
            case ledger::Mismatch::Which::BudgSaldo:
                which = QStringLiteral("Upptäckt skillnad budgetsaldo:");
                break;
            case ledger::Mismatch::Which::VerklSaldo:
                which = QStringLiteral("Upptäckt skillnad verkl. saldo:");
                break;
            case ledger::Mismatch::Which::SaldoDiff:
                which = QStringLiteral("Upptäckt skillnad saldodiff:");
                break;
            }
            const QString text = QStringLiteral("Programmet har hittat ett summeringsfel i\n"
                                                "datafilen, vid kontrollräkning !\n"
                                                "Felet är lokaliserat till:\n\n"
                                                "Datum: ") +
                                 datum + QStringLiteral("\nTransaktion: ") + Module1.HuvudTrans +
                                 QLatin1Char('\n') + amounts + QStringLiteral("\n\n") + which +
                                 QLatin1Char('\n') + formatted(m->stored) +
                                 QStringLiteral(" till ") + formatted(m->expected) +
                                 QStringLiteral("\n\nFelet kan åtgärdas genom en om-\n"
                                                "räkningsprocedur av datafilen fr o m\n"
                                                "posten före den felaktiga !\n\n") +
                                 (budget ? QStringLiteral("Vill du att omräkningen sker ?")
                                         : QStringLiteral("Vill du att omräkningen utföres ?"));
            // Any answer other than "No", such as closing the box, starts the recount. The service
            // message then follows whatever the answer was.
            if (platform::messages().show(text, Buttons::YesNo, Icon::None,
                                          QStringLiteral("Saldo-kontroll")) != Answer::No)
                budget ? Recount_Budget() : ReCount_Enkel();
            platform::messages().show(
                QStringLiteral("Om felet upprepas, v g kontakta\nprogramleverantör !"), Buttons::Ok,
                Icon::Information, QStringLiteral("Servicemeddelande"));
        },
        [&] {
            QStringList dump{QStringLiteral(" vid kontrollräkning"),
                             QStringLiteral("från senaste kontopost"),
                             QStringLiteral("Angivet PostNr ?  ") + num(Module1.PostNr),
                             QStringLiteral("Antal poster i kontot  ") + num(n),
                             QStringLiteral("Siffra för pågående post ") + num(at)};
            // The dump reads the faulty record if one was found, otherwise the start record. For
            // record 1, the "previous" record is record 1 itself.
            const long cur = qMax(1L, at > 0 ? at : from);
            if (budget) {
                const BudgetKontoPost p = data.budget(cur);
                const BudgetKontoPost prev = data.budget(qMax(1L, cur - 1));
                dump << QStringLiteral("Aktuell post Budgetbelopp  ") + p.BudgBelopp
                     << QStringLiteral("Aktuell post Verkl.belopp  ") + p.VerklBelopp
                     << QStringLiteral("Föregående post Budgetsaldo  ") + prev.BudgSaldo
                     << QStringLiteral("Föregående post Verkl.saldo  ") + prev.VerklSaldo
                     << QStringLiteral("Aktuell post Budgetsaldo  ") + p.BudgSaldo
                     << QStringLiteral("Aktuell post Verkl.saldo  ") + p.VerklSaldo
                     << QStringLiteral("Aktuell post Saldodiff.  ") + p.SaldoDiff;
            } else {
                const EnkelKontoPost p = data.enkel(cur);
                const EnkelKontoPost prev = data.enkel(qMax(1L, cur - 1));
                dump << QStringLiteral("Aktuell post Belopp  ") + p.Belopp
                     << QStringLiteral("Föregående post Saldo  ") + prev.Saldo
                     << QStringLiteral("Aktuell post Saldo  ") + p.Saldo
                     << QStringLiteral("Nyinsatt post Saldo  ") + p.Saldo;
            }
            dump << kindLine() << accountLine();
            return ErrorContext(budget ? QStringLiteral("SaldoKontroll_Budget")
                                       : QStringLiteral("SaldoKontroll_Enkel"),
                                {QStringLiteral("vid kontrollräkning av kontoposter från")}, dump);
        },
        budget ? QStringLiteral("Fel i rutinen Saldokontroll_Budget")
               : QStringLiteral("Fel i rutinen Saldokontroll_Enkel"));
}

// Recount entry points for both kinds. checkBalances reaches them when the user accepts.
void HeadForm::ReCount_Enkel() {
    recountBalances(false);
}
void HeadForm::Recount_Budget() {
    recountBalances(true);
}

void HeadForm::recountBalances(bool budget) {
    ledger::PostingFile& data = ledger::account().kontoData;
    // The recount starts from the same clamped PostNr as the check that found the fault.
    const long from = qMax(1L, Module1.PostNr);
    const long n = Module1.AntalPoster;
    trap(
        [&] {
            // The engine rewrites the stored balances from the start record up to the count. A
            // refusal is shown and ends the recount without another check.
            const ledger::EditResult res = ledger::recount(data, from, n);
            if (!res.ok()) {
                // The check would only find the same fault again.
                showRefusal(res.refusal);
                return;
            }
            // The check runs again from the same start. If a difference remains, the user is asked
            // again, so the check and recount alternate until the file is clean, the user declines
            // or the engine refuses.
            checkBalances(budget);
        },
        [&] {
            // The simple-account dump starts with a heading line; the budget dump has none.
            QStringList dump;
            if (!budget)
                dump << QStringLiteral(" vid omräkning efter felaktighet");
            dump << (budget ? QStringLiteral("Angivet PostNr ?  ")
                            : QStringLiteral("Angivet PostNr ")) +
                        num(Module1.PostNr)
                 << QStringLiteral("Antal poster i kontot  ") + num(n)
                 << QStringLiteral("Siffra för pågående post ") + num(from);
            if (budget)
                dump << QStringLiteral("Aktuell post Budgetbelopp  ")
                     << QStringLiteral("Aktuell post Verkl.belopp  ")
                     << QStringLiteral("Föregående post Budgetsaldo  ")
                     << QStringLiteral("Föregående post Verkl.saldo  ")
                     << QStringLiteral("Aktuell post Budgetsaldo  ")
                     << QStringLiteral("Aktuell post Verkl.saldo  ")
                     << QStringLiteral("Aktuell post Saldodiff.  ");
            else
                dump << QStringLiteral("Aktuell post Belopp  ")
                     << QStringLiteral("Föregående post Saldo  ")
                     << QStringLiteral("Aktuell post Saldo  ");
            dump << kindLine() << accountLine();
            return ErrorContext(
                budget ? QStringLiteral("ReCount_Budget") : QStringLiteral("ReCount_Enkel"),
                {budget ? QStringLiteral("vid omräkning saldo efter felaktighet")
                        : QStringLiteral("vid omräkning av saldo efter felaktighet")},
                dump);
        });
}

// ---- The budget template at account opening -----------------------------------------------

void HeadForm::Skapa_BudgMall() {
    // The budget template is rebuilt from the posting file, given the current count and today's
    // date. Its new size is stored in MallAntal, as the edits above also do after changing a
    // budget account.
    ledger::buildTemplate(ledger::account().kontoData, Module1.AntalPoster, Module1.DagensDatum,
                          ledger::account().bmall);
    Module1.MallAntal = ledger::account().bmall.count();
}

} // namespace fyn
