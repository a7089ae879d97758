// The entry rows: the transaction lists and their option buttons, the amount
// boxes with their key handling, and the help texts of these controls.
#include "mainwindow/HeadForm.h"

#include "platform/Ui.h"

#include "core/Amount.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/RecordFile.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "ledger/Engine.h"
#include "mainwindow/AmountBox.h"
#include "mainwindow/AmountTexts.h"
#include "mainwindow/DialogSupport.h"
#include "mainwindow/DropDownCombo.h"
#include "mainwindow/HandlerTexts.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

namespace fyn {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Placeholders that fillMainList and fillSubList show while nothing is chosen: a main prompt for
// the budget list and one for the simple list, the sub prompt when the category file has records,
// and the empty text when it has none.
const QString kMainPromptBudg = QStringLiteral("Välj en huvudtransaktion från listan !");
const QString kMainPromptEnkel = QStringLiteral("Välj en huvudtransaktion från listan  !");
const QString kSubPrompt = QStringLiteral("Välj en subtransaktion från listan !");
const QString kSubEmpty = QStringLiteral("Listan subtransaktioner är tom !");

} // namespace

// ---- Wiring -----------------------------------------------------------------------

// A locked amount box looks locked: the window's colour behind its text, as
// a greyed box has, while the text stays readable.
void HeadForm::showLocked(QLineEdit* box) {
    // Only the Base brush changes, and it comes from the style's standard palette rather than the
    // box's current one, so a box that is unlocked again gets its normal background back instead
    // of keeping the window colour.
    QPalette p = box->palette();
    const QPalette standard = box->style()->standardPalette();
    p.setBrush(QPalette::Base, box->isReadOnly() ? standard.brush(QPalette::Window)
                                                 : standard.brush(QPalette::Base));
    box->setPalette(p);
}

// Connects the three amount boxes, the middle-button release of the simple box, the event filter
// for the amount boxes and option buttons, and the two lists' drop-down and choice callbacks.
void HeadForm::wireEntry() {
    // The look is set once here because entryEvent restyles a box only when a later ReadOnlyChange
    // arrives. textEdited fires only for user edits, not for setText, so the program's own setBox
    // calls never count as an edit.
    for (QLineEdit* box : {Bel_Enkel, BudgBel_Budget, VerklBel_Budget}) {
        showLocked(box);
        // Whatever changes the text (a key, a paste by keys or mouse, a drop,
        // an undo) is an edit of the amount.
        connect(box, &QLineEdit::textEdited, this, [this, box] { amountEdited(box); });
    }
    // Bel_Enkel is cast to AmountBox, whose released callback receives the mouse button let go
    // over the box.
    static_cast<AmountBox*>(Bel_Enkel)->released = [this](Qt::MouseButton button) {
        // Only the middle button's paste is read at its release: a click that
        // places the cursor takes nothing, and the right button's menu pastes
        // as an edit like any other.
        if (button == Qt::MiddleButton)
            Bel_Enkel_MouseUp();
    };
    // With the filter installed, these seven widgets' events reach this form before the widgets
    // see them. Mouse tracking makes MouseMove arrive without a button held, which the help texts
    // in entryEvent depend on.
    for (QWidget* w : std::initializer_list<QWidget*>{Bel_Enkel, BudgBel_Budget, VerklBel_Budget,
                                                      H_TransOptionEnk, S_TransOptionEnk,
                                                      H_TransOptionBudg, S_TransOptionBudg}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    // dropDown runs when a list opens. chosen passes a moved flag to comboClick: true means the
    // choice was not confirmed by Enter or a click, so a row that asks a question (Swap or Marked)
    // ignores it.
    static_cast<DropDownCombo*>(TransCombo_Enkel)->dropDown = [this] {
        TransCombo_Enkel_DropDown();
    };
    static_cast<DropDownCombo*>(TransCombo_Budget)->dropDown = [this] {
        TransCombo_Budget_DropDown();
    };
    static_cast<DropDownCombo*>(TransCombo_Enkel)->chosen = [this](bool moved) {
        comboClick(false, moved);
    };
    static_cast<DropDownCombo*>(TransCombo_Budget)->chosen = [this](bool moved) {
        comboClick(true, moved);
    };
}

// Returns true to swallow an event and false to let the widget have it. The amount boxes are
// checked first, then the four option buttons, and any other watched widget only gets the command
// buttons' hover help.
bool HeadForm::entryEvent(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (watched == Bel_Enkel || watched == BudgBel_Budget || watched == VerklBel_Budget) {
        auto* box = static_cast<QLineEdit*>(watched);
        // The restyle follows every lock or unlock, including those made by setMode and
        // amountEdited.
        if (type == QEvent::ReadOnlyChange) {
            showLocked(box);
            return false;
        }
        // A read-only box still gets the key, since false is returned, but no edit or take is
        // started.
        if (type == QEvent::KeyPress) {
            // A locked box takes no amount: its keys start nothing.
            if (box->isReadOnly())
                return false;
            // Tab is swallowed only when leaveAmountBox refuses, so the focus stays in the box
            // with its text left to be corrected.
            auto* k = static_cast<QKeyEvent*>(e);
            // Leaving by Tab takes what the box shows; a refusal keeps the focus.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                return !leaveAmountBox(box);
            if (platform::isEnterPress(e)) {
                amountEnter(box);
                return true; // Enter is swallowed
            }
            // A key that types replaces an amount already taken.
            const bool types = (!k->text().isEmpty() && k->text().at(0).isPrint()) ||
                               k->matches(QKeySequence::Paste);
            // Only the first typing key after a take reaches the handler; while the box is
            // waiting, later keys are plain edits.
            if (types && !untaken(box)) {
                if (box == Bel_Enkel)
                    Bel_Enkel_KeyDown();
                else if (box == BudgBel_Budget)
                    BudgBel_Budget_KeyDown();
                else
                    VerklBel_Budget_KeyDown();
            }
            return false;
        }
        // Only the two budget boxes pair up; Bel_Enkel has no other box. On a refusal,
        // amountEnter's refused path calls setFocus on this box, which pulls the focus back from
        // the clicked box, so the return value is not needed here.
        if (type == QEvent::FocusOut) {
            // A click into the row's other amount box leaves this one as Tab
            // does; a refusal brings the focus back.
            QLineEdit* other = box == BudgBel_Budget    ? VerklBel_Budget
                               : box == VerklBel_Budget ? BudgBel_Budget
                                                        : nullptr;
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason && other &&
                QApplication::focusWidget() == other)
                leaveAmountBox(box);
            return false;
        }
        // Both hovering and entering the box refresh the help texts for it.
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            amountHelp(box);
        return false;
    }
    const bool budgetOption = watched == H_TransOptionBudg || watched == S_TransOptionBudg;
    if (budgetOption || watched == H_TransOptionEnk || watched == S_TransOptionEnk) {
        const bool sub = watched == S_TransOptionEnk || watched == S_TransOptionBudg;
        // Presses and double clicks are swallowed so that the radio button does not toggle itself;
        // only the left button reaches optionDown, which decides whether the choice is admitted.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                optionDown(budgetOption, sub);
            return true; // the handler selects the button itself
        }
        // The release is swallowed as well, or the button would complete a click and check itself
        // without optionDown.
        if (type == QEvent::MouseButtonRelease)
            return true;
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Space and Select choose the focused option the same way a left click does.
            if (key == Qt::Key_Space || key == Qt::Key_Select) {
                optionDown(budgetOption, sub);
                return true;
            }
            // An arrow moves to the other option and chooses it, as a click
            // there does; left to the group it would check it unseen.
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                key == Qt::Key_Right) {
                // optionDown can refuse (already checked, not admitted, or a failed load), so the
                // focus moves only when the other button actually became checked.
                QRadioButton* other = budgetOption ? (sub ? H_TransOptionBudg : S_TransOptionBudg)
                                                   : (sub ? H_TransOptionEnk : S_TransOptionEnk);
                optionDown(budgetOption, !sub);
                if (other->isChecked())
                    other->setFocus(Qt::TabFocusReason);
                return true;
            }
        } else if (type == QEvent::MouseMove || type == QEvent::Enter) {
            optionHelp(budgetOption, sub);
        }
        return false;
    }
    // Command1 to Command3 are not filtered in wireEntry, but if their events reach here, hovering
    // them shows their help.
    if (type == QEvent::MouseMove || type == QEvent::Enter) {
        if (watched == Command1)
            Command1_MouseMove();
        else if (watched == Command2)
            Command2_MouseMove();
        else if (watched == Command3)
            Command3_MouseMove();
    }
    return false;
}

