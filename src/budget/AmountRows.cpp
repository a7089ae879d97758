/*
 * Reads the text of a month's amount box into whole kronor or a reason for refusal, formats an
 * accepted amount into the box pattern, and scans the twelve rows into the month list.
 * readBoxAmount is the only reader, and both formatOnEnter and scanRows go through it, so what
 * Enter shows and what the scan posts come from one rounding. scanRows reaches back into its
 * caller only through askClearDay, and it ends at the first month that is stopped or refused.
 */
#include "budget/AmountRows.h"

#include "core/Amount.h"

namespace fyn::budget {

namespace {

const QString kBoxPattern = QStringLiteral("### ### ##0");

} // namespace

QString formatWhole(const QString& pattern, qint64 value) {
    const bool negative = value < 0;
    const QString digits = QString::number(negative ? -value : value);
    // For "### ### ##0" this gives 9 places; a number with more digits than that is not cut.
    const qsizetype places = pattern.count(QLatin1Char('#')) + pattern.count(QLatin1Char('0'));
    const qsizetype extra = std::max<qsizetype>(0, digits.size() - places);
    const QString rest = digits.mid(extra);
    // Example: 1234 gives rest "1234" and firstDigit 5. Places 0 to 4 show nothing, place 5 gets
    // "1" and places 6 to 8 get "234", so the result is " 1 234", blanks kept.
    const qsizetype firstDigit = places - rest.size(); // the place the first digit takes
    QString out;
    qsizetype place = 0;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('#') && c != QLatin1Char('0')) {
            out += c;
            continue;
        }
        // Digits beyond the places (extra > 0) all go before place 0, so a 12-digit value keeps
        // every digit.
        if (place == 0)
            out += digits.left(extra);
        if (place >= firstDigit)
            out += rest.at(place - firstDigit);
        else if (c == QLatin1Char('0'))
            out += QLatin1Char('0');
        ++place;
    }
    // The sign goes before the whole pattern, leading blanks included: -1234 gives "- 1 234".
    return negative ? QLatin1Char('-') + out : out;
}

BoxAmount readBoxAmount(const QString& text) {
    BoxAmount a;
    a.typed = readTypedAmount(text);
    // An empty text keeps kind Empty and whole 0.
    if (a.typed.kind == TypedAmount::Kind::Empty)
        return a;
    using K = TypedAmount::Kind;
    // The order decides which reason wins: text that is no number comes first, then a typed sign,
    // then the limit. A signed amount over the limit is therefore reported as Signed.
    if (a.typed.kind == K::TooManyDecimals || a.typed.kind == K::NotANumber)
        a.kind = BoxAmount::Kind::NoAmount;
    else if (!a.typed.sign.isNull())
        a.kind = BoxAmount::Kind::Signed;
    else if (a.typed.kind == K::TooLarge || a.typed.wholeKronor() >= 100000000)
        a.kind = BoxAmount::Kind::OverLimit; // over the limit once rounded, as a posting is
    else {
        a.kind = BoxAmount::Kind::Whole;
        // The narrowing to qint32 cannot lose digits because the value is below 100000000 here.
        a.whole = qint32(a.typed.wholeKronor());
    }
    return a;
}

QString formatOnEnter(const QString& text) {
    const BoxAmount a = readBoxAmount(text);
    // Any text that is not a whole amount, an empty one included, is returned as typed.
    return a.kind == BoxAmount::Kind::Whole ? formatWhole(kBoxPattern, a.whole) : text;
}

ScanOutcome scanRows(const std::array<RowState, 13>& rows, bool expense,
                     const std::function<bool(int month)>& askClearDay) {
    ScanOutcome out;
    // Index 0 of rows and of every result array is never used; month m lives at index m.
    for (int m = 1; m <= 12; ++m) {
        const RowState& row = rows[size_t(m)];
        if (row.day.isEmpty())
            continue;
        const BoxAmount a = readBoxAmount(row.box);
        // A day with an empty box is the only case that asks the user. Yes records the month in
        // cleared and moves on.
        if (a.kind == BoxAmount::Kind::Empty) {
            if (!askClearDay(m)) {
                out.result = ScanOutcome::Result::Stopped;
                out.month = m;
                return out;
            }
            out.cleared.push_back(m);
            continue;
        }
        if (a.kind != BoxAmount::Kind::Whole) {
            out.result = ScanOutcome::Result::Failed;
            out.month = m;
            out.refused = a;
            return out;
        }
        out.list[size_t(m)][1] = row.day;
        // The amount is signed only here, so the box itself never holds a sign.
        out.list[size_t(m)][2] = QString::number(expense ? -qint64(a.whole) : qint64(a.whole));
        // Example: 1200 kronor and 40 öre posts 1200, and the box is given " 1 200" so it matches
        // what is posted.
        if (a.typed.value != Amount::whole(a.whole))
            out.shown[size_t(m)] = formatWhole(kBoxPattern, a.whole);
    }
    return out;
}

QString monthName(int month) {
    static const char* const kNames[] = {"Januari",   "Februari", "Mars",     "April",
                                         "Maj",       "Juni",     "Juli",     "Augusti",
                                         "September", "Oktober",  "November", "December"};
    // Any month outside 1..12 gives an empty string.
    return month >= 1 && month <= 12 ? QString::fromLatin1(kNames[month - 1]) : QString();
}

} // namespace fyn::budget
