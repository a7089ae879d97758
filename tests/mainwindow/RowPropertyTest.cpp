// Random sequences of what a user does to the main window's entry row, played
// on the real window by keys and mouse, with the account's files read back
// after every event: whatever the row's button stores is what the row showed
// when it was pressed, and nothing else changes a byte.
//
// FYN_ROW_SEQUENCES=N runs N sequences from seed FYN_ROW_FIRST (1), FYN_ROW_SEED=S
// only the sequence of seed S, FYN_ROW_ALL=1 every sequence even after one has
// failed.
#include "core/Amount.h"
#include "core/Paths.h"
#include "core/SafeWrite.h"
#include "mainwindow/WindowDriver.h"
#include "platform/ClickLabel.h"
#include "platform/testing/InstalledWrites.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace fyn;
using platform::Answer;
using platform::testing::MessageCall;

namespace {

// ---- The events --------------------------------------------------------------------------

enum class K {
    // The enumerators' order must match kKindNames, since print indexes that table by the enum's
    // integer value; the static_assert below checks only the count, not the order.
    Digit,       // n: the digit
    KeypadDigit, // n: the digit, on the keypad
    Comma,
    FullStop,
    Minus,
    Letter, // n: which letter
    Space,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    SelectAll,     // Ctrl+A
    Undo,          // Ctrl+Z
    Paste,         // Ctrl+V of text
    MenuPaste,     // n: the amount box; its context menu's "Klistra in" of text
    MenuSelectAll, // n: the amount box; "Markera allt"
    MenuUndo,      // n: the amount box; "Ångra"
    Drop,          // n: the amount box; text dragged from another program
    Tab,
    BackTab,
    ClickBox,      // n: the amount box
    ClickRow,      // n: which of the postings shown
    ClickEmptyRow, // the first row below the postings
    Choose,        // n: which item of the list, opened and clicked
    MainList,      // the option button of the main transactions
    SubList,       // the option button of the subtransactions
    ListBeside,    // the list opened and closed by a click beside it
    ListEsc,       // the list opened and closed by Esc
    ListDown,      // the list focused (as Tab reaches it), Down
    ListUp,        // the same, Up
    Enter,
    Press,  // the row's button clicked
    Cancel, // the cancel button clicked
    Esc,
    DateStep,   // n: which of the six steppers
    DateSearch, // n: which of the three date labels
    Saldo,      // the "Saldo" heading clicked
};

// Printed names let a failing sequence be written out as C++ source in the same form as the kFound
// table at the end of the file.
const char* const kKindNames[] = {
    "Digit",      "KeypadDigit", "Comma",      "FullStop",      "Minus",    "Letter",   "Space",
    "Backspace",  "Delete",      "Left",       "Right",         "Home",     "End",      "SelectAll",
    "Undo",       "Paste",       "MenuPaste",  "MenuSelectAll", "MenuUndo", "Drop",     "Tab",
    "BackTab",    "ClickBox",    "ClickRow",   "ClickEmptyRow", "Choose",   "MainList", "SubList",
    "ListBeside", "ListEsc",     "ListDown",   "ListUp",        "Enter",    "Press",    "Cancel",
    "Esc",        "DateStep",    "DateSearch", "Saldo"};
// Saldo is the last enumerator, so this holds only when the table has exactly one name per kind.
static_assert(std::size(kKindNames) == size_t(K::Saldo) + 1);

// One user action played by apply. For most kinds n picks a target and apply reduces it modulo the
// number of targets, so any n works. For Digit and Letter it is added to Qt::Key_0 or Qt::Key_A,
// so it must stay within 0..9 and 0..25, the spans kWeights gives them.
struct Event {
    K kind;
    int n = 0;
    std::string text = {};    // pasted or dropped, UTF-8
    // run turns each character into a scripted Answer for the fake message boxes, in order.
    // generate always writes three, and shrink cuts them to as many as the boxes actually took.
    std::string answers = {}; // the Yes/No boxes this event shows, in order: 'Y' or 'N'
};

// The starting account: Budget is a "Bg" account with budget and actual amounts, Simple an "Ek"
// account, and Fund the same "Ek" account with one more transaction, "Ändrad kurs", whose sign is
// a space.
enum class Fixture { Simple, Budget, Fund };

const char* fixtureName(Fixture f) {
    return f == Fixture::Simple ? "Simple" : f == Fixture::Budget ? "Budget" : "Fund";
}

// A text as a C++ string literal.
std::string literal(const std::string& utf8) {
    std::ostringstream out;
    out << '"';
    for (const QChar c : QString::fromStdString(utf8)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out << '\\' << char(c.unicode());
        else if (c == QLatin1Char('\n'))
            out << "\\n";
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out << char(c.unicode());
        else
            out << "\\u" << QString::number(c.unicode(), 16).rightJustified(4, '0').toStdString();
    }
    out << '"';
    return out.str();
}

// Writes only as many fields as are needed to rebuild the event. n appears when it is nonzero or a
// later field follows, and text appears when answers follow. So a plain Enter prints {K::Enter}
// and a press answered Yes prints {K::Press, 0, "", "Y"}.
std::string print(const Event& e) {
    std::ostringstream out;
    out << "{K::" << kKindNames[int(e.kind)];
    if (e.n || !e.text.empty() || !e.answers.empty())
        out << ", " << e.n;
    if (!e.text.empty() || !e.answers.empty())
        out << ", " << literal(e.text);
    if (!e.answers.empty())
        out << ", " << literal(e.answers);
    out << '}';
    return out.str();
}

// Produces "{Fixture::Fund, {{K::Saldo}, ...}}". The test prints it without its first brace, after
// the rule name, so the report reads like a table entry.
std::string print(Fixture f, const std::vector<Event>& events) {
    std::ostringstream out;
    out << "{Fixture::" << fixtureName(f) << ", {";
    for (size_t i = 0; i < events.size(); ++i)
        out << (i ? ", " : "") << print(events[i]);
    out << "}}";
    return out.str();
}

// Clipboard texts: bank forms, junk, nothing, too long, near the limit.
const char* const kClips[] = {"1 234,50",
                              "-1.234,50",
                              "1\u00a0234,50",
                              "1.234.567,89",
                              "\u22121\u202f234,50\n",
                              "12a",
                              "",
                              "123456789012",
                              "99 999 999,50",
                              "99999999,49",
                              "500",
                              "-200",
                              ",75",
                              "1.5",
                              "2000",
                              "0",
                              "kr 750",
                              "750"};

// ---- Generating a sequence -----------------------------------------------------------------

struct Weight {
    K kind;
    int weight;
    // The event's n is drawn from 0..span-1. A span of 1 still costs one draw, which keeps later
    // draws tied to the seed.
    int span; // n is drawn from 0..span-1
};

// Keys and boxes most, the roads between the work modes often enough to meet.
const Weight kWeights[] = {
    {K::Digit, 10, 10},       {K::KeypadDigit, 3, 10},  {K::Comma, 2, 1},    {K::FullStop, 1, 1},
    {K::Minus, 1, 1},         {K::Letter, 1, 26},       {K::Space, 1, 1},    {K::Backspace, 2, 1},
    {K::Delete, 1, 1},        {K::Left, 1, 1},          {K::Right, 1, 1},    {K::Home, 1, 1},
    {K::End, 1, 1},           {K::SelectAll, 2, 1},     {K::Undo, 2, 1},     {K::Paste, 3, 1},
    {K::MenuPaste, 2, 2},     {K::MenuSelectAll, 1, 2}, {K::MenuUndo, 1, 2}, {K::Drop, 2, 2},
    {K::Tab, 3, 1},           {K::BackTab, 2, 1},       {K::ClickBox, 4, 2}, {K::ClickRow, 7, 10},
    {K::ClickEmptyRow, 3, 1}, {K::Choose, 6, 8},        {K::MainList, 2, 1}, {K::SubList, 2, 1},
    {K::ListBeside, 2, 1},    {K::ListEsc, 1, 1},       {K::ListDown, 2, 1}, {K::ListUp, 1, 1},
    {K::Enter, 6, 1},         {K::Press, 6, 1},         {K::Cancel, 2, 1},   {K::Esc, 2, 1},
    {K::DateStep, 2, 6},      {K::DateSearch, 1, 3},    {K::Saldo, 3, 1},
};

// What a user often does next, as one step of a task leads to the next: two
// times in three the next event is one of these.
const std::pair<K, std::vector<K>> kNext[] = {
    {K::Saldo, {K::SubList, K::ClickRow, K::Digit, K::Paste, K::ListBeside, K::Choose}},
    {K::SubList, {K::Choose}},
    {K::MainList, {K::Choose}},
    {K::Choose, {K::Cancel, K::Esc, K::Digit, K::ClickRow, K::Enter}},
    {K::Cancel, {K::ClickRow, K::Choose}},
    {K::Esc, {K::ClickRow, K::Choose}},
    {K::ClickRow, {K::ClickBox, K::Digit, K::Paste, K::ClickRow, K::ClickEmptyRow, K::Cancel}},
    {K::ClickEmptyRow, {K::Digit, K::ClickBox, K::Enter}},
    {K::ClickBox, {K::Press, K::Enter, K::Digit}},
    {K::Digit, {K::Digit, K::Enter, K::ClickBox, K::ListBeside, K::ListEsc, K::ClickRow}},
    {K::Enter, {K::Press, K::ListBeside, K::Choose}},
    {K::Paste, {K::ClickRow, K::Enter, K::Press}},
    {K::Drop, {K::ClickRow, K::Enter, K::Press}},
    {K::MenuPaste, {K::ClickRow, K::Enter, K::Press}},
    {K::ListBeside, {K::Press, K::ClickBox, K::Choose}},
    {K::ListEsc, {K::Press, K::ClickBox, K::Choose}},
};

// The sequence of a seed: the same seed, the same sequence, on every platform
// (only the engine's own output is used, never a library's distribution).
std::pair<Fixture, std::vector<Event>> generate(unsigned seed) {
    // Every choice comes from this engine in a fixed order: fixture, optional opening event, then
    // each event's kind, n, text and three answers. Reordering any draw changes the sequence of
    // every seed.
    std::mt19937 rng(seed);
    // Remainder of the engine's raw 32-bit output, giving 0..n-1 for n of at least 1.
    const auto draw = [&](int n) { return int(rng() % unsigned(n)); };
    const Fixture f = Fixture(draw(3));
    // The "Saldo" heading event is generated only for the Fund fixture. Elsewhere it is neither in
    // the weighted total nor taken from kNext.
    const auto allowed = [&](K k) { return k != K::Saldo || f == Fixture::Fund; };
    std::vector<Event> events;
    // Looks the kind up in kWeights for its span, so any kind passed here must have a row there.
    const auto add = [&](K kind) {
        const Weight& w = *std::find_if(std::begin(kWeights), std::end(kWeights),
                                        [&](const Weight& x) { return x.kind == kind; });
        Event e{kind, draw(w.span)};
        // Only the three text-bearing kinds get a clip, drawn from kClips.
        if (kind == K::Paste || kind == K::MenuPaste || kind == K::Drop)
            e.text = kClips[draw(int(std::size(kClips)))];
        // Every event gets three random answers, even one that shows no box. run uses them only as
        // boxes appear.
        for (int i = 0; i < 3; ++i)
            e.answers += draw(2) ? 'Y' : 'N';
        events.push_back(e);
    };
    // About half begin in a marking or a fund account's balance entry.
    if (draw(2))
        add(f == Fixture::Fund && draw(3) ? K::Saldo : K::ClickRow);
    // The sum of the allowed weights, the range of the weighted draw below.
    int total = 0;
    for (const Weight& w : kWeights)
        if (allowed(w.kind))
            total += w.weight;
    // Sequences are 20 to 40 events long, counting the opening event.
    const int length = 20 + draw(21);
    while (int(events.size()) < length) {
        // The kNext row for the last event's kind. There is none while the sequence is still
        // empty.
        const auto next = std::find_if(std::begin(kNext), std::end(kNext), [&](const auto& n) {
            return !events.empty() && n.first == events.back().kind;
        });
        // draw(3) is nonzero two times in three, which gives the follow-up rate the kNext comment
        // promises.
        if (next != std::end(kNext) && draw(3)) {
            const K k = next->second[size_t(draw(int(next->second.size())))];
            // A follow-up that is not allowed here falls through to the weighted draw; the draws
            // already made stay consumed.
            if (allowed(k)) {
                add(k);
                continue;
            }
        }
        // Walks kWeights subtracting weights until the draw falls inside one. For example, at = 12
        // passes Digit (12 - 10 = 2), then 2 < 3 picks KeypadDigit.
        int at = draw(total);
        for (const Weight& w : kWeights) {
            if (!allowed(w.kind))
                continue;
            if (at < w.weight) {
                add(w.kind);
                break;
            }
            at -= w.weight;
        }
    }
    return {f, events};
}

// ---- What the files hold -------------------------------------------------------------------

struct Posting {
    QString date, sub, kryss, status;
    // The transaction number, counted from 1 in the Transakt list. checkInsert maps trans_[i] to i
    // + 1.
    int ref = 0;
    // For a simple account only verkl and verklSaldo are read; the budget fields keep their
    // default Amount.
    Amount budg, verkl, budgSaldo, verklSaldo, diff;