// ---- The lists ------------------------------------------------------------------------

// Fills a list with the named main transactions; the item data is the record.
void HeadForm::fillMainList(QComboBox* combo, const QString& prompt) {
    // Records are numbered from 1, and a record with a blank name gets no item, so item index and
    // record number can differ. For example, records 1 named A, 2 blank and 3 named B give items 0
    // and 1 with data 1 and 3. mainChosen reads the record number from this data.
    combo->clear();
    const RecordFile& transakt = ledger::account().transakt;
    const long count = transakt.count();
    for (long n = 1; n <= count; ++n) {
        const QString name = trimBlanks(transakt.get<TransPost>(n).TransNamn);
        if (!name.isEmpty())
            combo->addItem(name, qlonglong(n));
    }
    // With index -1 nothing is chosen and the placeholder shows; comboClick ignores this state.
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(prompt);
}

void HeadForm::fillSubList(QComboBox* combo) {
    combo->clear();
    // The account's category file is opened on each fill and closed again after reading.
    RecordFile kategori =
        openRecordFile<KategoriPost>(accountFile(Module1.KontoNamn, QStringLiteral("Kategori")));
    const long count = kategori.count();
    for (long n = 1; n <= count; ++n) {
        const QString name = trimBlanks(kategori.get<KategoriPost>(n).SubNamn);
        if (!name.isEmpty())
            combo->addItem(name, qlonglong(n));
    }
    kategori.close();
    combo->setCurrentIndex(-1);
    // The prompt depends on the record count, not on the items added: a file whose records all
    // have blank names leaves an empty list showing the sub prompt.
    combo->setPlaceholderText(count >= 1 ? kSubPrompt : kSubEmpty);
}

void HeadForm::Ladda_H_Trans_Budg() {
    fillMainList(TransCombo_Budget, kMainPromptBudg);
}

void HeadForm::Ladda_S_Trans_Budg() {
    fillSubList(TransCombo_Budget);
}

void HeadForm::Ladda_H_Trans_Enkel() {
    fillMainList(TransCombo_Enkel, kMainPromptEnkel);
    // The fund-account heading is green when a neutral transaction other than
    // the account start exists.
    const RecordFile& transakt = ledger::account().transakt;
    bool neutral = false;
    const long count = transakt.count();
    // Starts at record 2, so record 1 is never counted. The loop stops at the first record that
    // has a name and whose Tecken is exactly a single space.
    for (long n = 2; n <= count && !neutral; ++n) {
        const TransPost t = transakt.get<TransPost>(n);
        neutral = !trimBlanks(t.TransNamn).isEmpty() && t.Tecken == QLatin1String(" ");
    }
    QPalette p = Label12->palette();
    // Green when such a transaction exists, yellow otherwise; only the Window colour of Label12's
    // palette changes.
    p.setColor(QPalette::Window, neutral ? QColor(0, 255, 0) : QColor(255, 255, 0));
    Label12->setPalette(p);
}

