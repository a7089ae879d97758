#pragma once
// The main window's entry row as one state: the work mode, the transaction a
// posting is stored under, what each amount box took and whether it still
// shows it, and the marked posting. The window's handlers ask it what an
// event may do, and the multi-button's caption, whether it is armed and what
// its click runs are read from it alone. Free of widgets.
#include <QString>

namespace fyn {

enum class RowMode {
    Idle,
    Entry,   // a transaction chosen for a new posting ("cbonomark")
    Balance, // a fund account's new balance ("saldo")
    Marked,  // a posting marked in the grid ("mkg1"/"mkg2")
    Change,  // the marked posting's amount being changed ("chg")
    Move,    // postings being moved ("Fl")
    Swap,    // the marked posting's transaction being swapped ("trbyt")
    Dialog,  // a name dialog or the budgeting holds the window ("trch", "budg", ...)
};

// What a handler is about to do to the row.
enum class RowEvent {
    PostingClicked,  // a posting's row in the grid, before its OK column
    EmptyRowClicked, // a row below the last posting
    TickClicked,     // a posting's OK column
    ListOpened,
    MainChosen,
    SubChosen,
    OptionPressed,
    SaldoClicked,
    AmountEdited,
    AmountTaken,
};

enum class Verdict {
    Go,       // the event belongs to the mode
    Ignore,   // it does nothing in this mode
    EndFirst, // the mode ends wholly, as its cancel ends it; then the event runs
};

struct RowTrans {
    long nr = 0; // record in Transakt; below 1 is none
    QString name;
    QString sign;
    bool chosen() const { return nr >= 1; }
};

// An amount box's share of the row: what its last take stored and showed,
// and whether it has been edited since.
struct RowBox {
    QString taken; // cleaned and signed, as the posting stores it; empty = none
    QString shown; // the box's text as the take left it
    bool waiting = false;
};

enum class RowAction { None, Insert, Compute, Change, Remove, Move };

struct RowButton {
    QString caption;
    bool armed = false;
    RowAction action = RowAction::None;
    QString editMode; // what the older code calls the button's mode
};

struct EntryRow {
    RowMode mode = RowMode::Idle;
    QString dialog;          // which window holds the row, in Dialog mode
    QString moveStep;        // "First", "Last", "Markerat" while moving
    RowTrans trans;          // a new posting's, or the marked posting's
    RowBox budg;             // a budget posting's budget amount
    RowBox verkl;            // its actual amount; a simple posting's amount; a balance
    QString balance;         // a new balance as typed, trimmed
    long mark = 0;           // the marked posting's record, 0 = none
    bool amountSeen = false; // an amount was taken in this entry

    Verdict admit(RowEvent e) const;
    RowButton button(bool budget) const;
    // The mode's name as the cancel rules and the help texts know it.
    QString avb(bool budget) const;
    bool waiting() const { return budg.waiting || verkl.waiting; }
    // Every box the button stores is taken and unedited since.
    bool whole(bool budget) const;
};

} // namespace fyn