    // All but the balances, which follow from the amounts.
    auto key() const { return std::tuple(date, ref, budg, verkl, sub, kryss, status); }
    // What a move keeps (a budget posting moved past today becomes planned).
    auto moved() const { return std::tuple(ref, budg, verkl, sub); }
};

// Used in violation texts to name the posting by date, reference, amounts, balances and
// subtransaction.
std::string describe(const Posting& p) {
    return QStringLiteral("%1 ref %2 %3/%4 saldo %5/%6 sub '%7'")
        .arg(p.date)
        .arg(p.ref)
        .arg(p.budg.storage(), p.verkl.storage(), p.budgSaldo.storage(), p.verklSaldo.storage(),
             p.sub)
        .toStdString();
}

// An amount the user sees in a box, with its sign; none when it shows no number.
std::optional<Amount> shownAmount(const QString& text) {
    // Uses the program's own reading of typed text, so the test sees the number the way the row
    // would. Text that reads as anything but a number gives no amount.
    const TypedAmount t = readTypedAmount(text);
    if (t.kind != TypedAmount::Kind::Number)
        return std::nullopt;
    // The sign is kept apart from the value, so "-200" becomes -200.
    return t.minus() ? -t.value : t.value;
}

// A shown amount signed by a transaction: an expense negative, an income
// positive, a neutral one as shown.
Amount signedBy(Amount shown, const QString& tecken) {
    // A shown 500 becomes -500 under "-", and a shown -200 becomes 200 under "+". Any other sign,
    // an empty one included, leaves the amount as shown.
    if (tecken == QLatin1String("-"))
        return -shown.abs();
    if (tecken == QLatin1String("+"))
        return shown.abs();
    return shown;
}

// What the user sees, and the files, at one moment.
struct Shown {
    // Only the postings with a date, in file order; free records are left out.
    std::vector<Posting> postings;
    // Empty when everything read. Otherwise it holds the first problem found, and checkFiles
    // reports it first.
    std::string unreadable; // a field that is no amount or reference
    // Both files' bytes joined by '|', so a change in either one shows.
    QByteArray names;       // Transakt and Kategori
    // In the same order as boxes(): budget then actual for a budget account, one box for a simple
    // one.
    QStringList boxes;      // the amount boxes' texts
    QString rowMain;        // the main transaction the row shows: the text box's when the
                            // main list is shown, else the one it showed last
    QString date;           // the date labels
    QString caption;
    // The button can be pressed: enabled and visible. checkChange counts a press only when this
    // held before the event.
    bool armed = false;
    // The focused widget, compared with the row's button to tell whether Enter or Space pressed
    // it.
    QWidget* focus = nullptr;
    // The scroll bar's value plus the row's place on screen for a row painted pale red in column
    // 1. checkChange uses it as a posting number counted from 1. When several rows are pale red,
    // the last one found wins.
    long marked = 0; // the posting of the row shown marked, 0 for none
};

struct Violation {
    // shrink keeps a shorter sequence only when it breaks the same rule, and the test reports each
    // rule and sequence pair once.
    std::string rule; // what broke, for shrinking to the same fault
    std::string text;
};

// What one event did besides the files.
struct Log {
    // Only Yes/No boxes, each with the answer the script gave it, or '?' when the script ran out.
    std::vector<std::pair<QString, char>> asked; // Yes/No boxes by title, with the answer
    std::string thrown;
    // Lets checkChange tell a press that said something, even just an OK box, from one that did
    // nothing.
    size_t boxes = 0; // every box shown, an OK box too
    // True when any box with this exact title was answered Yes in this event.
    bool yes(const QString& title) const {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const auto& a) { return a.first == title && a.second == 'Y'; });
    }
};

