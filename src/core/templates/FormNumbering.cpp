/*
 * Implements the two numbering rules. Plain numbers advance their last run of digits. S10 numbers
 * are two letters, eight serial digits, a check digit and two letters. split cuts a number into
 * prefix, digits and suffix, and problem validates with it; advance and sequence count forward on
 * the digit text through addKeepingWidth, span counts between two numbers through difference, and
 * the key functions map rules to their stored text and back.
 */
#include "core/templates/FormNumbering.h"

#include <QRegularExpression>

namespace kdd {

namespace {

// Weights applied position by position to the eight serial digits in s10CheckDigit.
constexpr int kS10Weights[8] = {8, 6, 4, 2, 3, 5, 9, 7};

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// digits + n in the same width; none when the sum needs another digit.
// Works on the text, so pads with numbers longer than a machine integer
// count as well.
std::optional<QString> addKeepingWidth(const QString &digits, qint64 n)
{
    // Adds from the rightmost digit with a running carry. Example: "0998" plus 3 gives "1001",
    // while "999" plus 1 leaves a carry and gives none.
    QString out = digits;
    qint64 carry = n;
    for (qsizetype i = out.size() - 1; i >= 0 && carry > 0; --i) {
        const qint64 sum = (out.at(i).unicode() - '0') + carry % 10;
        carry = carry / 10 + sum / 10;
        out[i] = QChar(char16_t('0' + sum % 10));
    }
    if (carry > 0)
        return std::nullopt;
    return out;
}

// last - first for two digit texts of one width; none when negative or too
// large to count.
std::optional<qint64> difference(const QString &first, const QString &last)
{
    if (first.size() != last.size())
        return std::nullopt;
    // Shared leading digits are dropped so that only the differing tail is converted. Example:
    // "00120" to "00135" compares "20" with "35" and gives 15; tails longer than 18 digits are not
    // counted.
    qsizetype common = 0;
    while (common < first.size() && first.at(common) == last.at(common))
        ++common;
    const QString a = first.mid(common);
    const QString b = last.mid(common);
    if (a.isEmpty())
        return 0;
    if (a.size() > 18)
        return std::nullopt;
    const qint64 d = b.toLongLong() - a.toLongLong();
    if (d < 0)
        return std::nullopt;
    return d;
}

const QRegularExpression &s10Shape()
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]{2})([0-9]{8})([0-9])([A-Z]{2})$"));
    return re;
}

} // namespace

QString formNumberingKey(FormNumbering rule)
{
    switch (rule) {
    case FormNumbering::Plain:
        return QStringLiteral("plain");
    case FormNumbering::S10:
        return QStringLiteral("s10");
    case FormNumbering::None:
        break;
    }
    return QString();
}

FormNumbering formNumberingFromKey(const QString &key)
{
    // Case and surrounding blanks are ignored, and an unknown or empty key means no numbering.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("plain"))
        return FormNumbering::Plain;
    if (k == QLatin1String("s10"))
        return FormNumbering::S10;
    return FormNumbering::None;
}

QString formNumberingCaption(FormNumbering rule)
{
    switch (rule) {
    case FormNumbering::Plain:
        return QStringLiteral("顺序编号（末尾数字加一）");
    case FormNumbering::S10:
        return QStringLiteral("邮政国际编号（EMS，带校验位）");
    case FormNumbering::None:
        break;
    }
    return QStringLiteral("不自动编号");
}

int FormNumberRule::s10CheckDigit(const QString &serial)
{
    if (serial.size() != 8)
        return -1;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (!isAsciiDigit(serial.at(i)))
            return -1;
        sum += (serial.at(i).unicode() - '0') * kS10Weights[i];
    }
    // Example: serial 47312482 sums to 200, 200 % 11 is 2, so the check digit is 9. A remainder of
    // 1 maps to 0, and a remainder of 0 maps to 5.
    const int check = 11 - sum % 11;
    if (check == 10)
        return 0;
    if (check == 11)
        return 5;
    return check;
}

