// SQL functions the program's statements use that SQLite lacks: val() (the
// leading number of a text), feeamount() (a fee for the history's total),
// contains() (a substring, ASCII letters in any case), len() (length in
// characters) and cdate() (a date text in any of the
// accepted short formats to ISO yyyy-MM-dd); and
// the GBK collation that sorts Chinese lists as the Chinese code page does.
#include "Database.h"

#include <QDate>
#include <QSqlDriver>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include <sqlite3.h>

namespace kdd {

namespace {

// The leading number of a text as VB's Val reads it: blanks skipped, an
// optional sign, digits with at most one point; 0 without digits.
double leadingNumber(const char *s, const char *end)
{
    while (s < end && (*s == ' ' || *s == '\t'))
        ++s;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '+' || *s == '-'))
        ++s;
    // from_chars would also take "inf", "nan" and exponents: only digits
    // and a point may start the number.
    if (s == end || !((*s >= '0' && *s <= '9') || *s == '.'))
        return 0.0;
    // Fees are short decimals: up to fifteen digits are an exact integer,
    // and one division by an exact power of ten rounds correctly, which is
    // the value from_chars gives, at a fraction of its cost per row.
    {
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char *p = s;
        qint64 digitsValue = 0;
        int digits = 0;
        int decimals = 0;
        bool point = false;
        for (; p < end; ++p) {
            if (*p >= '0' && *p <= '9') {
                digitsValue = digitsValue * 10 + (*p - '0');
                ++digits;
                decimals += point ? 1 : 0;
                if (digits > 15)
                    break;
            } else if (*p == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (digits > 0 && digits <= 15) {
            const double value = double(digitsValue) / kPowersOfTen[decimals];
            return negative ? -value : value;
        }
    }
    double value = 0.0;
    if (std::from_chars(s, end, value, std::chars_format::fixed).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_double(ctx, 0);
        return;
    }
    sqlite3_result_double(ctx, leadingNumber(s, s + sqlite3_value_bytes(argv[0])));
}

// What a waybill's fee adds to the history's total: NULL for no fee (NULL,
// empty or only blanks, as "总费用 Is Not Null AND trim(总费用)<>''" leaves
// out), otherwise val(). One call per row instead of trim, compare and val.
void fnFeeAmount(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const char *end = s + sqlite3_value_bytes(argv[0]);
    const char *p = s;
    while (p < end && *p == ' ')
        ++p;
    if (p == end) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, leadingNumber(s, end));
}

// contains(text, part): whether part occurs in text, with ASCII letters in
// any case: what "text like '%part%'" finds when the part's wildcards are
// escaped, at a fraction of LIKE's cost per row (the history's partial
// search tests every saved waybill). NULL text contains nothing.
bool asciiLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

unsigned char foldAscii(unsigned char c)
{
    return asciiLetter(c) ? (c | 0x20) : c;
}

void fnContains(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = sqlite3_value_text(argv[0]);
    const auto *part = sqlite3_value_text(argv[1]);
    if (!text || !part) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int n = sqlite3_value_bytes(argv[0]);
    const int m = sqlite3_value_bytes(argv[1]);
    bool letters = false;
    for (int i = 0; i < m && !letters; ++i)
        letters = asciiLetter(part[i]);
    if (!letters) {
        // UTF-8 is self-synchronising: a byte match is a character match.
        sqlite3_result_int(ctx, m == 0 || memmem(text, size_t(n), part, size_t(m)) != nullptr);
        return;
    }
    const unsigned char first = foldAscii(part[0]);
    for (int i = 0; i + m <= n; ++i) {
        if (foldAscii(text[i]) != first)
            continue;
        int j = 1;
        while (j < m && foldAscii(text[i + j]) == foldAscii(part[j]))
            ++j;
        if (j == m) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, QString::fromUtf8(s).size());
}

void fnCDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *s = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = QString::fromUtf8(s).trimmed();
    // A time after the date does not matter for comparisons by day.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank > 0)
        text = text.left(blank);
    static const char *formats[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日", "yyyyMMdd"};
    for (const char *f : formats) {
        const QDate d = QDate::fromString(text, QString::fromUtf8(f));
        if (d.isValid()) {
            const QByteArray iso = d.toString(Qt::ISODate).toUtf8();
            sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

// ---- GBK collation --------------------------------------------------------
//
// Each character sorts by its GB18030 byte sequence (a superset of GBK that
// encodes every character), packed big-endian into the top of 32 bits: GB18030
// is a prefix-free code, so comparing the packed keys character by character
// gives the order of the encoded byte strings. ASCII letters are folded to
// lower case first, as the text columns of the schema compare without regard
// to case. The keys of the Basic Multilingual Plane are computed once.

quint32 packedKey(const QByteArray &bytes)
{
    quint32 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | (i < bytes.size() ? quint8(bytes.at(i)) : 0u);
    return key;
}

const std::vector<quint32> &bmpKeys()
{
    static const std::vector<quint32> keys = [] {
        std::vector<quint32> k(0x10000);
        // One pass of the encoder over all of the plane (surrogates stand
        // for themselves), then split the output at the code's lengths.
        QString all;
        all.reserve(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            all.append(QChar(c >= 0xD800 && c <= 0xDFFF ? char16_t(0xFFFD) : char16_t(c)));
        QStringEncoder encode("GB18030");
        const QByteArray bytes = encode.isValid() ? encode.encode(all) : QByteArray();
        // Without the code page (a Qt built without ICU) code points order.
        for (char32_t c = 0; c < 0x10000; ++c)
            k[c] = c;
        qsizetype pos = 0;
        for (char32_t c = 0; c < 0x10000 && pos < bytes.size(); ++c) {
            const quint8 lead = quint8(bytes.at(pos));
            qsizetype len = 1;
            if (lead >= 0x80 && pos + 1 < bytes.size())
                len = quint8(bytes.at(pos + 1)) >= 0x30 && quint8(bytes.at(pos + 1)) <= 0x39 ? 4 : 2;
            k[c] = packedKey(bytes.mid(pos, len));
            pos += len;
        }
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            k[c] = k[c + ('a' - 'A')];
        for (char32_t c = 0xD800; c <= 0xDFFF; ++c)   // lone surrogates sort last of the plane
            k[c] = k[0xFFFD];
        return k;
    }();
    return keys;
}

quint32 gbkKey(char32_t c)
{
    if (c < 0x10000)
        return bmpKeys()[c];
    QStringEncoder encode("GB18030");
    if (!encode.isValid())
        return c;
    return packedKey(encode.encode(QString::fromUcs4(&c, 1)));
}

// Next code point of UTF-8 text; an invalid byte stands for itself.
char32_t nextUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || end - p < extra)
        return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

int compareGbkUtf8(const unsigned char *a, int lenA, const unsigned char *b, int lenB)
{
    const unsigned char *endA = a + lenA;
    const unsigned char *endB = b + lenB;
    // Equal bytes are equal characters: texts sorted side by side share
    // their start (a surname, a city), which needs no lookup. The compare
    // goes on from the start of the character the first different byte is in.
    const int common = std::min(lenA, lenB);
    int same = 0;
    while (same < common && a[same] == b[same])
        ++same;
    if (same == lenA && same == lenB)
        return 0;
    const unsigned char *differs = same < lenA ? a : b;
    for (int back = 0; back < 3 && same > 0 && (differs[same] & 0xC0) == 0x80; ++back)
        --same;
    a += same;
    b += same;
    while (a < endA && b < endB) {
        // Equal ASCII bytes need no lookup; the folded letters still do.
        if (*a == *b && *a < 0x80) {
            ++a;
            ++b;
            continue;
        }
        const quint32 ka = gbkKey(nextUtf8(a, endA));
        const quint32 kb = gbkKey(nextUtf8(b, endB));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (a < endA)
        return 1;
    return b < endB ? -1 : 0;
}

int gbkCollation(void *, int lenA, const void *a, int lenB, const void *b)
{
    return compareGbkUtf8(static_cast<const unsigned char *>(a), lenA, static_cast<const unsigned char *>(b), lenB);
}

} // namespace

int compareGbk(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareGbkUtf8(reinterpret_cast<const unsigned char *>(ua.constData()), int(ua.size()),
                          reinterpret_cast<const unsigned char *>(ub.constData()), int(ub.size()));
}

QByteArray gbkSortKey(const QString &text)
{
    QByteArray key;
    key.reserve(text.size() * 4);
    for (const char32_t c : text.toUcs4()) {
        const quint32 k = gbkKey(c);
        key.append(char(k >> 24)).append(char(k >> 16)).append(char(k >> 8)).append(char(k));
    }
    return key;
}

bool registerSqlFunctions(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
    if (!handle)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(handle, "val", 1, flags, nullptr, fnVal, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "feeamount", 1, flags, nullptr, fnFeeAmount, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "contains", 2, flags, nullptr, fnContains, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "len", 1, flags, nullptr, fnLen, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "cdate", 1, flags, nullptr, fnCDate, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_collation_v2(handle, "GBK", SQLITE_UTF8, nullptr, gbkCollation, nullptr) == SQLITE_OK;
}

} // namespace kdd