struct Outcome {
    bool failed = false;
    // An index into the sequence that was run. shrink cuts the sequence just after it.
    size_t at = 0; // the event after which it failed
    Violation violation;
    // One count per event played, read by shrink to trim each event's answers.
    std::vector<size_t> answered; // Yes/No boxes each event showed
};

// A disk that keeps everything without waiting for it to be synced: what
// reaches the platter is not this test's business, and thousands of commits
// must not wait for it.
class UnsyncedDisk final : public platform::DataWrites {
public:
    // Reports success without syncing anything; the same holds for folders below.
    int sync(int) override { return 0; }
    int syncFolder(int) override { return 0; }
};

// Thrown at the program-error routine's box, so that the event stops there.
struct ProgramErrorShown {
    // Carries the box's title to run, which records it as the event's fault.
    QString title;
};

// The offscreen platform says at every activation of a window that it cannot
// raise it; this test makes hundreds of windows.
QtMessageHandler earlierHandler = nullptr;
// Drops only messages starting with this prefix. Others go to the handler that was installed
// before, when there was one.
void quietActivation(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (earlierHandler)
        earlierHandler(type, context, message);
}

class RowProperty : public test::WindowTest {
protected:
    // The handler goes in after the base setup and comes out after the base teardown, so the whole
    // test runs quiet.
    void SetUp() override {
        WindowTest::SetUp();
        earlierHandler = qInstallMessageHandler(quietActivation);
    }
    void TearDown() override {
        // The hook set in begin throws. It is removed first so the base teardown cannot trigger
        // it.
        fakes.messages->onShow = nullptr;
        WindowTest::TearDown();
        qInstallMessageHandler(earlierHandler);
    }

    // Three postings each, with balances that already satisfy checkFiles. In the budget account
    // the second posting has saldo 1500/1400 and diff 1400 - 1500 = -100, and the third 1000/950
    // and -50.
    static test::FixtureAccount fixture(Fixture f) {
        using test::rec;
        if (f == Fixture::Budget)
            return account(
                "Bg", {rec(test::budget("2026-01-01", "1", "0", "0", "0", "0", "0")),
                       rec(test::budget("2026-03-01", "2", "1500", "1400", "1500", "1400", "-100")),
                       rec(test::budget("2026-06-01", "3", "-500", "-450", "1000", "950", "-50"))});
        test::FixtureAccount a =
            account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                           rec(test::enkel("2026-03-01", "2", "1500", "1500")),
                           rec(test::enkel("2026-06-01", "3", "-500", "1000"))});
        // Appended last, so its reference number is the size of the Transakt list. Its sign " "
        // makes signedBy keep amounts as shown.
        if (f == Fixture::Fund)
            a.trans.push_back({"Ändrad kurs", " "});
        return a;
    }

    // A data folder as a first start finds it, and the shared state fresh.
    void freshFolder() {
        // The window is dropped first, so nothing still holds the account's files while the folder
        // is removed and the shared state replaced.
        form.reset();
        ledger::account().closeAll();
        QDir(dir.filePath("FynData")).removeRecursively();
        Module1 = SharedState{};
        Module1.StartFolder = dir.path();
        Module1.BaseFolder = dir.path() + QLatin1Char('/');
        // A fixed working date, so the same seed meets the same dates on every run.
        Module1.DagensDatum = QStringLiteral("2026-12-09");
        QDir(dir.path()).mkpath(QStringLiteral("FynData"));
        setJournalPath(dir.path() + QStringLiteral("/FynData/.journal"));
        // The scripted boxes and modal actions start empty, so a run cannot inherit answers or
        // calls from the one before.
        fakes.messages->calls.clear();
        fakes.messages->answers.clear();
        fakes.modal->actions.clear();
        fakes.modal->shown.clear();
        seen = 0;
    }

    // Plays the sequence from a fresh folder and stops at the first violation. The returned
    // Outcome says where, and how many boxes each event answered.
    Outcome run(Fixture f, const std::vector<Event>& events);
    // The shortest sequence found that still fails as this one did.
    std::vector<Event> shrink(Fixture f, std::vector<Event> events, const Outcome& failed);