void HeadForm::Ladda_S_Trans_Enkel() {
    fillSubList(TransCombo_Enkel);
}

// ---- Option buttons ---------------------------------------------------------------------

void HeadForm::H_TransOptionEnk_MouseDown() {
    // The four MouseDown handlers pass the option's list (budget or simple) and kind (main or sub)
    // to optionDown.
    optionDown(false, false);
}
void HeadForm::S_TransOptionEnk_MouseDown() {
    optionDown(false, true);
}
void HeadForm::H_TransOptionBudg_MouseDown() {
    optionDown(true, false);
}
void HeadForm::S_TransOptionBudg_MouseDown() {
    optionDown(true, true);
}

// Nothing happens when the pressed button is already checked or the row does not admit
// OptionPressed. Both buttons are set explicitly, because entryEvent stops the radio group from
// doing it.
void HeadForm::optionDown(bool budget, bool sub) {
    QRadioButton* main = budget ? H_TransOptionBudg : H_TransOptionEnk;
    QRadioButton* subButton = budget ? S_TransOptionBudg : S_TransOptionEnk;
    QRadioButton* pressed = sub ? subButton : main;
    if (pressed->isChecked() || !admit(RowEvent::OptionPressed))
        return;
    // The buttons switch before the list loads, so a failed load leaves the new button checked but
    // returns before markedList and the text.
    pressed->setChecked(true);
    (sub ? main : subButton)->setChecked(false);
    (budget ? Module1.HOptBudg : Module1.HOptEnk) = sub ? QStringLiteral("0") : QStringLiteral("1");
    (budget ? Module1.SOptBudg : Module1.SOptEnk) = sub ? QStringLiteral("1") : QStringLiteral("0");
    // The routine's name only labels the error context if the load fails.
    const QString routine = sub ? (budget ? QStringLiteral("Ladda_S_Trans_Budg")
                                          : QStringLiteral("Ladda_S_Trans_Enkel"))
                                : (budget ? QStringLiteral("Ladda_H_Trans_Budg")
                                          : QStringLiteral("Ladda_H_Trans_Enkel"));
    // trap runs the loader and builds the context lambda for its error report; false means the
    // load failed.
    const bool ok = trap(
        [&] {
            if (sub)
                budget ? Ladda_S_Trans_Budg() : Ladda_S_Trans_Enkel();
            else
                budget ? Ladda_H_Trans_Budg() : Ladda_H_Trans_Enkel();
        },
        [&] {
            return ErrorContext(routine, {QStringLiteral("vid laddning av transaktionslistan")},
                                {handler::kindLine(), handler::accountLine()});
        });
    if (!ok)
        return;
    markedList(budget);
    // The transaction text then shows the last chosen name of the kind now listed, if there is
    // one.
    const QString& name = sub ? Module1.SubTrans : Module1.HuvudTrans;
    if (!name.isEmpty())
        (budget ? TransText_Budget : TransText_Enkel)->setText(name);
}

// Acts only while a posting is marked and Avb equals "mkg2" for the budget row or "mkg1" for the
// simple row. The list is then enabled only while it shows subtransactions, so a marked posting
// can take a new subtransaction but not a new main transaction.
void HeadForm::markedList(bool budget) {
    const QString markMode = budget ? QStringLiteral("mkg2") : QStringLiteral("mkg1");
    if (MarkRecord <= 0 || Module1.Avb != markMode)
        return;
    const QString& sOpt = budget ? Module1.SOptBudg : Module1.SOptEnk;
    (budget ? TransCombo_Budget : TransCombo_Enkel)->setEnabled(sOpt == QLatin1String("1"));
}

void HeadForm::H_TransOptionEnk_MouseMove() {
    optionHelp(false, false);
}
void HeadForm::S_TransOptionEnk_MouseMove() {
    optionHelp(false, true);
}
void HeadForm::H_TransOptionBudg_MouseMove() {
    optionHelp(true, false);
}
void HeadForm::S_TransOptionBudg_MouseMove() {
    optionHelp(true, true);
}

// A HelpHold of 1 or more suppresses all option help. The main button's tip is set only while the
// sub list is shown; the sub button's help depends on whether a posting is marked and on which
// list is shown.
void HeadForm::optionHelp(bool budget, bool sub) {
    if (HelpHold >= 1)
        return;
    // These flags are the ones optionDown writes.
    const bool mainShown = (budget ? Module1.HOptBudg : Module1.HOptEnk) == QLatin1String("1");
    const bool subShown = (budget ? Module1.SOptBudg : Module1.SOptEnk) == QLatin1String("1");
    if (!sub) {
        QRadioButton* b = budget ? H_TransOptionBudg : H_TransOptionEnk;
        if (!subShown) {
            b->setToolTip(QString());
            if (mainShown && !budget)
                Label29->setText(QStringLiteral("Huvudtransaktioner"));
        } else {
            b->setToolTip(Module1.HuvudTrans.isEmpty()
                              ? QStringLiteral("Ladda listan med huvudtransaktioner !")
                              : QStringLiteral("Huvudtransaktion = ") + Module1.HuvudTrans);
        }
        return;
    }
    QRadioButton* b = budget ? S_TransOptionBudg : S_TransOptionEnk;
    // For a marked posting the sub button only names its subtransaction, and only while the main
    // list is shown.
    if (MarkRecord > 0) {
        b->setToolTip(mainShown && !Module1.SubTrans.isEmpty()
                          ? QStringLiteral("Subtransaktion = ") + Module1.SubTrans
                          : QString());
        return;
    }
    if (mainShown) {
        Label29->setText(QStringLiteral("Subtransaktioner:"));
        // QFileInfo gives size 0 for a missing file. So a missing category file, or one no larger
        // than a single KategoriPost::Length, gives the text saying the account has no
        // subtransactions.
        const qint64 size =
            QFileInfo(accountFile(Module1.KontoNamn, QStringLiteral("Kategori"))).size();
        b->setToolTip(size > KategoriPost::Length
                          ? QStringLiteral("Ladda listan med subtransaktioner !")
                          : QStringLiteral("Subtransaktioner saknas f n i detta konto !"));
    } else if (subShown) {
        QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
        Label29->setText(QStringLiteral("Subtransaktioner:"));
        b->setToolTip(QString());
        // Label30 shows how many items the loaded sub list holds; fillSubList leaves out records
        // with blank names, so this can be fewer than the file's records.
        Label30->setText(combo->count() > 0 ? QStringLiteral("Listan innehåller %1 "
                                                             "subtransaktioner !")
                                                  .arg(combo->count())
                                            : QStringLiteral("Listan saknar subtransaktioner !"));
    } else {
        b->setToolTip(QString());
    }
}