std::optional<FormNumberRule::Parts> FormNumberRule::split(const QString &number) const
{
    if (m_rule == FormNumbering::S10) {
        const auto m = s10Shape().match(number);
        if (!m.hasMatch())
            return std::nullopt;
        // For S10 the suffix holds the check digit followed by the two letters; problem and
        // advance both rely on that.
        return Parts{m.captured(1), m.captured(2), m.captured(3) + m.captured(4)};
    }
    // Plain numbers use their last run of digits: "AB0123X" splits into "AB", "0123" and "X", and
    // "A12B34" splits into "A12B", "34" and an empty suffix.
    qsizetype end = number.size();
    while (end > 0 && !isAsciiDigit(number.at(end - 1)))
        --end;
    if (end == 0)
        return std::nullopt;
    qsizetype begin = end;
    while (begin > 0 && isAsciiDigit(number.at(begin - 1)))
        --begin;
    return Parts{number.left(begin), number.mid(begin, end - begin), number.mid(end)};
}

QString FormNumberRule::problem(const QString &number, const QString &reference) const
{
    if (m_rule == FormNumbering::None)
        return QString();
    if (number.trimmed().isEmpty())
        return QStringLiteral("单号是空的");
    if (number != number.trimmed() || number.contains(QRegularExpression(QStringLiteral("\\s"))))
        return QStringLiteral("单号中不能有空格");
    const auto parts = split(number);
    if (m_rule == FormNumbering::S10) {
        if (!parts)
            return QStringLiteral("EMS 单号应为 2 个大写字母、9 位数字、2 个大写字母，例如 RA473124829CN");
        const int check = s10CheckDigit(parts->digits);
        if (check != parts->suffix.at(0).unicode() - '0')
            return QStringLiteral("单号的校验位不对（第 11 位应为 %1）").arg(check);
        return QString();
    }
    if (!parts)
        return QStringLiteral("单号中没有数字");
    // The reference applies only to plain numbers and only when it splits itself; the letters
    // around the digits and the digit width must match it.
    if (!reference.isEmpty()) {
        const auto ref = split(reference);
        if (ref && (ref->prefix != parts->prefix || ref->suffix != parts->suffix
                    || ref->digits.size() != parts->digits.size()))
            return QStringLiteral("单号与本模板的单号格式（%1）不一致").arg(reference);
    }
    return QString();
}

std::optional<QString> FormNumberRule::advance(const QString &number, qint64 steps, QString *why) const
{
    auto refuse = [why](const QString &text) -> std::optional<QString> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (m_rule == FormNumbering::None)
        return refuse(QStringLiteral("本模板不自动编号"));
    if (steps < 0)
        return refuse(QStringLiteral("单号只能向后编"));
    const QString bad = problem(number);
    if (!bad.isEmpty())
        return refuse(bad);
    const Parts parts = *split(number);
    const auto digits = addKeepingWidth(parts.digits, steps);
    if (!digits)
        return refuse(QStringLiteral("单号 %1 之后已没有 %2 个编号可用（位数用尽）").arg(number).arg(steps));
    // An S10 number gets a fresh check digit for its new serial in place of the old one.
    if (m_rule == FormNumbering::S10)
        return parts.prefix + *digits + QString::number(s10CheckDigit(*digits)) + parts.suffix.mid(1);
    return parts.prefix + *digits + parts.suffix;
}

QStringList FormNumberRule::sequence(const QString &first, int count, QString *why) const
{
    QStringList out;
    if (count <= 0)
        return out;
    // The last one first: a pad that runs out refuses the whole job.
    if (!advance(first, count - 1, why))
        return out;
    out.reserve(count);
    QString current = first;
    out.append(current);
    for (int i = 1; i < count; ++i) {
        // The earlier advance by count - 1 has already shown that every number up to the last fits
        // the width, so each single step here succeeds.
        current = *advance(current, 1);
        out.append(current);
    }
    return out;
}

std::optional<qint64> FormNumberRule::span(const QString &first, const QString &last) const
{
    if (m_rule == FormNumbering::None || !isValid(first) || !isValid(last))
        return std::nullopt;
    const Parts a = *split(first);
    const Parts b = *split(last);
    // S10 numbers compare their letters without the check digit, which changes with the serial.
    const QString suffixA = m_rule == FormNumbering::S10 ? a.suffix.mid(1) : a.suffix;
    const QString suffixB = m_rule == FormNumbering::S10 ? b.suffix.mid(1) : b.suffix;
    if (a.prefix != b.prefix || suffixA != suffixB)
        return std::nullopt;
    const auto d = difference(a.digits, b.digits);
    if (!d)
        return std::nullopt;
    // Counts both ends: equal numbers give 1, and a last number before the first gives none.
    return *d + 1;
}

} // namespace kdd