private:
    void begin(Fixture f);
    void apply(const Event& e);
    Shown snapshot();
    std::optional<Violation> check(const Event& e, const Shown& b, const Shown& a,
                                   const Log& log) const;
    std::optional<Violation> checkChange(const Event& e, const Shown& b, const Shown& a,
                                         const Log& log) const;
    std::optional<Violation> checkFiles(const Shown& a) const;
    std::optional<Violation> checkInsert(const Shown& b, const Shown& a, bool pressed) const;

    // Controls as the user finds them.
    template <class W> W* control(const char* name) const {
        // Looks the control up by object name under the window, the way the user finds it by
        // sight. A missing name is reported as a test failure and gives null.
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        if (!w)
            ADD_FAILURE() << "no control " << name;
        return w;
    }
    // For a budget account an odd n reaches the actual box and an even n the budget box; a simple
    // account has one box whatever n is.
    QLineEdit* box(int n) const {
        return bg_ ? control<QLineEdit>(n % 2 ? "VerklBel_Budget" : "BudgBel_Budget")
                   : control<QLineEdit>("Bel_Enkel");
    }
    // Budget first, then actual, the order the checks pair with {budg, verkl}.
    QList<QLineEdit*> boxes() const {
        return bg_ ? QList<QLineEdit*>{box(0), box(1)} : QList<QLineEdit*>{box(0)};
    }
    QComboBox* list() const {
        return control<QComboBox>(bg_ ? "TransCombo_Budget" : "TransCombo_Enkel");
    }
    PostingGrid* rows() const { return control<PostingGrid>(bg_ ? "G2" : "G1"); }
    // The row's button. Its caption ("Lägg in", "Beräkna", "Ändra", "Ta bort", "Nytt datum",
    // "Flytta") decides which kinds of file change the checks accept.
    QPushButton* button() const { return control<QPushButton>("Command2"); }

    // A key to the focused control. "Bekräfta", "Donera" and "Avsluta" lie
    // outside the row: a key that would press them is left.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // The key goes to the focused control, or to the window when nothing has focus.
        QWidget* w = QApplication::focusWidget();
        // Only Space and Return press a focused push button, so only those are held back.
        const bool presses = k == Qt::Key_Space || k == Qt::Key_Return;
        if (presses && w &&
            QStringList{"Command1", "Command4", "Command14"}.contains(w->objectName()))
            return;
        QTest::keyClick(w ? w : form.get(), k, m);
    }
    // Clicks the centre of the row's first cell in the grid's viewport.
    void clickCell(int row) {
        PostingGrid* g = rows();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, 0)).center());
    }
    // Opens the list with a click; false when it did not open.
    bool openList() {
        QComboBox* c = list();
        if (!c->isEnabled())
            return false;
        QTest::mouseClick(c, Qt::LeftButton);
        return c->view()->isVisible();
    }
    // Esc only when the popup is still open, so closing twice does nothing.
    void closeList() {
        QComboBox* c = list();
        if (c->view()->isVisible())
            QTest::keyClick(c->view(), Qt::Key_Escape);
    }

    platform::testing::InstalledWrites<UnsyncedDisk> disk_;
    // Chooses the control names, the record layout and how many amount boxes there are.
    bool bg_ = false;
    // Carried from one snapshot to the next, because while the sub list is shown the text box does
    // not name the main transaction.
    QString rowMain_;
    // Entry i holds the transaction stored as reference i + 1.
    std::vector<std::pair<QString, QString>> trans_; // Transakt: name and sign
};

void RowProperty::begin(Fixture f) {
    freshFolder();
    // Throwing from inside the fake box unwinds out of the event at the moment the program-error
    // box appears; run catches it and records it as the event's fault.
    fakes.messages->onShow = [](const MessageCall& c) {
        if (c.text.contains(QLatin1String("Vill du skapa en felrapport")))
            throw ProgramErrorShown{c.title};
    };
    const test::FixtureAccount a = fixture(f);
    // Decides from the fixture's kind whether the budget or simple controls and records apply.
    bg_ = a.slag == QLatin1String("Bg");
    trans_ = a.trans;
    rowMain_.clear();
    // Empties the clipboard so a paste cannot carry text over from the previous sequence.
    QGuiApplication::clipboard()->clear();
    start(a);
    activateForm();
}

// ---- Playing an event ----------------------------------------------------------------------

void RowProperty::apply(const Event& e) {
    // A box or popup may have taken activation; keys and clicks must reach the main window.
    if (QApplication::activeWindow() != form.get())
        activateForm();
    const QString text = QString::fromStdString(e.text);
    switch (e.kind) {
    case K::Digit:
        return key(Qt::Key(Qt::Key_0 + e.n));
    case K::KeypadDigit:
        return key(Qt::Key(Qt::Key_0 + e.n), Qt::KeypadModifier);
    case K::Comma:
        return key(Qt::Key_Comma);
    case K::FullStop:
        return key(Qt::Key_Period);
    case K::Minus:
        return key(Qt::Key_Minus);
    case K::Letter:
        return key(Qt::Key(Qt::Key_A + e.n));
    case K::Space:
        return key(Qt::Key_Space);
    case K::Backspace:
        return key(Qt::Key_Backspace);
    case K::Delete:
        return key(Qt::Key_Delete);
    case K::Left:
        return key(Qt::Key_Left);
    case K::Right:
        return key(Qt::Key_Right);
    case K::Home:
        return key(Qt::Key_Home);
    case K::End:
        return key(Qt::Key_End);
    case K::SelectAll:
        return key(Qt::Key_A, Qt::ControlModifier);
    case K::Undo:
        return key(Qt::Key_Z, Qt::ControlModifier);
    case K::Paste:
        // The clipboard gets the event's text just before Ctrl+V.
        QGuiApplication::clipboard()->setText(text);
        return key(Qt::Key_V, Qt::ControlModifier);
    case K::MenuPaste:
    case K::MenuSelectAll:
    case K::MenuUndo: {
        QLineEdit* b = box(e.n);
        // A box the user cannot reach opens no menu.
        if (!b->isVisible() || !b->isEnabled())
            return;
        if (e.kind == K::MenuPaste)
            QGuiApplication::clipboard()->setText(text);
        // The Swedish entries of the box's context menu: paste, select all, undo.
        const char* item = e.kind == K::MenuPaste       ? "Klistra in"
                           : e.kind == K::MenuSelectAll ? "Markera allt"
                                                        : "Ångra";
        test::chooseFromContextMenu(b, QString::fromUtf8(item));
        return;
    }
    case K::Drop:
        // Like the menu events, a drop reaches only a box that is visible and enabled.
        if (box(e.n)->isVisible() && box(e.n)->isEnabled())
            test::dropText(box(e.n), text);
        return;
    case K::Tab:
        return key(Qt::Key_Tab);
    case K::BackTab:
        return key(Qt::Key_Tab, Qt::ShiftModifier);
    case K::ClickBox:
        // Clicked whether or not the box is enabled; a disabled box just ignores it.
        QTest::mouseClick(box(e.n), Qt::LeftButton);
        return;
    case K::ClickRow: {
        // Only the ten visible grid rows count, and a row shows a posting when its first cell has
        // text. n picks among them by remainder: with three shown and n = 5, 5 % 3 = 2 picks the
        // third.
        std::vector<int> shown;
        for (int r = 0; r < 10; ++r)
            if (!rows()->cellText(r, 0).isEmpty())
                shown.push_back(r);
        if (!shown.empty())
            clickCell(shown[size_t(e.n) % shown.size()]);
        return;
    }
    case K::ClickEmptyRow:
        // The first visible row with an empty first cell. Nothing happens when all ten show
        // postings.
        for (int r = 0; r < 10; ++r) {
            if (rows()->cellText(r, 0).isEmpty()) {
                clickCell(r);
                return;
            }
        }
        return;
    case K::Choose: {
        QComboBox* c = list();
        // A list that did not open is not chosen from.
        if (!openList())
            return;
        // The item is n modulo the list's length; an empty list is just opened and closed.
        if (c->count() > 0)
            test::clickListItem(c, e.n % c->count());
        closeList();
        return;
    }
    case K::MainList:
        QTest::mouseClick(control<QRadioButton>(bg_ ? "H_TransOptionBudg" : "H_TransOptionEnk"),
                          Qt::LeftButton);
        return;
    case K::SubList:
        QTest::mouseClick(control<QRadioButton>(bg_ ? "S_TransOptionBudg" : "S_TransOptionEnk"),
                          Qt::LeftButton);
        return;
    case K::ListBeside: {
        if (!openList())
            return;
        // A click elsewhere in the window, at Label30's centre mapped to window coordinates, the
        // way a user dismisses an open list.
        QLabel* beside = control<QLabel>("Label30");
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          beside->mapTo(form.get(), beside->rect().center()));
        // Closes the list by Esc in case the click beside it left it open.
        closeList();
        return;
    }
    case K::ListEsc:
        if (openList())
            QTest::keyClick(list()->view(), Qt::Key_Escape);
        return;
    case K::ListDown:
    case K::ListUp: {
        QComboBox* c = list();
        // The list is not reached when it is disabled or hidden.
        if (!c->isEnabled() || !c->isVisible())
            return;
        // Focus as Tab would give it, then an arrow key changes the current item without a click.
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, e.kind == K::ListDown ? Qt::Key_Down : Qt::Key_Up);
        closeList();
        return;
    }
    case K::Enter:
        return key(Qt::Key_Return);
    case K::Press:
        // Clicked even when disabled; checkChange counts it as a press only when the snapshot
        // before the event had the button armed.
        QTest::mouseClick(button(), Qt::LeftButton);
        return;
    case K::Cancel:
        QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
        return;
    case K::Esc:
        return key(Qt::Key_Escape);
    case K::DateStep: {
        const char* steppers[] = {"YearMinus", "YearPlus", "MonthMinus",
                                  "MonthPlus", "DayMinus", "DayPlus"};
        // n modulo 6 picks a stepper from year, month and day, minus and plus.
        QTest::mouseClick(control<platform::ClickLabel>(steppers[e.n % 6]), Qt::LeftButton);
        return;
    }
    case K::DateSearch: {
        const char* labels[] = {"YearShow", "MonthShow", "DayShow"};
        QTest::mouseClick(control<platform::ClickLabel>(labels[e.n % 3]), Qt::LeftButton);
        return;
    }
    case K::Saldo: {
        auto* heading = control<platform::ClickLabel>("Label12");
        // The heading is clicked only while it is shown.
        if (heading->isVisible())
            QTest::mouseClick(heading, Qt::LeftButton);
        return;
    }
    }
}