// ---- The transaction combos ---------------------------------------------------------------

void HeadForm::TransCombo_Enkel_DropDown() {
    // Both drop-down handlers forward to comboDropDown with their row.
    comboDropDown(false);
}
void HeadForm::TransCombo_Budget_DropDown() {
    comboDropDown(true);
}

// Runs when a list opens and must first be admitted as ListOpened. Only Idle, Entry and Balance
// clear the row. Clearing the transaction makes row_.trans unchosen, and amountEnter then takes
// nothing until mainChosen sets a transaction again.
void HeadForm::comboDropDown(bool budget) {
    if (!admit(RowEvent::ListOpened))
        return;
    // A marking keeps its transaction; the list then serves it alone.
    if (row_.mode != RowMode::Idle && row_.mode != RowMode::Entry && row_.mode != RowMode::Balance)
        return;
    // The row shows no transaction now: nothing is armed or taken until one
    // is chosen.
    (budget ? TransText_Budget : TransText_Enkel)->clear();
    setRowTrans({});
}

void HeadForm::TransCombo_Enkel_Click() {
    comboClick(false);
}
void HeadForm::TransCombo_Budget_Click() {
    comboClick(true);
}

// Ignores the placeholder state (index -1). Whether the choice counts as a sub or main choice
// comes from the SOpt flag, which decides the event offered to admit.
void HeadForm::comboClick(bool budget, bool moved) {
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    if (combo->currentIndex() < 0)
        return;
    const bool sub = (budget ? Module1.SOptBudg : Module1.SOptEnk) == QLatin1String("1");
    // A choice that asks a question (a swap, a marked posting's
    // subtransaction) waits for Enter or a click.
    if (moved && (row_.mode == RowMode::Swap || row_.mode == RowMode::Marked))
        return;
    if (!admit(sub ? RowEvent::SubChosen : RowEvent::MainChosen))
        return;
    if (!sub)
        mainChosen(budget, moved);
    else
        subChosen(budget, moved);
}

// Reads the chosen record through its item data. The context lambda is only called on failure and
// reports whatever name, sign and record were read before it.
void HeadForm::mainChosen(bool budget, bool moved) {
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    QLineEdit* transText = budget ? TransText_Budget : TransText_Enkel;
    const QString routine = budget ? QStringLiteral("TransCombo_Budget_Click")
                                   : QStringLiteral("TransCombo_Enkel_Click");
    QString name, sign;
    long record = 0;
    const bool read = handler::trapWithHead(
        [&] {
            record = combo->currentData().toLongLong();
            const TransPost t = ledger::account().transakt.get<TransPost>(record);
            name = trimBlanks(t.TransNamn);
            sign = t.Tecken;
            Label28->clear();
        },
        [&] {
            return ErrorContext(
                routine,
                {QStringLiteral("vid val på Transaktionslistan"),
                 QStringLiteral("och hämtning av transaktion")},
                {(budget ? QStringLiteral("Klickad transaktion i TransCombo_Budget ")
                         : QStringLiteral("Klickad transaktion i TransCombo_Enkel 1 ")) +
                     combo->currentText(),
                 QStringLiteral("Hämtad transaktion från filen:") + name,
                 QStringLiteral("Transakt\\") + QString::number(record),
                 QStringLiteral("Med tecken: [") + sign + QLatin1Char(']')});
        },
        QStringLiteral("Fel nr 1 i rutinen ") + routine);
    if (!read)
        return;

    // In Swap or Marked mode the choice does not start an entry: the record number goes to
    // Module1.TransNr and swapChosen handles it.
    if (row_.mode == RowMode::Swap || row_.mode == RowMode::Marked) {
        Module1.TransNr = record;
        swapChosen(budget, name, sign);
        return;
    }

    // The row now holds the record, name and sign, which amountEnter and signTaken read through
    // row_.trans.
    setRowTrans({record, name, sign});
    transText->setText(name);
    labelsToWorkDate();
    QLineEdit* first = budget ? BudgBel_Budget : Bel_Enkel;
    // In Balance mode the row stays in Balance; the focus moves to the first amount box only for a
    // confirmed choice.
    if (row_.mode == RowMode::Balance) {
        signTaken(budget);
        if (!moved)
            first->setFocus();
        return;
    }
    // setMode(Entry) comes before signTaken, which acts only in Entry mode and then gives amounts
    // already taken the new transaction's sign.
    auto enterMode = [&] {
        // Neither grid takes a click while a new posting is entered: a marking
        // would mix the two.
        holdForEntry(budget, QStringLiteral("Avbryt inmatn."));
        setMode(RowMode::Entry);
        signTaken(budget);
        if (!moved)
            first->setFocus();
    };
    // The simple row enters Entry mode directly; the budget row runs the same steps inside a
    // second trap whose report includes the budget box values.
    if (!budget) {
        enterMode();
        return;
    }
    handler::trapWithHead([&] { enterMode(); },
                          [&] {
                              return ErrorContext(
                                  routine,
                                  {QStringLiteral("när transaktion har valts för"),
                                   QStringLiteral("kontopost i ett budgetkonto")},
                                  {QStringLiteral("Vald transaktion i TransCombo_Budget ") +
                                       Module1.HuvudTrans + QStringLiteral("  (") +
                                       Module1.TransTecken + QLatin1Char(')'),
                                   QStringLiteral("Valt konto ") + Module1.KontoNamn,
                                   QStringLiteral("Budgetbelopp ") + BudgBelText,
                                   QStringLiteral("BudgBel_Budget: ") + BudgBel_Budget->text(),
                                   QStringLiteral("Verkl. belopp ") + VerklBelText,
                                   QStringLiteral("VerklBel_Budget: ") + VerklBel_Budget->text()});
                          },
                          QStringLiteral("Fel nr 3 i rutinen ") + routine);
}

