#include "mainwindow/EntryRow.h"

namespace fyn {

Verdict EntryRow::admit(RowEvent e) const {
    using E = RowEvent;
    constexpr Verdict go = Verdict::Go, no = Verdict::Ignore, end = Verdict::EndFirst;
    switch (mode) {
    case RowMode::Idle:
        return e == E::AmountEdited || e == E::AmountTaken ? no : go;
    case RowMode::Entry:
    case RowMode::Balance:
        // The grid is closed while a new posting or a balance is typed.
        switch (e) {
        case E::PostingClicked:
        case E::EmptyRowClicked:
        case E::TickClicked:
        case E::SaldoClicked:
            return no;
        default:
            return go;
        }
    case RowMode::Marked:
    case RowMode::Change:
        switch (e) {
        // Another row, or a tick, ends the marking and its change wholly.
        case E::PostingClicked:
        case E::EmptyRowClicked:
        case E::TickClicked:
            return end;
        case E::SaldoClicked:
            return no;
        // A marking takes a pick as a swap of its transaction or as its
        // subtransaction; a change takes none, nor a switch of the list.
        case E::MainChosen:
        case E::SubChosen:
        case E::OptionPressed:
            return mode == RowMode::Marked ? go : no;
        default:
            return go;
        }
    case RowMode::Move:
        // Clicks on the grid pick the range; nothing else belongs to a move.
        switch (e) {
        case E::PostingClicked:
        case E::EmptyRowClicked:
        case E::TickClicked:
            return go;
        default:
            return no;
        }
    case RowMode::Swap:
        switch (e) {
        case E::PostingClicked:
        case E::EmptyRowClicked:
        case E::TickClicked:
            return end;
        case E::ListOpened:
        case E::MainChosen:
            return go;
        default:
            return no;
        }
    case RowMode::Dialog:
        return no;
    }
    return no;
}

bool EntryRow::whole(bool budget) const {
    const bool verklWhole = !verkl.waiting && !verkl.taken.isEmpty();
    return budget ? verklWhole && !budg.waiting && !budg.taken.isEmpty() : verklWhole;
}

RowButton EntryRow::button(bool budget) const {
    const RowButton move{QStringLiteral("Flytta"), true, RowAction::Move, QStringLiteral("flt")};
    switch (mode) {
    case RowMode::Idle:
        return move;
    case RowMode::Entry:
        // Before any amount is in, the button still moves postings (the
        // entry ends first), but not while an amount is being typed.
        if (!amountSeen)
            return {move.caption, !waiting() && trans.chosen(), move.action, move.editMode};
        return {QStringLiteral("Lägg in"), trans.chosen() && whole(budget), RowAction::Insert,
                QStringLiteral("inl")};
    case RowMode::Balance: {
        const bool taken = !balance.isEmpty();
        return {taken ? QStringLiteral("Beräkna") : QString(),
                taken && !verkl.waiting && trans.chosen(), RowAction::Compute,
                QStringLiteral("inl")};
    }
    case RowMode::Marked:
        return {QStringLiteral("Ta bort"), mark >= 1, RowAction::Remove, QStringLiteral("rem")};
    case RowMode::Change:
        return {QStringLiteral("Ändra"), mark >= 1 && whole(budget), RowAction::Change,
                QStringLiteral("chg")};
    case RowMode::Move:
        if (moveStep == QLatin1String("Markerat"))
            return {QStringLiteral("Nytt datum"), true, RowAction::Move, QStringLiteral("flt")};
        return {QStringLiteral("Flytta"), false, RowAction::None, QString()};
    case RowMode::Swap:
        return {QStringLiteral("Ta bort"), false, RowAction::None, QStringLiteral("rem")};
    case RowMode::Dialog:
        return {QStringLiteral("Flytta"), false, RowAction::None, QStringLiteral("flt")};
    }
    return {};
}

QString EntryRow::avb(bool budget) const {
    switch (mode) {
    case RowMode::Idle:
        return QString();
    case RowMode::Entry:
        return QStringLiteral("cbonomark");
    case RowMode::Balance:
        return QStringLiteral("saldo");
    case RowMode::Marked:
        return budget ? QStringLiteral("mkg2") : QStringLiteral("mkg1");
    case RowMode::Change:
        return QStringLiteral("chg");
    case RowMode::Move:
        return QStringLiteral("Fl");
    case RowMode::Swap:
        return QStringLiteral("trbyt");
    case RowMode::Dialog:
        return dialog;
    }
    return QString();
}

} // namespace fyn
