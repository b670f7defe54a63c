#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kdd {

// How the numbers pre-printed on a courier's pad of forms follow each other.
// Plain: the last run of digits counts up by one and keeps its width and
// leading zeros; letters before and after it stay as they are.
// S10: the postal services' item numbers (EMS): two letters, an eight-digit
// serial, a check digit and two letters, e.g. RA473124829CN.
enum class FormNumbering { None = 0, Plain = 1, S10 = 2 };

// The rule as stored ("plain", "s10", "" for none) and back; unknown texts
// read as none.
QString formNumberingKey(FormNumbering rule);
FormNumbering formNumberingFromKey(const QString &key);
// The rule's name in the windows.
QString formNumberingCaption(FormNumbering rule);

// Checks and counts form numbers by one rule. Every function is pure: the
// next number to print is kept with the template (FormNumberStore).
class FormNumberRule
{
public:
    explicit FormNumberRule(FormNumbering rule) : m_rule(rule) {}

    FormNumbering kind() const { return m_rule; }

    // Why number does not follow the rule ("" when it does). Plain numbers
    // need a run of digits; given a reference number of the same pad, they
    // must also have its letters and width. S10 numbers need their shape and
    // a right check digit.
    QString problem(const QString &number, const QString &reference = QString()) const;
    bool isValid(const QString &number) const { return problem(number).isEmpty(); }

    // The number steps forms after number; none (with why) when the pad's
    // numbering would run out of digits (a plain 999 or an S10 serial past
    // 99999999).
    std::optional<QString> advance(const QString &number, qint64 steps, QString *why = nullptr) const;
    // count numbers from first on; empty (with why) when they run out.
    QStringList sequence(const QString &first, int count, QString *why = nullptr) const;

    // How many forms lie from first to last, both counted (1 when equal);
    // none when they are not of one pad or last comes before first.
    std::optional<qint64> span(const QString &first, const QString &last) const;

    // The S10 check digit of an eight-digit serial (weights 8 6 4 2 3 5 9 7;
    // 11 - sum mod 11, where 10 gives 0 and 11 gives 5); -1 for anything
    // but eight digits.
    static int s10CheckDigit(const QString &serial);

private:
    struct Parts
    {
        QString prefix;
        QString digits;
        QString suffix;
    };
    // The number cut around its counting digits.
    std::optional<Parts> split(const QString &number) const;

    FormNumbering m_rule;
};

} // namespace kdd