// Sets Module1.SubTransNr from the item data and shows the subtransaction's name, all inside the
// trap. On failure the name may still be empty in the report.
void HeadForm::subChosen(bool budget, bool moved) {
    QComboBox* combo = budget ? TransCombo_Budget : TransCombo_Enkel;
    QLineEdit* transText = budget ? TransText_Budget : TransText_Enkel;
    const QString routine = budget ? QStringLiteral("TransCombo_Budget_Click")
                                   : QStringLiteral("TransCombo_Enkel_Click");
    QString name;
    const bool read = handler::trapWithHead(
        [&] {
            const RecordFile kategori = openRecordFile<KategoriPost>(
                accountFile(Module1.KontoNamn, QStringLiteral("Kategori")));
            Module1.SubTransNr = combo->currentData().toLongLong();
            name = trimBlanks(kategori.get<KategoriPost>(Module1.SubTransNr).SubNamn);
            transText->setText(name);
        },
        [&] {
            return ErrorContext(
                routine,
                {QStringLiteral("när subtransaktion har valts"), QStringLiteral("från listan")},
                {QStringLiteral("Vald subtransaktion i TransCombo_Enkel ") + combo->currentText(),
                 QStringLiteral("Referens nr ") + QString::number(Module1.SubTransNr),
                 QStringLiteral("Variabel ") + name,
                 (budget ? QStringLiteral("TransText_Budget: ") : QStringLiteral("TransText: ")) +
                     transText->text()});
        },
        QStringLiteral("Fel nr 1 i rutinen ") + routine);
    if (!read)
        return;

    // For a marked posting, the choice becomes a question about changing that posting's
    // subtransaction.
    if (row_.mode == RowMode::Marked) {
        QString oldName;
        handler::trapWithHead(
            [&] {
                ledger::PostingFile& data = ledger::account().kontoData;
                // The posting's SubRef is read from the budget or simple record of MarkRecord. A
                // blank SubRef means the posting has no subtransaction, and the question offers to
                // add one.
                const QString subRef = trimBlanks(budget ? data.budget(MarkRecord).SubRef
                                                         : data.enkel(MarkRecord).SubRef);
                if (!subRef.isEmpty()) {
                    const RecordFile kategori = openRecordFile<KategoriPost>(
                        accountFile(Module1.KontoNamn, QStringLiteral("Kategori")));
                    // The SubRef text is turned into a category record number inside inRecord,
                    // with the posting file's path and record number passed along.
                    const int subNr =
                        inRecord(data.path(), MarkRecord, [&] { return toInt(subRef); });
                    oldName = trimBlanks(kategori.get<KategoriPost>(subNr).SubNamn);
                }
                const QString purpose = budget
                                            ? QStringLiteral("för att precisera transaktionen ?")
                                            : QStringLiteral("för att förtydliga transaktionen ?");
                const QString sep = budget ? QStringLiteral("\n") : QStringLiteral("\n\n");
                const Answer answer =
                    oldName.isEmpty()
                        ? platform::messages().show(
                              QStringLiteral("Vill du lägga in subtransaktionen") + sep + name +
                                  sep +
                                  (budget ? purpose
                                          : QStringLiteral("för att komplettera transaktionen ?")),
                              Buttons::YesNo, Icon::None,
                              QStringLiteral("Ny subtransaktion i post"))
                        : platform::messages().show(
                              QStringLiteral("Vill du ersätta texten:") + sep + oldName + sep +
                                  QStringLiteral("med texten:") + sep + name + sep + purpose,
                              Buttons::YesNo, Icon::None,
                              QStringLiteral("Ändrad subtransaktion i post"));
                // Any answer other than No stores the new reference in the posting and keeps the
                // name in Module1.SubTrans. No runs the grid's Rensa_Mark routine and sets the
                // form date back to DagensDatum through datumset.
                if (answer != Answer::No) {
                    ledger::setSubRef(data, MarkRecord, Module1.SubTransNr);
                    Module1.SubTrans = name;
                } else {
                    budget ? Rensa_Mark_G2() : Rensa_Mark_G1();
                    FormDate = Module1.DagensDatum;
                    datumset();
                }
            },
            [&] {
                return ErrorContext(
                    routine,
                    {QStringLiteral("när subtransaktion ska tillföras"),
                     QStringLiteral("eller ersättas av annan i kontopost")},
                    {QStringLiteral("Vald subtransaktion i TransCombo_Enkel  ") + name,
                     QStringLiteral("Ev. befintlig i kontopost ") + oldName, handler::kindLine(),
                     handler::accountLine()});
            },
            QStringLiteral("Fel nr 6 i rutinen ") + routine);
        return;
    }

    // Without a marking, the subtransaction is kept for the posting now being entered.
    Module1.SubTrans = name;
    QLineEdit* first = budget ? BudgBel_Budget : Bel_Enkel;
    // With the main transaction chosen, or in a balance, the subtransaction
    // goes with the posting.
    if (row_.trans.chosen() || row_.mode == RowMode::Balance) {
        if (!moved && !first->isReadOnly())
            first->setFocus();
        return;
    }
    // A subtransaction first: the window waits for the main transaction, and
    // the cancel button undoes the choice like any other begun entry.
    labelsToWorkDate();
    holdForEntry(budget, QStringLiteral("Avbryt inmatn."));
    setMode(RowMode::Entry);
    if (!moved && Command2->isEnabled())
        Command2->setFocus();
}

