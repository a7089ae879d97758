/*
 * Turns the fixed-length records of an account's KontoData file into listing cells, with main and
 * sub names looked up in the Transakt and Kategori files. AccountData::load reads the postings and
 * then both name tables. line() walks one record in the column order of a variant: it resolves
 * reference fields through those tables and formats amount fields with amountText and
 * groupedCents. chooseVariant picks the variant from three check values and the account kind.
 * firstOnOrAfter and lastOnOrBefore bound a date range by linear scans over records numbered from
 * 1.
 */
#include "output/Listing.h"

#include "core/Amount.h"
#include "core/Codec1252.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/RecordFile.h"
#include "core/Records.h"
#include "core/SafeOpen.h"
#include "platform/SysError.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace fyn::output {

namespace {

using C = Column;

// Column order of each variant; Pr_1 and Pr_2 use only Amount and Balance, the only amount columns
// kEnkel gives an offset for.
constexpr C kPr1[] = {C::Date, C::Main, C::Amount, C::Balance};
constexpr C kPr2[] = {C::Date, C::Main, C::Sub, C::Amount, C::Balance};
constexpr C kPr3[] = {C::Date,        C::Main,        C::BudgAmount,
                      C::VerklAmount, C::BudgBalance, C::VerklBalance};
constexpr C kPr4[] = {C::Date,        C::Main,         C::BudgAmount, C::VerklAmount,
                      C::BudgBalance, C::VerklBalance, C::Diff};
constexpr C kPr5[] = {C::Date,        C::Main,        C::Sub,          C::BudgAmount,
                      C::VerklAmount, C::BudgBalance, C::VerklBalance, C::Diff};
constexpr C kPr6[] = {C::Date,        C::Main,        C::Sub,         C::BudgAmount,
                      C::VerklAmount, C::BudgBalance, C::VerklBalance};

// Where the fields lie in a record of each kind.
struct Layout {
    // Byte offsets within one record; -1 marks a field the layout lacks, which offsetOf passes on
    // and callers turn into kTypeMismatch.
    int subRef;
    int amount, balance; // what "Belopp" and "Saldo" show
    int budgAmount, verklAmount, budgBalance, verklBalance, diff;
};
constexpr Layout kEnkel{37, 14, 25, -1, -1, -1, -1, -1};
// In a budget record Belopp and Saldo read the same bytes as the verkl amount and balance (25 and
// 47).
constexpr Layout kBudget{71, 25, 47, 14, 25, 36, 47, 58};
// Main reference offset, shared by both layouts; reference fields are four bytes and amount fields
// eleven.
constexpr int kTransRef = 10;
constexpr int kRefBytes = 4;
constexpr int kAmountBytes = 11;

// Date, Main and Sub have no amount offset and fall to -1.
int offsetOf(const Layout& l, Column c) {
    switch (c) {
    case C::Amount:
        return l.amount;
    case C::Balance:
        return l.balance;
    case C::BudgAmount:
        return l.budgAmount;
    case C::VerklAmount:
        return l.verklAmount;
    case C::BudgBalance:
        return l.budgBalance;
    case C::VerklBalance:
        return l.verklBalance;
    case C::Diff:
        return l.diff;
    default:
        return -1;
    }
}

bool blank(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ')
            return false;
    return true;
}

// A reference field as a whole number: plain digits with blanks and a sign
// at once, anything else as the runtime reads it (a decimal comma rounds; no
// number: "Type mismatch").
long reference(const char* p) {
    // Trims blanks on both sides, then takes an optional sign and digits, e.g. "  -7" gives b=2,
    // neg, v=7, result -7; " 12a" or an all-blank field reads no complete digit run and takes the
    // fallback below.
    int b = 0, e = kRefBytes;
    while (b < e && p[b] == ' ')
        ++b;
    while (e > b && p[e - 1] == ' ')
        --e;
    bool neg = false;
    int i = b;
    if (i < e && (p[i] == '-' || p[i] == '+'))
        neg = p[i++] == '-';
    long v = 0;
    const int first = i;
    for (; i < e && p[i] >= '0' && p[i] <= '9'; ++i)
        v = v * 10 + (p[i] - '0');
    if (i == e && i > first)
        return neg ? -v : v;
    return toLong(fromCp1252(p, kRefBytes));
}

std::string_view view(const QByteArray& b) {
    return {b.constData(), size_t(b.size())};
}

// Only blanks are stripped, from both ends; an all-blank field gives an empty array.
QByteArray trimmedBytes(const char* p, int n) {
    int b = 0;
    while (b < n && p[b] == ' ')
        ++b;
    while (n > b && p[n - 1] == ' ')
        --n;
    return QByteArray(p + b, n - b);
}

// The whole of a file inside the data folder, read-only, or nothing when it
// is missing. A file longer than a posting file can be is refused before it
// is read.
QByteArray readIfPresent(const QString& path, int recordLength, long& count) {
    // Reset first so a missing file reports zero records.
    count = 0;
    struct stat st {};
    // lstat separates a missing file, which is simply empty, from other errors, which are raised.
    if (safeLstat(path, st) != 0) {
        if (errno == ENOENT)
            return {};
        raiseErrno(errno);
    }
    RecordFile f(path, recordLength, RecordFile::Missing::Fail);
    // The size is checked before any bytes are read.
    if (f.sizeInBytes() > ledger::PostingFile::kMaxBytes)
        throw RuntimeError(platform::kOverflow, QFileInfo(path).fileName());
    count = f.count();
    return count > 0 ? f.readRange(1, count) : QByteArray();
}

} // namespace