// ---- Reading what is shown and stored ------------------------------------------------------

Shown RowProperty::snapshot() {
    Shown s;
    const QByteArray data = this->data();
    // Each record has a fixed length, which depends on the account kind.
    const int length = bg_ ? BudgetKontoPost::Length : EnkelKontoPost::Length;
    // A trailing partial record is flagged, and the loop below reads only whole records.
    if (data.size() % length)
        s.unreadable = "KontoData is no whole number of records";
    for (qsizetype at = 0; at + length <= data.size(); at += length) {
        Posting p;
        const QByteArray bytes = data.mid(at, length);
        QString ref;
        bool ok = true;
        // Every field is parsed even after an earlier one failed, because tryParse comes before
        // the && on ok. ok ends true only if all of the record's fields read.
        const auto amount = [&](const QString& field) {
            Amount a;
            ok = Amount::tryParse(field, a) && ok;
            return a;
        };
        if (bg_) {
            const auto r = decodeRecord<BudgetKontoPost>(bytes);
            p.date = r.Datum, ref = r.TransRef, p.sub = r.SubRef.trimmed();
            p.kryss = r.Kryss, p.status = r.BStatus;
            p.budg = amount(r.BudgBelopp), p.verkl = amount(r.VerklBelopp);
            p.budgSaldo = amount(r.BudgSaldo), p.verklSaldo = amount(r.VerklSaldo);
            p.diff = amount(r.SaldoDiff);
        } else {
            const auto r = decodeRecord<EnkelKontoPost>(bytes);
            p.date = r.Datum, ref = r.TransRef, p.sub = r.SubRef.trimmed();
            p.kryss = r.Kryss;
            p.verkl = amount(r.Belopp), p.verklSaldo = amount(r.Saldo);
        }
        // A blank date marks an unused record, which is not a posting.
        if (p.date.trimmed().isEmpty())
            continue; // a free record
        bool refOk = false;
        p.ref = ref.trimmed().toInt(&refOk);
        // Only the first record that fails to read is described.
        if ((!ok || !refOk) && s.unreadable.empty())
            s.unreadable = "record " + std::to_string(at / length + 1) + " does not read: '" +
                           QString::fromLatin1(bytes).toStdString() + "'";
        s.postings.push_back(p);
    }
    s.names = test::readFile(accountFile(name, "Transakt")) + '|' +
              test::readFile(accountFile(name, "Kategori"));
    for (QLineEdit* b : boxes())
        s.boxes << b->text();
    // The main transaction shown: the text box names it; while the sub list
    // is shown there, the one chosen last stays.
    const QString shown = control<QLineEdit>(bg_ ? "TransText_Budget" : "TransText_Enkel")->text();
    const bool subList =
        control<QRadioButton>(bg_ ? "S_TransOptionBudg" : "S_TransOptionEnk")->isChecked();
    // A known transaction name in the text box becomes the row's main transaction. With the main
    // list shown and no known name, the row shows none. With the sub list shown, the last main
    // transaction stays.
    if (std::any_of(trans_.begin(), trans_.end(), [&](const auto& t) { return t.first == shown; }))
        rowMain_ = shown;
    else if (!subList)
        rowMain_.clear();
    s.rowMain = rowMain_;
    // Joined the same way as a posting's date, so checkInsert and the move check can compare them
    // directly.
    s.date = control<QLabel>("YearShow")->text() + '-' + control<QLabel>("MonthShow")->text() +
             '-' + control<QLabel>("DayShow")->text();
    s.caption = button()->text();
    s.armed = button()->isEnabled() && button()->isVisible();
    s.focus = QApplication::focusWidget();
    // The posting number of the grid's top row is taken from the scroll bar's value.
    const long first = control<QScrollBar>(bg_ ? "VScroll2" : "VScroll1")->value();
    for (int r = 0; r < 10; ++r)
        if (!rows()->cellText(r, 0).isEmpty() && rows()->back(r, 1) == kPaleRed)
            s.marked = first + r;
    return s;
}

// ---- The property --------------------------------------------------------------------------

std::optional<Violation> RowProperty::checkFiles(const Shown& a) const {
    // An unreadable file is reported before any balance is checked.
    if (!a.unreadable.empty())
        return Violation{"unreadable", a.unreadable};
    Amount budg, verkl;
    // Running totals, in file order, of budget and actual amounts.
    for (size_t i = 0; i < a.postings.size(); ++i) {
        const Posting& p = a.postings[i];
        // References count from 1, so a zero or negative one names no transaction.
        if (p.ref < 1)
            return Violation{"transref", "posting " + std::to_string(i + 1) +
                                             " is stored under transaction " +
                                             std::to_string(p.ref) + ": " + describe(p)};
        budg += p.budg;
        verkl += p.verkl;
        // Each stored balance must equal the running sum up to that posting. A budget posting's
        // diff must also be actual minus budget: 1400 - 1500 = -100 for the fixture's second
        // posting.
        if (p.verklSaldo != verkl || (bg_ && (p.budgSaldo != budg || p.diff != verkl - budg)))
            return Violation{"balances", "the balances break at posting " + std::to_string(i + 1) +
                                             ": " + describe(p)};
    }
    return std::nullopt;
}

// Where one posting was put among the others, which are unchanged; -1 if not so.
int insertedAt(const std::vector<Posting>& before, const std::vector<Posting>& after) {
    // Tries each position k of after as the new posting and checks that the rest, skipping k,
    // match before by key in order. The sizes must differ by exactly one. For before A B and after
    // A X B, k = 0 fails on A against X and k = 1 matches, giving 1. With alike postings the
    // earliest fitting k is returned.
    for (size_t k = 0; k < after.size(); ++k) {
        bool same = true;
        for (size_t i = 0, j = 0; same && i < before.size(); ++i, ++j) {
            if (j == k)
                ++j;
            same = before[i].key() == after[j].key();
        }
        if (same)
            return int(k);
    }
    return -1;
}