// ---- Amount boxes -------------------------------------------------------------------------

void HeadForm::Bel_Enkel_KeyDown() {
    // The three KeyDown handlers forward their box to amountKeyDown.
    amountKeyDown(Bel_Enkel);
}
void HeadForm::BudgBel_Budget_KeyDown() {
    amountKeyDown(BudgBel_Budget);
}
void HeadForm::VerklBel_Budget_KeyDown() {
    amountKeyDown(VerklBel_Budget);
}

// BudgBel_Budget maps to row_.budg; every other box, including Bel_Enkel, maps to row_.verkl. The
// simple amount box and the actual-amount box therefore share one state.
RowBox& HeadForm::rowBox(const QLineEdit* box) {
    return box == BudgBel_Budget ? row_.budg : row_.verkl;
}

// True while the box has been edited and no Enter or Tab has taken its text yet.
bool HeadForm::untaken(const QLineEdit* box) const {
    return (box == BudgBel_Budget ? row_.budg : row_.verkl).waiting;
}

// Runs only on the first typing key after a take. With no marked posting the box is emptied, so
// the key that entryEvent lets through starts a new amount; a marked posting keeps its amount for
// adjusting.
void HeadForm::amountKeyDown(QLineEdit* box) {
    if (untaken(box))
        return;
    amountEdited(box);
    if (MarkRecord < 1)
        box->clear(); // the typing replaces what the box showed
}

// Does nothing while the box is already waiting, when it is locked, or when the row does not admit
// AmountEdited. Clearing taken means a later Enter cannot reuse the old take and must read the
// text again.
void HeadForm::amountEdited(QLineEdit* box) {
    if (untaken(box) || box->isReadOnly() || !admit(RowEvent::AmountEdited))
        return;
    RowBox& b = rowBox(box);
    b.waiting = true;
    // The button stores what an Enter took: it waits for the next one.
    b.taken.clear();
    if (row_.mode == RowMode::Balance)
        NyttSaldoText.clear();
    // Change must be set before the controls below are disabled, because handlers set off by those
    // changes check the mode.
    if (row_.mode == RowMode::Marked) {
        // The marked posting's amount is being changed. The mode goes first:
        // what the controls locked below set off meets the change, not the
        // marking.
        setMode(RowMode::Change);
        Command3->setText(QStringLiteral("Avbryt ändr."));
        // CancelFlag "1" and the cancel label make Command3 undo the change; Command1, the grid's
        // scrollbar and the list stay disabled until then.
        Module1.CancelFlag = QStringLiteral("1");
        Command1->setEnabled(false);
        (isBudget() ? VScroll2 : VScroll1)->setEnabled(false);
        // No subtransaction is picked for the posting while its amount changes.
        (isBudget() ? TransCombo_Budget : TransCombo_Enkel)->setEnabled(false);
        return;
    }
    showRow();
}

// Clears waiting for the box's state and refreshes the row.
void HeadForm::amountTaken(const QLineEdit* box) {
    rowBox(box).waiting = false;
    showRow();
}

// A box's amount set by the program: what it shows is what it took.
void HeadForm::setBox(QLineEdit* box, const QString& taken, const QString& shown) {
    // Both forms are stored with waiting false. setText does not emit textEdited, so this does not
    // count as an edit.
    RowBox& b = rowBox(box);
    b.taken = taken;
    b.shown = shown;
    b.waiting = false;
    box->setText(shown);
}

// A box with nothing waiting can always be left. Otherwise its text is taken as if Enter was
// pressed, but the focus does not move to Command2. Refused keeps the focus; Ended also returns
// false, after Command3_Click has already run.
bool HeadForm::leaveAmountBox(QLineEdit* box) {
    if (!untaken(box))
        return true;
    const Take take = amountEnter(box, true);
    return take == Take::Taken || take == Take::Nothing;
}

// Key code 13 is a carriage return, so these three handlers route Enter to amountEnter.
void HeadForm::Bel_Enkel_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        amountEnter(Bel_Enkel);
}
void HeadForm::BudgBel_Budget_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        amountEnter(BudgBel_Budget);
}
void HeadForm::VerklBel_Budget_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        amountEnter(VerklBel_Budget);
}

// What the posting's record will hold of an amount: a budget posting its
// text, a simple posting the shortest form.
QString HeadForm::storedForm(const QString& cleaned) const {
    // The text is passed to refusedForField to check whether the posting record's field can hold
    // it.
    return isBudget() ? cleaned : Amount::parse(cleaned).storage();
}