// None gives a null QString; any other variant gives "Pr_" followed by its enum value.
QString variantName(Variant v) {
    return v == Variant::None ? QString() : QStringLiteral("Pr_%1").arg(int(v));
}

// Pairs (check2, check3) of (0,0), (1,0), (1,1) give Pr_1/Pr_2, Pr_3/Pr_6, Pr_4/Pr_5, a nonzero
// check1 picking the second; (0,1) or any other value gives None.
Variant chooseVariant(int check1, int check2, int check3, Kind kind) {
    Variant v = Variant::None;
    if (check2 == 0 && check3 == 0)
        v = check1 != 0 ? Variant::Pr_2 : Variant::Pr_1;
    else if (check2 == 1 && check3 == 0)
        v = check1 != 0 ? Variant::Pr_6 : Variant::Pr_3;
    else if (check2 == 1 && check3 == 1)
        v = check1 != 0 ? Variant::Pr_5 : Variant::Pr_4;
    // A simple account has no budget fields, so e.g. check2=1, check3=0 on Enkel yields None.
    if (kind == Kind::Enkel && v != Variant::Pr_1 && v != Variant::Pr_2)
        return Variant::None;
    return v;
}

std::span<const Column> columnsOf(Variant v) {
    switch (v) {
    case Variant::Pr_1:
        return kPr1;
    case Variant::Pr_2:
        return kPr2;
    case Variant::Pr_3:
        return kPr3;
    case Variant::Pr_4:
        return kPr4;
    case Variant::Pr_5:
        return kPr5;
    case Variant::Pr_6:
        return kPr6;
    case Variant::None:
        break;
    }
    // None, or any value outside the switch, gives an empty span.
    return {};
}

bool isAmountColumn(Column c) {
    return c != C::Date && c != C::Main && c != C::Sub;
}

// Returns -1 when the variant lacks the column, and always for None.
int columnIndex(Variant v, Column c) {
    const auto cols = columnsOf(v);
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == c)
            return int(i);
    return -1;
}

// The sign comes from the field's first nonblank byte, the magnitude from the parsed amount; raw
// is divided by 100 rounding half up, e.g. raw 123456 gives 1235 cents, "12,35".
int amountText(const char* field, int size, char* out) {
    const Amount a = Amount::parseField(field, size);
    int b = 0;
    while (b < size && field[b] == ' ')
        ++b;
    int n = 0;
    if (b < size && field[b] == '-')
        out[n++] = '-';
    const std::uint64_t raw = std::uint64_t(a.abs().raw());
    return n + groupedCents((raw + 50) / 100, out + n);
}

// Writes into out without bounds; callers pass buffers of 32 bytes or a cell's room.
int groupedCents(unsigned __int128 cents, char* out) {
    // "### ### ##0.#0" left-trimmed: groups of three from the right, the
    // first group taking whatever is left.
    char digits[40];
    int len = 0;
    // Runs at least once, so zero cents give "0,00"; 40 bytes hold the 39 digits of any 128-bit
    // value.
    for (unsigned __int128 whole = cents / 100; len == 0 || whole > 0; whole /= 10)
        digits[len++] = char('0' + int(whole % 10));
    std::reverse(digits, digits + len);
    int n = 0;
    // Only two separators are placed: 1234567 gives head 1, "1 234 567"; 1234 gives "1 234"; 123
    // gives "123"; ten digits give "1234 567 890".
    const int head = len > 6 ? len - 6 : len > 3 ? len - 3 : len;
    std::memcpy(out + n, digits, size_t(head));
    n += head;
    for (int i = head; i < len; i += 3) {
        out[n++] = ' ';
        std::memcpy(out + n, digits + i, 3);
        n += 3;
    }
    const int c = int(cents % 100);
    out[n++] = ',';
    out[n++] = char('0' + c / 10);
    out[n++] = char('0' + c % 10);
    return n;
}