std::optional<Violation> RowProperty::checkInsert(const Shown& b, const Shown& a,
                                                  bool pressed) const {
    // Any change beyond the one inserted posting is its own violation.
    const int k = insertedAt(b.postings, a.postings);
    if (k < 0)
        return Violation{"insert-shape", "a posting was added and others changed"};
    const Posting& p = a.postings[size_t(k)];
    const std::string what = " (" + describe(p) + ")";
    // Only a press of the button reading "Lägg in" or "Beräkna" may add a posting.
    if (!pressed || (b.caption != "Lägg in" && b.caption != "Beräkna"))
        return Violation{"insert-unpressed", "a posting was added, the button reading '" +
                                                 b.caption.toStdString() + "'" +
                                                 (pressed ? "" : ", not pressed") + what};
    // The main transaction the row showed, turned into a reference: name at index i is i + 1. A
    // row showing none leaves 0.
    long ref = 0;
    for (size_t i = 0; i < trans_.size(); ++i)
        if (!b.rowMain.isEmpty() && trans_[i].first == b.rowMain)
            ref = long(i) + 1;
    if (ref == 0)
        return Violation{"insert-no-transaction",
                         "a posting was added while the row showed no transaction" + what};
    if (p.ref != ref)
        return Violation{"insert-transaction", "a posting was added under transaction " +
                                                   std::to_string(p.ref) + ", the row showing '" +
                                                   b.rowMain.toStdString() + "'" + what};
    // The new posting must fall on the day the date labels showed before the press.
    if (p.date != b.date)
        return Violation{"insert-date", "a posting was added on another day than the labels' " +
                                            b.date.toStdString() + what};
    const QString tecken = trans_[size_t(ref - 1)].second;
    // A balance entry: the first box holds the wanted balance, so the stored actual balance must
    // equal it. The amount stored is whatever makes that balance, and it must not go against the
    // transaction's sign.
    if (b.caption == "Beräkna") {
        const std::optional<Amount> balance = shownAmount(b.boxes[0]);
        if (!balance || p.verklSaldo != *balance)
            return Violation{"balance-amount",
                             "the balance became " + p.verklSaldo.storage().toStdString() +
                                 ", the box showing '" + b.boxes[0].toStdString() + "'" + what};
        if ((tecken == "-" && p.verkl > Amount()) || (tecken == "+" && p.verkl < Amount()))
            return Violation{"balance-sign", "a balance was stored against the sign '" +
                                                 tecken.toStdString() + "'" + what};
        return std::nullopt;
    }
    // A plain entry: each box, signed by its transaction, must equal what was stored. For example,
    // "500" under a "-" transaction must be stored as -500.
    const Amount stored[] = {p.budg, p.verkl};
    for (qsizetype i = 0; i < b.boxes.size(); ++i) {
        const std::optional<Amount> shown = shownAmount(b.boxes[i]);
        const Amount got = bg_ ? stored[i] : p.verkl;
        if (!shown || got != signedBy(*shown, tecken))
            return Violation{"insert-amount",
                             "an amount was stored as " + got.storage().toStdString() +
                                 ", the box showing '" + b.boxes[i].toStdString() + "'" + what};
    }
    return std::nullopt;
}

std::optional<Violation> RowProperty::check(const Event& e, const Shown& b, const Shown& a,
                                            const Log& log) const {
    // A throw during the event is always a fault. It is added to another violation's text, or
    // becomes the "thrown" rule by itself.
    std::optional<Violation> v = checkChange(e, b, a, log);
    if (v && !log.thrown.empty())
        v->text += "; and " + log.thrown;
    else if (!log.thrown.empty())
        v = Violation{"thrown", log.thrown};
    return v;
}

std::optional<Violation> RowProperty::checkChange(const Event& e, const Shown& b, const Shown& a,
                                                  const Log& log) const {
    // Broken files fail before the change is compared.
    if (auto v = checkFiles(a))
        return v;
    if (a.names != b.names)
        return Violation{"names", "the transaction or subtransaction names changed"};
    const std::vector<Posting>& before = b.postings;
    const std::vector<Posting>& after = a.postings;
    // Postings compare by key, so a change that only leaves balances as they follow from the
    // amounts counts as no change.
    const bool same =
        before.size() == after.size() &&
        std::equal(before.begin(), before.end(), after.begin(),
                   [](const Posting& x, const Posting& y) { return x.key() == y.key(); });
    // The press of the row's button, by the mouse or by a key on it.
    const bool pressed =
        b.armed &&
        (e.kind == K::Press || ((e.kind == K::Enter || e.kind == K::Space) && b.focus == button()));
    if (same) {
        // A button that stores does so, or says why not.
        if (pressed && (b.caption == "Lägg in" || b.caption == "Beräkna") && log.boxes == 0)
            return Violation{"press-did-nothing", "the button reading '" + b.caption.toStdString() +
                                                      "' stored nothing and said nothing"};
        return std::nullopt;
    }
    const std::string caption = "'" + b.caption.toStdString() + "'";
    // The sign of a posting's transaction. An unknown reference gives an empty sign, which
    // signedBy treats as neutral.
    const auto tecken = [&](const Posting& p) {
        return p.ref >= 1 && size_t(p.ref) <= trans_.size() ? trans_[size_t(p.ref - 1)].second
                                                            : QString();
    };
    if (after.size() == before.size() + 1)
        return checkInsert(b, a, pressed);

    // One posting fewer: insertedAt with its arguments swapped finds where the removed one was.
    if (after.size() + 1 == before.size()) {
        const int k = insertedAt(after, before);
        if (k < 0)
            return Violation{"removal-shape", "a posting was removed and others changed"};
        const Posting& p = before[size_t(k)];
        const std::string what = " (" + describe(p) + ")";
        // A removal needs a press of "Ta bort" and a Yes to the "Borttagning av post" box.
        if (!pressed || b.caption != "Ta bort" || !log.yes("Borttagning av post"))
            return Violation{"removal-unasked",
                             "a posting was removed, the button reading " + caption + what};
        // (Two postings alike are one to the file: either may be found removed.)
        if (b.marked < 1 || size_t(b.marked) > before.size() ||
            before[size_t(b.marked - 1)].key() != p.key())
            return Violation{"removal-unmarked",
                             "the posting removed was not the marked one" + what};
        // The boxes must still show the removed posting's stored amounts, sign included, without
        // signing by the transaction.
        const Amount stored[] = {p.budg, p.verkl};
        for (qsizetype i = 0; i < b.boxes.size(); ++i) {
            const std::optional<Amount> shown = shownAmount(b.boxes[i]);
            if (!shown || *shown != (bg_ ? stored[i] : p.verkl))
                return Violation{"removal-unshown", "a posting was removed while the box showed '" +
                                                        b.boxes[i].toStdString() + "'" + what};
        }
        return std::nullopt;
    }

    if (after.size() == before.size()) {
        std::vector<size_t> changed;
        for (size_t i = 0; i < after.size(); ++i)
            if (before[i].key() != after[i].key())
                changed.push_back(i);
        // Not the same yet of equal size, so at least one posting differs and changed is not
        // empty.
        const Posting& was = before[changed[0]];
        const Posting& now = after[changed[0]];
        const std::string what = " (" + describe(was) + " became " + describe(now) + ")";
        // (A budget posting's status follows its date and amounts.)
        const bool oneChanged = changed.size() == 1 && was.date == now.date && was.ref == now.ref &&
                                was.kryss == now.kryss;
        // Only amounts changed: needs "Ändra", a Yes to its box, and the change on the marked
        // posting.
        if (oneChanged && was.sub == now.sub) {
            if (!pressed || b.caption != "Ändra" || !log.yes("Ändring av tidigare belopp"))
                return Violation{"change-unasked",
                                 "an amount changed, the button reading " + caption + what};
            if (b.marked != long(changed[0]) + 1)
                return Violation{"change-unmarked",
                                 "the posting changed was not the marked one" + what};
            // The changed amounts must be what the boxes showed, signed by the posting's
            // transaction.
            const Amount stored[] = {now.budg, now.verkl};
            for (qsizetype i = 0; i < b.boxes.size(); ++i) {
                const std::optional<Amount> shown = shownAmount(b.boxes[i]);
                const Amount got = bg_ ? stored[i] : now.verkl;
                if (!shown || got != signedBy(*shown, tecken(was)))
                    return Violation{"change-amount", "an amount was changed to " +
                                                          got.storage().toStdString() +
                                                          ", the box showing '" +
                                                          b.boxes[i].toStdString() + "'" + what};
            }
            return std::nullopt;
        }
        // Only the subtransaction changed: one of its two boxes must have been answered Yes, and
        // the posting must be the marked one.
        if (oneChanged && was.budg == now.budg && was.verkl == now.verkl) {
            if (!log.yes("Ny subtransaktion i post") && !log.yes("Ändrad subtransaktion i post"))
                return Violation{"subref-unasked", "a subtransaction was set unasked" + what};
            if (b.marked != long(changed[0]) + 1)
                return Violation{"subref-unmarked",
                                 "the subtransaction was set in a posting not marked" + what};
            return std::nullopt;
        }
        // A move: the same postings, those that changed day on the labels' day.
        std::multiset<decltype(Posting().moved())> was_, now_;
        std::multiset<decltype(Posting().key())> keys;
        for (const Posting& p : before) {
            was_.insert(p.moved());
            keys.insert(p.key());
        }
        for (const Posting& p : after)
            now_.insert(p.moved());
        if (was_ == now_) {
            // "Nytt datum" may move postings; "Flytta" may only when the account holds one
            // posting.
            const bool moveButton =
                b.caption == "Nytt datum" || (b.caption == "Flytta" && before.size() == 1);
            if (!pressed || !moveButton)
                return Violation{"move-unpressed",
                                 "postings changed day, the button reading " + caption};
            // Each posting whose key is unchanged uses up one old key. Any other posting must now
            // be on the labels' day.
            for (const Posting& p : after) {
                const auto it = keys.find(p.key());
                if (it != keys.end()) {
                    keys.erase(it);
                } else if (p.date != b.date) {
                    return Violation{"move-date", "a posting moved to another day than the "
                                                  "labels' " +
                                                      b.date.toStdString() + " (" + describe(p) +
                                                      ")"};
                }
            }
            return std::nullopt;
        }
        return Violation{"other-change", "postings changed" + what};
    }
    return Violation{"other-change", "postings went from " + std::to_string(before.size()) +
                                         " to " + std::to_string(after.size())};
}