// Returns Nothing when nothing was done, Taken when the box holds an amount, Refused when the text
// must be corrected, and Ended when a too-large amount cancelled the entry. leaving is true for
// Tab, a focus change or a mouse paste: the focus is then left where it is.
HeadForm::Take HeadForm::amountEnter(QLineEdit* box, bool leaving) {
    if (box->isReadOnly() || !admit(RowEvent::AmountTaken))
        return Take::Nothing;
    const bool marked = row_.mode == RowMode::Marked || row_.mode == RowMode::Change;
    // Nothing is taken while the row shows no transaction.
    if (!marked && !row_.trans.chosen())
        return Take::Nothing;
    // A box that still shows what it took keeps it; the button is then armed
    // as that take left it.
    const RowBox& held = rowBox(box);
    // Pressing Enter again on an amount already taken only marks it seen and re-arms the button;
    // the text is not parsed again.
    if (row_.mode == RowMode::Entry && !held.waiting && !held.taken.isEmpty() &&
        box->text() == held.shown) {
        row_.amountSeen = true;
        showRow();
        if (!leaving && Command2->isEnabled())
            Command2->setFocus();
        return Take::Taken;
    }
    // Enter takes what the box shows, whether or not a key came first.
    amountEdited(box);
    if (row_.mode == RowMode::Balance)
        return balanceEntered(leaving);
    // If amountEdited was refused (not admitted), the box is not waiting and nothing is taken.
    if (!untaken(box))
        return Take::Nothing;
    const TypedAmount typed = readTypedAmount(box->text());
    // A refused text stays in its box to be corrected, and nothing is put in
    // until an Enter takes it.
    const auto refused = [&] {
        box->setFocus();
        return Take::Refused;
    };
    if (refusedTyped(typed))
        return refused();
    // The limit is taken on the whole krona, rounded half to even.
    if (typed.kind == TypedAmount::Kind::TooLarge ||
        (typed.kind == TypedAmount::Kind::Number && typed.wholeKronor() >= 100000000)) {
        MaxLevel_Msg();
        Module1.CancelFlag = QStringLiteral("1");
        Command3_Click();
        return Take::Ended;
    }
    const bool empty = typed.kind == TypedAmount::Kind::Empty;
    // An empty or unreadable text is taken as 0,00 with a message; otherwise the typed digits are
    // stored and the left-trimmed pattern is shown.
    QString cleaned = empty ? QStringLiteral("0,00") : typed.digits;
    QString display = empty ? cleaned : ltrimBlanks(typed.value.pattern());
    // An expense is negative whatever was typed, an income positive; a
    // neutral transaction (a fund account's balance entries) keeps the sign
    // typed, so that a negative posting stays negative when changed.
    const QString& tecken = row_.trans.sign;
    const bool neutral = trimBlanks(tecken).isEmpty();
    // For example, an expense with 250 typed stores "-" before the digits, and an income with -250
    // typed stores no minus. A neutral transaction adds the minus only when one was typed.
    if (tecken == QLatin1String("-") || (neutral && typed.minus())) {
        cleaned.prepend(QLatin1Char('-'));
        display.prepend(QLatin1Char('-'));
    }
    // The stored form, shortened for a simple posting, is what must fit the field; a refusal
    // leaves the text waiting in the box.
    if (refusedForField(storedForm(cleaned)))
        return refused();
    if (empty)
        platform::messages().show(
            QStringLiteral("Eftersom andra tecken än siffror, alternativt inga tecken, har "
                           "använts, utföres beloppet med 0,00"),
            Buttons::Ok, Icon::Information, QStringLiteral("Nollbelopp eller andra tecken"));
    setBox(box, cleaned, display);
    if (!marked) {
        row_.amountSeen = true;
        // The actual amount takes the budget amount unless it was typed; an
        // actual amount typed first leaves the budget amount at 0.
        if (box == BudgBel_Budget && VerklBelText.isEmpty() && !untaken(VerklBel_Budget)) {
            setBox(VerklBel_Budget, cleaned, display);
        } else if (box == VerklBel_Budget && BudgBelText.isEmpty() && !untaken(BudgBel_Budget)) {
            // For an expense the zero budget amount carries the minus: "-0", shown as "-0,00".
            const bool expense = tecken == QLatin1String("-");
            setBox(BudgBel_Budget, expense ? QStringLiteral("-0") : QStringLiteral("0"),
                   expense ? QStringLiteral("-0,00") : QStringLiteral("0,00"));
        }
    }
    amountTaken(box);
    if (!leaving && Command2->isEnabled())
        Command2->setFocus();
    return Take::Taken;
}

// Acts only in Entry mode. For a non-neutral sign, each taken, non-waiting amount of the row loses
// any leading minus and gets one back only for an expense. For example, a taken "-120" shown as
// "-120,00" becomes "120" and "120,00" under an income. showRow runs in every Entry case.
void HeadForm::signTaken(bool budget) {
    if (row_.mode != RowMode::Entry)
        return;
    const QString& tecken = row_.trans.sign;
    // A neutral transaction keeps the sign the amounts show.
    if (!trimBlanks(tecken).isEmpty()) {
        const auto sign = [&](QString text) {
            if (text.startsWith(QLatin1Char('-')))
                text.remove(0, 1);
            return tecken == QLatin1String("-") ? QLatin1Char('-') + text : text;
        };
        for (QLineEdit* box : budget ? QList<QLineEdit*>{BudgBel_Budget, VerklBel_Budget}
                                     : QList<QLineEdit*>{Bel_Enkel}) {
            RowBox& b = rowBox(box);
            if (b.taken.isEmpty() || b.waiting)
                continue;
            const QString taken = sign(b.taken);
            const QString shown = sign(box->text());
            // A re-signed amount that the field cannot hold becomes waiting again with its taken
            // text cleared, so it must be taken by Enter before the button uses it.
            if (refusedForField(storedForm(taken))) {
                // What the field cannot hold stays in its box to be corrected.
                box->setText(shown);
                b.taken.clear();
                b.waiting = true;
                box->setFocus();
                continue;
            }
            setBox(box, taken, shown);
        }
    }
    showRow();
}