long referenceField(const char* field) {
    return reference(field);
}

QString amountText(const QString& field) {
    const QByteArray bytes = toCp1252(field);
    char out[32];
    return QString::fromLatin1(out, amountText(bytes.constData(), int(bytes.size()), out));
}

// A blank between two digits becomes a no-break space so digit groups such as "1 234,00" stay
// together; the first and last characters are never changed.
QString screenText(QString text) {
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && text[i - 1].isDigit() && text[i + 1].isDigit())
            text[i] = QChar(0x00A0);
    return text;
}

QString LineText::text(int i) const {
    return fromCp1252(cells_[i].data(), lengths_[i]);
}

void LineText::set(int i, std::string_view bytes) {
    // Longer input is cut to kMaxBytes.
    const int n = int(std::min<size_t>(bytes.size(), kMaxBytes));
    if (n > 0) // an empty view may hold no pointer at all
        std::memcpy(cells_[i].data(), bytes.data(), size_t(n));
    lengths_[i] = n;
}

// kind_ is left as it was; loadPostings sets it again.
void AccountData::clear() {
    path_.clear();
    length_ = 0;
    count_ = 0;
    data_.clear();
    trans_.clear();
    signs_.clear();
    kategori_.clear();
}

void AccountData::load(const QString& folder, Kind kind) {
    loadPostings(folder, kind);
    loadNames(folder);
}

// Old records are dropped before the read, so if readIfPresent throws the object holds no postings
// rather than stale ones.
void AccountData::loadPostings(const QString& folder, Kind kind) {
    path_ = folder + QStringLiteral("/KontoData");
    kind_ = kind;
    length_ = ledger::recordLength(kind);
    count_ = 0;
    data_.clear();
    long count = 0;
    QByteArray data = readIfPresent(path_, length_, count);
    data_ = std::move(data);
    count_ = int(count);
}

// The tables are cleared first and built in locals, so a throw leaves all three empty rather than
// half filled.
void AccountData::loadNames(const QString& folder) {
    trans_.clear();
    signs_.clear();
    kategori_.clear();
    long count = 0;
    const QByteArray t =
        readIfPresent(folder + QStringLiteral("/Transakt"), TransPost::Length, count);
    std::vector<QByteArray> trans;
    QByteArray signs;
    for (long i = 0; i < count; ++i) {
        const char* r = t.constData() + i * TransPost::Length;
        // The first 35 bytes of a Transakt record are its name, byte 35 its sign.
        trans.push_back(trimmedBytes(r, 35));
        signs.append(r[35]);
    }
    const QByteArray k =
        readIfPresent(folder + QStringLiteral("/Kategori"), KategoriPost::Length, count);
    std::vector<QByteArray> kategori;
    for (long i = 0; i < count; ++i)
        kategori.push_back(trimmedBytes(k.constData() + i * KategoriPost::Length, 35));
    trans_ = std::move(trans);
    signs_ = std::move(signs);
    kategori_ = std::move(kategori);
}

// Scans from the end for the last record with a nonblank 10-byte date; 0 if there is none.
int AccountData::lastDated() const {
    for (int n = count_; n >= 1; --n)
        if (!blank(record(n), 10))
            return n;
    return 0;
}

// Records count from 1, so record 1 starts at byte 0; callers keep n within 1..count_.
const char* AccountData::record(int n) const {
    return data_.constData() + qsizetype(n - 1) * length_;
}

std::string_view AccountData::datum(int n) const {
    return {record(n), 10};
}

namespace {

// A stored day its month lacks ("2023-02-31", as older versions' date
// steppers wrote them) counts as the month's last day, as the working date
// takes it. Dates kept so still order as their text does.
std::string_view withinMonth(std::string_view d, std::array<char, 10>& buf) {
    // E.g. "2024-04-31": day 31 is at least 29, daysInMonth gives 30, and buf is returned as
    // "2024-04-30"; a result of 0 leaves the text unchanged.
    const auto digits = [d](std::initializer_list<size_t> at) {
        for (size_t i : at)
            if (d[i] < '0' || d[i] > '9')
                return false;
        return true;
    };
    if (d.size() != 10 || d[4] != '-' || d[7] != '-' || !digits({8, 9}))
        return d;
    const int day = (d[8] - '0') * 10 + (d[9] - '0');
    if (day < 29 || !digits({0, 1, 2, 3, 5, 6}))
        return d;
    const int year = ((d[0] - '0') * 10 + (d[1] - '0')) * 100 + (d[2] - '0') * 10 + (d[3] - '0');
    const int last = daysInMonth(year, (d[5] - '0') * 10 + (d[6] - '0'));
    if (last == 0 || day <= last)
        return d;
    std::copy(d.begin(), d.end(), buf.begin());
    buf[8] = char('0' + last / 10);
    buf[9] = char('0' + last % 10);
    // The view points into the caller's buf and holds only until buf is next written.
    return {buf.data(), buf.size()};
}

} // namespace

