/*
 * Converts a stored "yyyy-mm-dd" date to the dialog's three text parts and back, and to and from
 * the compact "yyyymmdd" text that the period checks compare as whole numbers. It also builds the
 * year, month and day pop-up lists. periodRange hands a period's dates to AccountData's two date
 * searches to turn the period into a record range.
 */
#include "output/Period.h"

#include "core/DateText.h"
#include "core/Numbers.h"

namespace fyn::output {

namespace {

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// True only when the trimmed text is an integer; out is meant to be read only then.
bool wholeNumber(const QString& text, int& out) {
    bool ok = false;
    out = trimBlanks(text).toInt(&ok);
    return ok;
}

} // namespace

DateParts DateParts::of(std::string_view datum) {
    // Fixed positions skip the two dashes.
    const QString d = QString::fromLatin1(datum.data(), qsizetype(datum.size()));
    return {d.mid(0, 4), d.mid(5, 2), d.mid(8, 2)};
}

DateParts DateParts::ofCompact(const QString& s) {
    return {s.mid(0, 4), s.mid(4, 2), s.mid(6, 2)};
}

QString DateParts::compact() const {
    return year + month + day;
}

QByteArray DateParts::datum() const {
    return (year + QLatin1Char('-') + month + QLatin1Char('-') + day).toLatin1();
}

DateParts DateParts::withinMonth() const {
    // The date comes back unchanged when any part is no number, when daysInMonth gives 0 for the
    // month, or when the day is below 1. Otherwise the day is clamped and padded again, so month
    // "04" with day "31" gets day "30".
    int y = 0, m = 0, d = 0;
    if (!wholeNumber(year, y) || !wholeNumber(month, m) || !wholeNumber(day, d) ||
        daysInMonth(y, m) == 0 || d < 1)
        return *this;
    return {year, month, twoDigits(clampDay(y, m, d))};
}

QStringList dayList(const QString& year, const QString& month) {
    static const QStringList months = monthList();
    // A text not in the list, such as an unpadded "4", gives m 0 and so no days.
    const int m = int(months.indexOf(month)) + 1;
    if (m < 1)
        return {};
    int y = 0;
    // A year that is no number has no leap day, as the year 1 has none.
    const int days = daysInMonth(wholeNumber(year, y) ? y : 1, m);
    QStringList out;
    for (int d = 1; d <= days; ++d)
        out << twoDigits(d);
    return out;
}

QStringList monthList() {
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << twoDigits(m);
    return out;
}

QStringList yearList(const QString& firstYear, const QString& lastYear) {
    int first = 0, last = 0;
    QStringList out;
    if (!wholeNumber(firstYear, first) || !wholeNumber(lastYear, last))
        return out;
    // The loop runs one year past last: first 5 and last 7 give 5, 6, 7, 8.
    for (int y = first; y <= last + 1; ++y)
        out << QString::number(y);
    return out;
}

bool startAfterStop(const QString& start, const QString& stop) {
    return toLong(start) > toLong(stop);
}

bool coversWholeFile(const QString& start, const QString& stop, const QString& fileFirst,
                     const QString& fileLast) {
    return toLong(start) <= toLong(fileFirst) && toLong(stop) >= toLong(fileLast);
}

QString periodLabelText(bool whole) {
    return whole ? QStringLiteral("Hela Kontofilen !") : QStringLiteral("Del av Kontofilen !");
}

PeriodRange periodRange(const AccountData& data, int recCount, const DateParts& start,
                        const DateParts& stop) {
    // Both searches end at recCount, so a period with no posting gives startRec > stopRec.
    return {data.firstOnOrAfter(start.datum(), recCount),
            data.lastOnOrBefore(stop.datum(), recCount)};
}

} // namespace fyn::output