Outcome RowProperty::run(Fixture f, const std::vector<Event>& events) {
    begin(f);
    Outcome out;
    Shown before = snapshot();
    // The fixture itself must pass the file check before any event is played.
    if (auto v = checkFiles(before)) {
        out.failed = true;
        out.violation = *v;
        return out;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        // The script is refilled for each event from that event's own answers.
        fakes.messages->answers.clear();
        for (const char c : e.answers)
            fakes.messages->answers.push_back(c == 'Y' ? Answer::Yes : Answer::No);
        // Calls from here on belong to this event.
        const size_t calls = fakes.messages->calls.size();
        Log log;
        try {
            apply(e);
        } catch (const ProgramErrorShown& shown) {
            log.thrown = "the program-error routine ran: \"" + shown.title.toStdString() + "\"";
        } catch (const platform::testing::UnscriptedCall& u) {
            log.thrown = "unscripted: " + u.what.toStdString();
        } catch (const platform::testing::ProgramEnded&) {
            log.thrown = "the program ended itself";
        } catch (const std::exception& x) {
            log.thrown = std::string("exception: ") + x.what();
        } catch (...) {
            log.thrown = "an exception of no known kind";
        }
        // A list a key opened is closed as the user closes it.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        }
        size_t answer = 0;
        log.boxes = fakes.messages->calls.size() - calls;
        for (size_t c = calls; c < fakes.messages->calls.size(); ++c) {
            const MessageCall& call = fakes.messages->calls[c];
            // OK boxes and the program-error box take no scripted answer, so they are not counted
            // as asked.
            if (call.buttons == platform::Buttons::Ok ||
                call.text.contains(QLatin1String("Vill du skapa en felrapport")))
                continue;
            // The answer consumed by the n-th Yes/No box, or '?' when the script had none left.
            log.asked.push_back({call.title, answer < e.answers.size() ? e.answers[answer] : '?'});
            ++answer;
        }
        out.answered.push_back(answer);
        // Removing the only posting ends the whole account, when the user says
        // so: nothing is left for the rest of the sequence.
        if (before.postings.size() == 1 && log.yes("Ta bort konto ? ?")) {
            const bool pressed =
                before.armed && before.caption == "Ta bort" &&
                (e.kind == K::Press ||
                 ((e.kind == K::Enter || e.kind == K::Space) && before.focus == button()));
            // What the program asks after its last account has gone lies
            // outside the row; its own error routine does not.
            if (log.thrown.rfind("the program-error routine", 0) == 0) {
                out.failed = true;
                out.at = i;
                out.violation = {"thrown", log.thrown};
            } else if (!pressed || QFileInfo::exists(accountFolder(name))) {
                out.failed = true;
                out.at = i;
                out.violation = {"account-end", pressed ? "the account was left after its end"
                                                        : "the account was ended unpressed"};
            }
            // Without either fault the sequence ends here as passed.
            return out;
        }
        const Shown after = snapshot();
        if (auto v = check(e, before, after, log)) {
            out.failed = true;
            out.at = i;
            out.violation = *v;
            return out;
        }
        // The state after this event is what the next event is checked against.
        before = after;
    }
    return out;
}

// ---- Shrinking and reporting ---------------------------------------------------------------

std::vector<Event> RowProperty::shrink(Fixture f, std::vector<Event> events,
                                       const Outcome& failed) {
    // Runs of events dropped while the same fault remains, halves first, down
    // to one event at a time, each try from a fresh start.
    events.resize(failed.at + 1);
    // Spans halve down to 1. Once at 1 the pass repeats until a whole pass drops nothing. For 11
    // events the spans run 5, 2, 1, and then 1 again as long as drops happen.
    for (size_t span = events.size() / 2; span >= 1;) {
        bool dropped = false;
        // After a drop k stays, since later events have slid into place.
        for (size_t k = 0; k + span <= events.size();) {
            std::vector<Event> fewer = events;
            fewer.erase(fewer.begin() + std::ptrdiff_t(k),
                        fewer.begin() + std::ptrdiff_t(k + span));
            // Every try replays from a fresh folder, so a dropped event cannot leave state behind.
            const Outcome t = run(f, fewer);
            if (t.failed && t.violation.rule == failed.violation.rule) {
                // The shorter run may fail earlier; everything after its failing event is cut.
                fewer.resize(t.at + 1);
                events = fewer;
                dropped = true;
            } else {
                ++k;
            }
        }
        if (span > 1)
            span /= 2;
        else if (!dropped)
            span = 0;
    }
    // Only the answers the boxes took.
    const Outcome o = run(f, events);
    for (size_t k = 0; k < events.size(); ++k)
        events[k].answers.resize(
            std::min(events[k].answers.size(), k < o.answered.size() ? o.answered[k] : 0));
    return events;
}