// Returns the first record whose adjusted date compares bytewise at or after start, or last+1 when
// none does.
int AccountData::firstOnOrAfter(const QByteArray& start, int last) const {
    const std::string_view s = view(start);
    std::array<char, 10> buf;
    for (int n = 1; n <= last; ++n)
        if (withinMonth(datum(n), buf) >= s)
            return n;
    return last + 1;
}

// Scans down from last; 0 when none is at or before stop, so a range is empty when the first bound
// exceeds this one.
int AccountData::lastOnOrBefore(const QByteArray& stop, int last) const {
    const std::string_view s = view(stop);
    std::array<char, 10> buf;
    for (int n = last; n >= 1; --n)
        if (withinMonth(datum(n), buf) <= s)
            return n;
    return 0;
}

// The sign of the reference is ignored; zero raises kBadRecordNumber, and a number past the table
// gives an empty name.
std::string_view AccountData::mainName(long ref) const {
    const long n = ref < 0 ? -ref : ref;
    if (n < 1)
        raiseError(platform::kBadRecordNumber);
    // The view points into trans_ and holds until loadNames runs again.
    return size_t(n) <= trans_.size() ? view(trans_[size_t(n - 1)]) : std::string_view();
}

long AccountData::transRef(int n) const {
    return inRecord(path_, n, [&] { return reference(record(n) + kTransRef); });
}

const char* AccountData::subRefField(int n) const {
    return record(n) + (kind_ == Kind::Budget ? kBudget : kEnkel).subRef;
}

const char* AccountData::amountField(int n, Column c) const {
    const int at = offsetOf(kind_ == Kind::Budget ? kBudget : kEnkel, c);
    if (at < 0) // a budget column of a simple account's record
        raiseError(platform::kTypeMismatch);
    return record(n) + at;
}

// Gives a copy of the name, where subName gives a view; both raise on zero or negative references,
// unlike mainName.
QByteArray AccountData::subNameBytes(long ref) const {
    if (ref < 1)
        raiseError(platform::kBadRecordNumber);
    return size_t(ref) <= kategori_.size() ? kategori_[size_t(ref - 1)] : QByteArray();
}

std::string_view AccountData::subName(long ref) const {
    if (ref < 1)
        raiseError(platform::kBadRecordNumber);
    return size_t(ref) <= kategori_.size() ? view(kategori_[size_t(ref - 1)]) : std::string_view();
}

QString AccountData::mainSign(int n) const {
    // Outside 1..signs_.size() the sign is a single blank.
    return n >= 1 && n <= signs_.size() ? QString(QLatin1Char(signs_.at(n - 1)))
                                        : QStringLiteral(" ");
}

std::vector<std::pair<QString, int>> AccountData::mainNames() const {
    std::vector<std::pair<QString, int>> out;
    // Empty names are skipped; each pair carries the 1-based reference number.
    for (size_t i = 0; i < trans_.size(); ++i)
        if (!trans_[i].isEmpty())
            out.emplace_back(fromCp1252(trans_[i]), int(i + 1));
    return out;
}

void AccountData::line(Variant v, int n, LineText& out) const {
    const auto cols = columnsOf(v);
    out.setSize(int(cols.size()));
    const char* r = record(n);
    const Layout& l = kind_ == Kind::Budget ? kBudget : kEnkel;
    inRecord(path_, n, [&] {
        for (size_t i = 0; i < cols.size(); ++i) {
            const int c = int(i);
            switch (cols[i]) {
            case C::Date:
                out.set(c, {r, 10});
                break;
            case C::Main:
                out.set(c, mainName(reference(r + kTransRef)));
                break;
            case C::Sub:
                // A blank sub reference leaves the cell empty without a lookup, so it never
                // reaches subName's kBadRecordNumber.
                out.set(c, blank(r + l.subRef, kRefBytes) ? std::string_view()
                                                          : subName(reference(r + l.subRef)));
                break;
            default: {
                const int at = offsetOf(l, cols[i]);
                if (at < 0) // a budget column of a simple account's record
                    raiseError(platform::kTypeMismatch);
                // The amount is formatted straight into the cell's buffer and its length recorded.
                out.setLength(c, amountText(r + at, kAmountBytes, out.room(c)));
                break;
            }
            }
        }
    });
}

} // namespace fyn::output
