/*
 * Turns numbers read from spreadsheet cells into the text a spreadsheet would show.
 * NumberFormat::of sorts a format's built-in id or custom code into General, Date, Percent or
 * Zeros. show() then hands the value to number() or date(), so callers classify a format once and
 * show many values with it. isDateFormat() and tokenize() read codes by the same rules: quoted
 * text, escapes, padding and bracketed marks are skipped, so a code judged a date is also laid out
 * by its letters. date() splits a serial into a day and a time of day and fills each token.
 */
#include "CellText.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kdd::CellText {

QString number(double value)
{
    // Infinities and NaN keep QString::number's spelling; the steps below need a finite value for
    // trunc and log10.
    if (!std::isfinite(value))
        return QString::number(value);
    // Negative zero compares equal to 0, so it is written "0" with no sign.
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Whole values below 1e15 fit qint64 exactly and print as plain digits, so 13800001111 gives
    // "13800001111".
    if (value == std::trunc(value)) {
        if (magnitude < 1e15)
            return QString::number(qint64(value));
        // Past 15 digits a spreadsheet keeps 15 significant ones and shows
        // zeros for the rest; so do we, without an exponent.
        const QString e = QString::number(magnitude, 'e', 14);   // d.dddddddddddddde+XX
        // 12345678901234567 written with 14 decimals is "1.23456789012346e+16"; the exponent 16
        // says the number has 17 digits.
        const int exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
        // The leading digit and the 14 decimals make the 15 significant digits, "123456789012346"
        // in the example.
        QString digits = e.left(1) + e.mid(2, 14);
        // Padded with zeros to exponent + 1 characters, giving "12345678901234600". The exponent
        // is at least 15 here, so the width always exceeds the 15 digits and nothing is cut.
        digits = digits.leftJustified(exponent + 1, QLatin1Char('0'), true);
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    // Fractions are rounded to 15 significant digits, which drops the tail of binary rounding
    // error.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Tiny fractions: plain decimals with 15 significant digits.
        const int leading = int(std::floor(std::log10(magnitude))) + 1;
        // Decimals enough for 15 significant digits. For 0.00001234, leading is -4, so 19 decimals
        // give "0.0000123400000000000", which is trimmed below.
        text = QString::number(value, 'f', qBound(0, 15 - leading, 330));
        // The trailing zeros go first and then a bare point, so the example ends as "0.00001234"
        // and no ".0" is left.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A non-empty custom code decides by its letters alone; the id matters only when the code is
// empty.
bool isDateFormat(int id, QStringView code)
{
    if (!code.isEmpty()) {
        bool quoted = false;
        bool bracket = false;
        for (qsizetype i = 0; i < code.size(); ++i) {
            // Lower-cased so "YYYY" and "yyyy" test alike.
            const QChar c = code[i].toLower();
            if (quoted) {
                // Inside quotes every character is text until the closing quote.
                quoted = c != u'"';
                continue;
            }
            // A backslash, '_' or '*' also takes the next character, so "\d" or "*d" is no date.
            // Bracketed marks are skipped too, so "[Red]0.00" is no date though it holds e and d.
            // An 'e' outside them counts as a year letter, as in tokenize().
            if (c == u'\\' || c == u'_' || c == u'*')
                ++i;
            else if (c == u'"')
                quoted = true;
            else if (c == u'[')
                bracket = true;
            else if (c == u']')
                bracket = false;
            else if (!bracket && QStringView(u"ymdhse").contains(c))
                return true;
        }
        // No date letter was found outside quotes, brackets and escapes, so "0.00" or "#,##0" is a
        // number format.
        return false;
    }
    // With an empty code the built-in ids in these ranges count as dates and times;
    // builtinDateCode() gives layouts for some of them.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

namespace {

// One piece of a date code: either literal text or a date or time field whose letter count picks
// padding or name length.
struct Token
{
    // Month also stands for "m" runs until the pass at the end of tokenize() turns some of them
    // into Minute from their neighbours.
    enum Kind { Literal, Year, Month, Day, Weekday, Hour, Minute, Second, AmPm } kind;
    int width = 0;        // letters in the token (yyyy = 4)
    QString text;         // literals, and the AM/PM spelling
};

// Splits the first section of a code into tokens. It sets *twelveHour when an AM/PM or A/P mark
// appears, which date() needs before it writes any hour.
QList<Token> tokenize(QStringView code, bool *twelveHour)
{
    QList<Token> out;
    *twelveHour = false;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        if (c == u';')
            break;   // later sections are for negative numbers and texts
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            // A quoted run becomes one literal without its quotes; an unclosed quote runs to the
            // end of the code.
            out.append({Token::Literal, 0, code.mid(i + 1, stop - i - 1).toString()});
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < code.size())
                out.append({Token::Literal, 0, code.mid(i + 1, 1).toString()});
            // A trailing backslash adds nothing; i steps past the end, which ends the loop.
            i += 2;
            continue;
        }
        if (c == u'_' || c == u'*') {   // padding and fill characters
            i += 2;
            continue;
        }
        if (c == u'[') {   // locale, colour and calendar marks
            const qsizetype end = code.indexOf(u']', i);
            // An unclosed bracket drops the rest of the code.
            i = end < 0 ? code.size() : end + 1;
            continue;
        }
        // AM/PM and A/P are matched before letter runs, so their A, M and P never become weekday,
        // month or literal tokens.
        if (code.mid(i).startsWith(u"AM/PM", Qt::CaseInsensitive)) {
            out.append({Token::AmPm, 5, {}});
            *twelveHour = true;
            i += 5;
            continue;
        }
        if (code.mid(i).startsWith(u"A/P", Qt::CaseInsensitive)) {
            out.append({Token::AmPm, 3, {}});
            *twelveHour = true;
            i += 3;
            continue;
        }
        // A run of one repeated letter, in any case, is one token: "yyyy" is Year width 4, "dddd"
        // is Weekday width 4, "mm" is Month width 2.
        if (QStringView(u"ymdhsae").contains(lower)) {
            qsizetype j = i;
            while (j < code.size() && code[j].toLower() == lower)
                ++j;
            const int width = int(j - i);
            Token::Kind kind = Token::Literal;
            switch (lower.unicode()) {
            case 'y':
            case 'e':
                kind = Token::Year;
                break;
            case 'm':
                kind = Token::Month;
                break;
            case 'd':
                // d and dd are the day of the month; three letters or more name the weekday.
                kind = width >= 3 ? Token::Weekday : Token::Day;
                break;
            case 'a':
                // a or aa stays literal text, kept as written; aaa and aaaa are weekday names.
                kind = width >= 3 ? Token::Weekday : Token::Literal;
                break;
            case 'h':
                kind = Token::Hour;
                break;
            case 's':
                kind = Token::Second;
                break;
            }
            Token t{kind, width, kind == Token::Literal ? code.mid(i, width).toString() : QString()};
            // Adding 10 marks the Chinese weekday names, so aaa becomes 13 and aaaa 14, which
            // date() reads as the bare character or the character with its prefix. Literal a runs
            // get the 10 as well, but their width is never read.
            if (lower == u'a')
                t.width = width + 10;   // Chinese weekday names
            out.append(t);
            i = j;
            continue;
        }
        // Any other character, including digits, separators and spaces, is its own one-character
        // literal.
        out.append({Token::Literal, 0, QString(c)});
        ++i;
    }
    // "m" after an hour or before a second is minutes.
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (out[k].kind != Token::Month)
            continue;
        // Looks back past literals to the nearest field, so the mm in "h:mm" becomes Minute.
        for (qsizetype p = k - 1; p >= 0; --p)
            if (out[p].kind != Token::Literal) {
                if (out[p].kind == Token::Hour)
                    out[k].kind = Token::Minute;
                break;
            }
        // Looks ahead only while the token is still Month. The mm in "mm:ss" becomes Minute, while
        // the mm in "yyyy-mm-dd" stays Month.
        for (qsizetype n = k + 1; n < out.size() && out[k].kind == Token::Month; ++n)
            if (out[n].kind != Token::Literal) {
                if (out[n].kind == Token::Second)
                    out[k].kind = Token::Minute;
                break;
            }
    }
    return out;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// Builds a QDate and a QTime from the serial, then writes each token in order. A code with no
// field at all falls back to a fixed yyyy-m-d layout.
QString date(double serial, QStringView code)
{
    // Negative, non-finite or too-large serials are shown as plain numbers rather than dates.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return number(serial);
    qint64 days = qint64(std::floor(serial));
    // The fraction of a day rounded to whole seconds: 0.75 gives 64800, which is 18:00.
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    // Rounding can reach a full day, as a fraction a hair below 1 gives 86400. It carries into the
    // day so the time stays within one day.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QDate d = QDate(1899, 12, 30).addDays(days);
    const QTime t = QTime(0, 0).addSecs(int(seconds));

    bool twelveHour = false;
    const QList<Token> tokens = tokenize(code, &twelveHour);
    bool anyDatePart = false;
    for (const Token &tk : tokens)
        anyDatePart = anyDatePart || tk.kind != Token::Literal;
    // Empty codes and codes of literals only: numbers without padding, plus H:mm only when the
    // time is not midnight, so a serial ending in .5 adds " 12:00".
    if (!anyDatePart) {
        QString text = QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
        if (seconds)
            text += QLatin1Char(' ') + QStringLiteral("%1:%2").arg(t.hour()).arg(twoDigits(t.minute()));
        return text;
    }

    static const char16_t *const cnWeek[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    QString out;
    for (const Token &tk : tokens) {
        switch (tk.kind) {
        case Token::Literal:
            out += tk.text;
            break;
        case Token::Year:
            // y or yy gives the year's last two digits, zero-padded; three or more letters give
            // the whole year.
            out += tk.width <= 2 ? twoDigits(d.year() % 100) : QString::number(d.year());
            break;
        case Token::Month:
            // mmmm and longer give the full month name from the C locale, mmm the short one, mm a
            // padded number and m a plain one.
            if (tk.width >= 4)
                out += QLocale::c().monthName(d.month());
            else if (tk.width == 3)
                out += QLocale::c().monthName(d.month(), QLocale::ShortFormat);
            else
                out += tk.width == 2 ? twoDigits(d.month()) : QString::number(d.month());
            break;
        case Token::Day:
            out += tk.width == 2 ? twoDigits(d.day()) : QString::number(d.day());
            break;
        case Token::Weekday:
            if (tk.width >= 10)   // aaa: 一, aaaa: 星期一
                out += (tk.width >= 14 ? QStringLiteral("星期") : QString())
                    + QString::fromUtf16(cnWeek[d.dayOfWeek() - 1]);
            else
                out += QLocale::c().dayName(d.dayOfWeek(), tk.width >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case Token::Hour: {
            int h = t.hour();
            // Under AM/PM the hours run 12, 1 to 11: hour 0 shows 12 and hour 13 shows 1.
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += tk.width >= 2 ? twoDigits(h) : QString::number(h);
            break;
        }
        case Token::Minute:
            out += tk.width >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            break;
        case Token::Second:
            out += tk.width >= 2 ? twoDigits(t.second()) : QString::number(t.second());
            break;
        case Token::AmPm:
            // A/P (width 3) writes one letter and AM/PM writes two; hours before 12 count as
            // morning.
            out += t.hour() < 12 ? (tk.width == 3 ? QStringLiteral("A") : QStringLiteral("AM"))
                                 : (tk.width == 3 ? QStringLiteral("P") : QStringLiteral("PM"));
            break;
        }
    }
    return out;
}

namespace {

// Display codes of the built-in number formats that are dates or times and
// do not read as plain yyyy-m-d.
QString builtinDateCode(int id)
{
    // Ids in isDateFormat()'s ranges that are not listed here, 14 among them, return an empty
    // code, and date() then uses its yyyy-m-d fallback.
    switch (id) {
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: case 46: return QStringLiteral("h:mm:ss");
    case 45: return QStringLiteral("mm:ss");
    case 27: case 28: case 31: case 36: case 50: case 51: case 54:
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 58: return QStringLiteral("m\"月\"d\"日\"");
    default: return {};
    }
}

} // namespace

// The date check comes first, so a code that is a date by its letters stays Date even if it also
// ends in %.
NumberFormat NumberFormat::of(int id, const QString &code)
{
    NumberFormat f;
    if (isDateFormat(id, code)) {
        f.kind = Kind::Date;
        // An empty code takes the built-in layout, which may itself be empty.
        f.code = code.isEmpty() ? builtinDateCode(id) : code;
        return f;
    }
    // The positive section of a custom code decides.
    const QString positive = code.section(QLatin1Char(';'), 0, 0);
    // Ids 9 and 10 count as percent, and so does a custom code such as "0.00%".
    if (id == 9 || id == 10 || (!positive.isEmpty() && positive.endsWith(QLatin1Char('%')))) {
        f.kind = Kind::Percent;
    } else if (!positive.isEmpty() && positive.size() <= 30
               && std::all_of(positive.cbegin(), positive.cend(), [](QChar c) { return c == u'0'; })) {
        // Only zeros, 1 to 30 of them: "000000" gives digits 6, while "0.00" or "#0" stay General.
        f.kind = Kind::Zeros;
        f.digits = int(positive.size());
    }
    // Anything unmatched is General with an empty code.
    return f;
}

QString NumberFormat::show(double value, bool date1904) const
{
    switch (kind) {
    case Kind::Date:
        return date(value + (date1904 ? 1462 : 0), code);
    case Kind::Percent:
        // 0.125 gives number(12.5), then "12.5%".
        return number(value * 100) + QLatin1Char('%');
    case Kind::Zeros:
        // Whole numbers only: a fraction shown through "000000" would be
        // rounded, and the stored value is the truer text then.
        if (value >= 0 && value < 1e15 && value == std::trunc(value))
            return QString::number(qint64(value)).rightJustified(digits, QLatin1Char('0'));
        // Negatives, fractions and values from 1e15 up fall back to the General text.
        return number(value);
    case Kind::General:
        break;
    }
    return number(value);
}

} // namespace kdd::CellText
