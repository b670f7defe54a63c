#include "TextUtils.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kdd {

namespace {

const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

int decimalsOf(const QString &format)
{
    if (format == QLatin1String("0"))
        return 0;
    if (format == QLatin1String(".0") || format == QLatin1String("0.0"))
        return 1;
    return 2;
}

// Rounds a plain decimal text (digits with at most one point) to the given
// number of decimals, half away from zero, in decimal arithmetic so that
// 116.5 or 0.125 are not disturbed by binary floating point. The result has
// at least one digit before the point and a point at the end when
// decimals is 0 ("13.").
QString roundDecimalText(const QString &number, int decimals)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? number : number.left(point);
    QString fracPart = point < 0 ? QString() : number.mid(point + 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");

    const bool roundUp = fracPart.size() > decimals && fracPart.at(decimals) >= QLatin1Char('5');
    fracPart = fracPart.left(decimals).leftJustified(decimals, QLatin1Char('0'));

    QString digits = intPart + fracPart;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    const qsizetype intDigits = digits.size() - decimals;
    QString whole = digits.left(intDigits);
    // Leading zeros of the integer part are not digits of the number.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    return whole + QLatin1Char('.') + digits.mid(intDigits);
}

} // namespace

QString amountToCapitals(const QString &amount, int integerPlaces, const QString &format)
{
    QString number = trimBlanks(amount);
    number.remove(QLatin1Char(','));
    if (number.isEmpty() || number.count(QLatin1Char('.')) > 1)
        return {};
    for (QChar c : number)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return {};

    bool allZero = true;
    for (QChar c : number)
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            allZero = false;
    if (allZero)
        return QStringLiteral("零");

    const int decimals = decimalsOf(format);
    QString text = roundDecimalText(number, decimals);
    if (decimals == 0)
        text = text.left(text.indexOf(QLatin1Char('.')) + 1);

    const qsizetype p = text.indexOf(QLatin1Char('.')) + 1; // 1-based position of the point
    if (integerPlaces < p - 1)
        return kAmountLimitMessage;
    const QString padded = QString(integerPlaces - (p - 1), QLatin1Char('0')) + text;

    QString result;
    for (QChar c : padded)
        if (c != QLatin1Char('.'))
            result += kCapitalDigits.at(c.unicode() - '0');
    return result;
}

bool isNumberText(const QString &text)
{
    if (trimBlanks(text).isEmpty())
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
            return false;
    return true;
}

bool isDigitsOnly(const QString &text)
{
    if (trimBlanks(text).isEmpty())
        return false;
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    return true;
}

QStringList splitText(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

int gbkLength(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 128) {
            ascii = false;
            break;
        }
    if (ascii)
        return int(text.size());

    QStringEncoder whole("GBK", QStringConverter::Flag::Stateless);
    if (!whole.isValid()) {
        int n = 0;
        for (QChar c : text)
            n += c.unicode() < 128 ? 1 : 2;
        return n;
    }
    const QByteArray bytes = whole.encode(text);
    if (!whole.hasError())
        return int(bytes.size());

    // Some character has no GBK form: count it one byte, as the code page's
    // replacement character would, and the others as encoded.
    int total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString one = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
        const QByteArray b = enc.encode(one);
        total += enc.hasError() || b.isEmpty() ? 1 : int(b.size());
    }
    return total;
}

QString withoutLoneSurrogates(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;   // a whole pair
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

namespace {

// Characters a Chinese seller's text files hold: ASCII, Chinese characters,
// Chinese and general punctuation, full-width forms and the few Latin-1
// signs Chinese texts use.
bool expectedInText(char32_t c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r'
        || c == 0xB7 || c == 0xD7 || c == 0xF7 || c == 0xB0 || c == 0xB1 || c == 0xA7   // · × ÷ ° ± §
        || (c >= 0x2000 && c <= 0x206F)    // general punctuation: — ‘ ’ “ ” …
        || (c >= 0x2460 && c <= 0x24FF)    // ① …
        || (c >= 0x3000 && c <= 0x303F)    // 、 。 《 》 「 」
        || (c >= 0x3400 && c <= 0x4DBF)    // CJK extension A
        || (c >= 0x4E00 && c <= 0x9FFF)    // CJK unified ideographs
        || (c >= 0xF900 && c <= 0xFAFF)    // CJK compatibility ideographs
        || (c >= 0xFF00 && c <= 0xFFEF);   // full-width forms
}

qsizetype unexpectedCount(const QString &text)
{
    qsizetype n = 0;
    for (char32_t c : text.toUcs4())
        if (!expectedInText(c))
            ++n;
    return n;
}

// GBK bytes that happen to be valid UTF-8 pair up as two-byte sequences
// (a lead byte C0..DF and one trail byte), which UTF-8 reads as U+0080 to
// U+07FF: Latin, Greek, Cyrillic. A longer sequence outside the usual
// characters (an emoji, →, ℃, a rare ideograph) is real UTF-8, never a
// chance reading of GBK.
bool unexpectedOnlyInTwoByteRange(const QString &text)
{
    for (char32_t c : text.toUcs4())
        if (!expectedInText(c) && (c < 0x80 || c > 0x7FF))
            return false;
    return true;
}

} // namespace

QString decodeUtf8OrGbk(const QByteArray &raw, bool *wasGbk)
{
    if (wasGbk)
        *wasGbk = false;
    if (raw.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(raw.mid(3));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString asUtf8 = utf8.decode(raw);
    const bool validUtf8 = !utf8.hasError();
    if (validUtf8) {
        const qsizetype odd = unexpectedCount(asUtf8);
        if (odd == 0 || !unexpectedOnlyInTwoByteRange(asUtf8))
            return asUtf8;
        QStringDecoder gbk("GBK");
        if (!gbk.isValid())
            return asUtf8;
        const QString asGbk = gbk.decode(raw);
        if (gbk.hasError() || unexpectedCount(asGbk) >= odd)
            return asUtf8;
        if (wasGbk)
            *wasGbk = true;
        return asGbk;
    }
    if (wasGbk)
        *wasGbk = true;
    return fromGbk(raw);
}

} // namespace kdd