// The new balance of a fund account, typed or pasted.
HeadForm::Take HeadForm::balanceEntered(bool leaving) {
    // Reads the new balance of the simple box. A refused text leaves the box waiting with the
    // focus in it.
    const TypedAmount typed = readTypedAmount(Bel_Enkel->text());
    if (refusedTyped(typed, true)) {
        // Nothing is computed until an Enter takes a balance; the text stays
        // to be corrected.
        Bel_Enkel->setFocus();
        return Take::Refused;
    }
    Amount balance;
    // An unreadable or over-limit balance ends the entry the same way a too-large amount does in
    // amountEnter.
    if (!balanceValue(Bel_Enkel->text(), balance) || balance.overLimit()) {
        MaxLevel_Msg();
        Module1.CancelFlag = QStringLiteral("1");
        Command3_Click();
        return Take::Ended;
    }
    // NyttSaldoText keeps the balance as typed, which amountHelp checks before its hint to use
    // 'Beräkna'. The box and row_.verkl.shown show the formatted balance, and amountTaken clears
    // verkl.waiting, the state Bel_Enkel shares.
    NyttSaldoText = trimBlanks(Bel_Enkel->text());
    row_.verkl.shown = balance.display();
    Bel_Enkel->setText(row_.verkl.shown);
    amountTaken(Bel_Enkel);
    if (!leaving && Command2->isEnabled())
        Command2->setFocus();
    return Take::Taken;
}

// A balance pasted with the middle button is read at its release; the focus
// stays in the box, so that what is typed next is an edit again.
void HeadForm::Bel_Enkel_MouseUp() {
    // Acts only in Balance mode while the box is waiting. A text that is empty or not a number is
    // left alone without a message. leaving is passed as true, so the focus stays in the box.
    if (row_.mode != RowMode::Balance || !untaken(Bel_Enkel))
        return;
    const TypedAmount::Kind kind = readTypedAmount(Bel_Enkel->text()).kind;
    if (kind == TypedAmount::Kind::Empty || kind == TypedAmount::Kind::NotANumber)
        return;
    balanceEntered(true);
}

// The three MouseMove handlers forward their box to amountHelp.
void HeadForm::Bel_Enkel_MouseMove() {
    amountHelp(Bel_Enkel);
}
void HeadForm::BudgBel_Budget_MouseMove() {
    amountHelp(BudgBel_Budget);
}
void HeadForm::VerklBel_Budget_MouseMove() {
    amountHelp(VerklBel_Budget);
}

// A HelpHold of 1 or more suppresses the help. The first matching case wins, in this order: a
// marking with a locked box, a marking being edited, a marking, no main transaction, a locked box,
// a balance with NyttSaldoText, a balance, an edit in progress, an actual amount beside a filled
// budget box, an actual amount during a balance, and the default. For example, an unmarked simple
// row with a main transaction and a balance already typed gets the hint to press 'Beräkna'.
void HeadForm::amountHelp(QLineEdit* box) {
    if (HelpHold >= 1)
        return;
    const bool enkel = box == Bel_Enkel;
    const bool verkl = box == VerklBel_Budget;
    const bool saldo = SaldoInFlag == QLatin1String("1");
    QString heading = enkel   ? QStringLiteral("Belopp")
                      : verkl ? QStringLiteral("Verkl. belopp")
                              : QStringLiteral("Budgetbelopp");
    // With SaldoInFlag "1", the simple box's heading becomes Saldo.
    if (saldo && enkel)
        heading = QStringLiteral("Saldo");
    QString tip, text;
    if (MarkRecord > 0 && box->isReadOnly()) {
        tip = QStringLiteral("Belopp kan ej ändras !");
        text = QStringLiteral("Ej möjligt ändra belopp under annan operation !");
    } else if (MarkRecord > 0 && Module1.BelEditFlag > 0) {
        tip = QStringLiteral("Ändra och tryck ENTER !");
        text = QStringLiteral("Justera beloppet, tryck därefter ENTER !");
    } else if (MarkRecord > 0) {
        tip =
            verkl ? QStringLiteral("Belopp kan ändras !") : QStringLiteral("Beloppet kan ändras !");
        text = verkl   ? QStringLiteral("Belopp är möjligt att justera vid behov !")
               : enkel ? QStringLiteral("Beloppet möjligt justera vid behov !")
                       : QStringLiteral("Beloppet är möjligt att justera vid behov !");
    } else if (Module1.HuvudTrans.isEmpty()) {
        tip = QStringLiteral("Transaktion ej vald !");
        text = QStringLiteral("Transaktion måste väljas innan belopp skrivs in !");
    } else if (box->isReadOnly()) {
        tip = QStringLiteral("Avsluta med [Lägg in] !");
        text = QStringLiteral("Slutför ändringen med [Lägg in] !");
    } else if (enkel && saldo && !NyttSaldoText.isEmpty()) {
        tip = QStringLiteral("Beräkna beloppet !");
        text = QStringLiteral("Klicka på kommandoknappen 'Beräkna' !");
    } else if (enkel && saldo) {
        tip = QStringLiteral("För in Saldo");
        text = QStringLiteral("Skriv eller klistra in hämtat saldo i fältet!");
    } else if (Module1.BelEditFlag > 0) {
        tip = QStringLiteral("Avsluta med ENTER !");
        text = QStringLiteral("Tryck ENTER efter avslutad inmatning !");
    } else if (verkl && !BudgBel_Budget->text().isEmpty()) {
        tip = QStringLiteral("Belopp kan ändras !");
        text = QStringLiteral("Beloppet är möjligt att justera vid behov !");
    } else if (verkl && saldo) {
        tip = QStringLiteral("För in Saldo");
        text = QStringLiteral("Skriv eller klistra in hämtat saldo i fältet!");
    } else {
        tip = enkel   ? QStringLiteral("Skriv in beloppet")
              : verkl ? QStringLiteral("Skriv in belopp !")
                      : QStringLiteral("Skriv in Beloppet");
        text = enkel   ? QStringLiteral("Skriv in beloppet i fältet!")
               : verkl ? QStringLiteral("Skriv in belopp i fältet!")
                       : QStringLiteral("Skriv in budgeterat belopp i fältet!");
    }
    // The heading goes to Label29, the short tip to the box's tooltip, and the longer text to
    // Label30.
    Label29->setText(heading);
    box->setToolTip(tip);
    Label30->setText(text);
}

} // namespace fyn