// Unset or non-numeric variables give the fallback.
int envInt(const char* name, int fallback) {
    bool ok = false;
    const int n = qgetenv(name).toInt(&ok);
    return ok ? n : fallback;
}

TEST_F(RowProperty, WhatTheButtonStoresIsWhatTheRowShowed) {
    const int count = envInt("FYN_ROW_SEQUENCES", 1000);
    const int only = envInt("FYN_ROW_SEED", -1);
    const int first = envInt("FYN_ROW_FIRST", 1);
    const bool all = envInt("FYN_ROW_ALL", 0) != 0;
    const auto started = std::chrono::steady_clock::now();
    int ran = 0, failures = 0;
    std::set<std::string> reported;
    // With FYN_ROW_SEED set, one sequence; otherwise seeds first up to first + count - 1.
    for (int i = 0; i < (only >= 0 ? 1 : count); ++i) {
        const unsigned seed = only >= 0 ? unsigned(only) : unsigned(first + i);
        const auto [f, generated] = generate(seed);
        ++ran;
        const Outcome o = run(f, generated);
        if (!o.failed)
            continue;
        ++failures;
        const std::vector<Event> events = shrink(f, generated, o);
        const Outcome s = run(f, events);
        // The shrunk sequence must fail again from a fresh start; if it does not, the test stops
        // with this message.
        ASSERT_TRUE(s.failed) << "seed " << seed << " fails only now and then";
        const std::string shrunk = print(f, events);
        // Different seeds that shrink to the same rule and sequence are reported once.
        if (!reported.insert(s.violation.rule + shrunk).second)
            continue;
        // The last line reads {"rule", Fixture::X, {...}}, because the printed sequence's own
        // first brace is dropped after the rule name.
        ADD_FAILURE() << "seed " << seed << ", fixture " << fixtureName(f) << ": "
                      << s.violation.text << " [" << s.violation.rule << "]\n"
                      << "after event " << s.at + 1 << " of the shrunk sequence:\n    {\""
                      << s.violation.rule << "\", " << shrunk.substr(1) << ",\n";
        // Without FYN_ROW_ALL the first reported failure ends the loop.
        if (!all)
            break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Printed even when failures were reported, with counts of all sequences run and all failing
    // ones.
    std::cout << "[ RowProperty ] " << ran << " sequences, " << failures << " failing, in "
              << seconds << " s\n";
}

// Sequences the random ones found, shrunk, and the last written after them:
// each where one work mode of the row started over another.
struct Found {
    // Printed as the trace of the entry, so a failure names its case.
    const char* what;
    Fixture fixture;
    std::vector<Event> events;
};

// Each entry is replayed by TheSequencesFoundKeepIt from a fresh folder and must end with no
// violation. Answers in each Event script the boxes its event shows.
const Found kFound[] = {
    {"an empty row clicked under a marking, its amount taken: stored under no transaction",
     Fixture::Simple,
     {{K::ClickRow, 2}, {K::ClickEmptyRow}, {K::ClickBox, 1}, {K::Enter}, {K::Press}}},
    {"the same in a budget account",
     Fixture::Budget,
     {{K::ClickRow, 5}, {K::ClickEmptyRow}, {K::ClickBox}, {K::Enter}, {K::Press}}},
    {"a posting clicked during a balance entry, a click into the box: 'Beräkna' removes it",
     Fixture::Fund,
     {{K::Saldo}, {K::ClickRow, 5}, {K::ClickBox, 1}, {K::Press, 0, "", "Y"}}},
    {"a posting clicked during a balance entry, Enter in the box: 'Beräkna' changes it",
     Fixture::Fund,
     {{K::Saldo}, {K::ClickRow, 5}, {K::MenuSelectAll, 1}, {K::Enter}, {K::Enter}}},
    {"the list opened and closed during a balance entry: stored under no transaction shown",
     Fixture::Fund,
     {{K::Saldo}, {K::Digit, 7}, {K::Enter}, {K::ListBeside}, {K::Press}}},
    {"a balance entry replaced by a subtransaction, then cancelled: 'Beräkna' stores nothing",
     Fixture::Fund,
     {{K::Saldo},
      {K::SubList},
      {K::Choose, 7},
      {K::Cancel},
      {K::Choose, 1},
      {K::Digit, 2},
      {K::ClickBox, 1},
      {K::Enter}}},
    {"a balance entry replaced by a marking, then cancelled: 'Beräkna' stores nothing",
     Fixture::Fund,
     {{K::Saldo},
      {K::ClickRow, 1},
      {K::Cancel},
      {K::Choose, 6},
      {K::Digit, 7},
      {K::ClickBox},
      {K::Press}}},
    {"another posting marked during an unfinished change: removed while the box shows an edit",
     Fixture::Fund,
     {{K::ClickRow, 5},
      {K::ClickBox, 1},
      {K::Digit, 1},
      {K::ClickRow, 9},
      {K::ClickBox, 1},
      {K::Digit, 8},
      {K::Press, 0, "", "Y"}}},
    {"the same with the new amount taken by Enter",
     Fixture::Simple,
     {{K::ClickRow, 1},
      {K::ClickBox},
      {K::SelectAll},
      {K::Digit, 7},
      {K::ClickRow, 2},
      {K::ClickBox},
      {K::SelectAll},
      {K::Digit, 8},
      {K::Enter},
      {K::Press, 0, "", "Y"}}},
    {"a marked posting's amount dropped after the subtransaction list was reached by keys, "
     "the posting clicked again: the program-error routine",
     Fixture::Simple,
     {{K::ClickRow, 9}, {K::SubList}, {K::ListDown}, {K::Drop, 0, "500", "N"}, {K::ClickRow, 9}}},
    {"three postings removed in turn: the names changed",
     Fixture::Budget,
     {{K::ClickRow, 3},
      {K::Press, 0, "", "Y"},
      {K::ClickRow, 3},
      {K::Press, 0, "", "Y"},
      {K::ClickRow, 6},
      {K::Press, 0, "", "YYY"}}},
    {"a lone posting moved from a begun entry: moved to today, not to the day shown",
     Fixture::Simple,
     {{K::ClickRow, 3},
      {K::Press, 0, "", "Y"},
      {K::ClickRow, 4},
      {K::Press, 0, "", "Y"},
      {K::DateStep},
      {K::ListDown},
      {K::Press}}},
    {"two postings of the same day and amount: the one removed not the one marked",
     Fixture::Fund,
     {{K::Choose, 1},
      {K::Enter},
      {K::Press},
      {K::Choose},
      {K::Enter},
      {K::Choose, 1},
      {K::Press},
      {K::ClickRow, 4},
      {K::Press, 0, "", "Y"}}},
    {"a lone posting moved after a date search: moved to the working date, not the day shown",
     Fixture::Fund,
     {{K::ClickRow, 9},
      {K::Press, 0, "", "Y"},
      {K::ClickRow, 2},
      {K::Press, 0, "", "Y"},
      {K::DateStep, 3},
      {K::DateSearch},
      {K::Press}}},
    {"a balance entered before the first posting: stored against the transaction's sign",
     Fixture::Fund,
     {{K::Saldo}, {K::Digit, 9}, {K::DateStep}, {K::Choose, 2}, {K::Enter}, {K::Press}}},
};

// Replays every entry; each one that fails is reported with its event number, text and rule, and
// the rest still run.
TEST_F(RowProperty, TheSequencesFoundKeepIt) {
    for (const Found& c : kFound) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.fixture, c.events);
        EXPECT_FALSE(o.failed) << "after event " << o.at + 1 << ": " << o.violation.text << " ["
                               << o.violation.rule << "]";
    }
}

} // namespace
