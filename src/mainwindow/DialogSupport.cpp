/*
 * Places, shows and closes the dialogs that open beside the main window, groups and clears their
 * option buttons, and turns refused amounts and engine refusals into messages. showBeside disables
 * the window that opened the dialog, and only closeBeside enables it again, so every showing needs
 * its closing. A position that cannot be read or stored is passed over by positionQuietly, leaving
 * the dialog where it was put. The refusal helpers show their message and return true, so the
 * caller keeps the text in its box.
 */
#include "mainwindow/DialogSupport.h"

#include "core/Amount.h"
#include "ledger/Engine.h"
#include "platform/Platform.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>
#include <QWindow>

namespace fyn {

void placeBeside(QWidget& dialog, QWidget& caller, WindowPos place) {
    // Centring comes first, so a dialog whose stored place cannot be restored stays over its
    // caller: a 400 by 200 dialog over a caller centred at (800, 500) goes to (600, 400).
    dialog.move(caller.frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    positionQuietly([&] { restoreWindowPosition(dialog, place); });
    if (QWindow* owner = caller.windowHandle()) {
        // winId() creates the native window, so windowHandle() is not null on a dialog that has
        // never been shown.
        dialog.winId();
        dialog.windowHandle()->setTransientParent(owner);
    }
}

void showBeside(QWidget& dialog, QWidget& caller, WindowPos place) {
    // A dialog that is already visible keeps its place.
    if (!dialog.isVisible())
        placeBeside(dialog, caller, place);
    dialog.show();
    dialog.activateWindow();
    caller.setEnabled(false);
}

void closeBeside(QWidget& dialog, QWidget& caller, WindowPos place) {
    positionQuietly([&] { storeWindowPosition(dialog, place); });
    // The caller is enabled before the dialog hides, so there is an enabled window for activation
    // to return to.
    caller.setEnabled(true);
    dialog.hide();
    caller.activateWindow();
}

QButtonGroup* optionGroup(std::initializer_list<QRadioButton*> options) {
    // The first option's parent owns the group, so the list must not be empty.
    auto* group = new QButtonGroup(options.begin()[0]->parentWidget());
    group->setExclusive(true);
    for (QRadioButton* o : options)
        group->addButton(o);
    return group;
}

void uncheck(QRadioButton* option) {
    QButtonGroup* group = option->group();
    if (option->isChecked()) {
        // An exclusive group refuses to clear its choice: lifted for the moment.
        const bool exclusive = group && group->exclusive();
        const bool autoExclusive = option->autoExclusive();
        if (exclusive)
            group->setExclusive(false);
        // Auto-exclusivity, like an exclusive group, would keep a checked button checked; both
        // settings are put back as they were.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(autoExclusive);
        if (exclusive)
            group->setExclusive(true);
    }
    // Focus on one option of a group takes Tab from the others; with no choice
    // left, each may take it again.
    if (group && !group->checkedButton())
        for (QAbstractButton* b : group->buttons())
            b->setFocusPolicy(Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus));
}

bool refusedTyped(const TypedAmount& typed, bool emptyIsNoAmount) {
    // Too many decimals is checked before the other refusals.
    if (typed.kind == TypedAmount::Kind::TooManyDecimals) {
        platform::messages().show(
            QStringLiteral("Beloppet har fler än två decimaler !\n"
                           "Rätta beloppet till kronor och ören och tryck ENTER."),
            platform::Buttons::Ok, platform::Icon::Information,
            QStringLiteral("För många decimaler"));
        return true;
    }
    // An empty text is refused only when emptyIsNoAmount is set; otherwise it passes.
    if (typed.kind == TypedAmount::Kind::NotANumber ||
        (emptyIsNoAmount && typed.kind == TypedAmount::Kind::Empty)) {
        platform::messages().show(
            QStringLiteral("Texten i fältet är inget belopp !\n"
                           "Rätta beloppet till siffror med decimalkomma, till exempel 1 234,50, "
                           "och tryck ENTER."),
            platform::Buttons::Ok, platform::Icon::Information, QStringLiteral("Inget belopp"));
        return true;
    }
    return false;
}

bool refusedForField(const QString& stored) {
    // A text that fits shows nothing.
    if (ledger::amountTextFits(stored))
        return false;
    platform::messages().show(
        QStringLiteral("Beloppet får inte plats i datafilens fält om 11 tecken, tecknet "
                       "medräknat !\nRätta beloppet, till exempel utan ören eller inledande "
                       "nollor, och tryck ENTER."),
        platform::Buttons::Ok, platform::Icon::Information, QStringLiteral("För långt belopp"));
    return true;
}

void showRefusal(ledger::Refusal refusal) {
    // Refusal::None matches no branch and shows nothing.
    if (refusal == ledger::Refusal::OverLimit) {
        MaxLevel_Msg();
    } else if (refusal == ledger::Refusal::FieldTooLong) {
        platform::messages().show(
            QStringLiteral("Beloppet, eller ett saldo som det ger, får inte plats\n"
                           "i datafilens fält om 11 tecken.\n\n"
                           "Ingenting har ändrats !"),
            platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("För långt belopp"));
    } else if (refusal == ledger::Refusal::NoTransaction) {
        platform::messages().show(QStringLiteral("Ingen transaktion är vald för posten.\n\n"
                                                 "Ingenting har ändrats !"),
                                  platform::Buttons::Ok, platform::Icon::Warning,
                                  QStringLiteral("Transaktion saknas"));
    }
}

} // namespace fyn
