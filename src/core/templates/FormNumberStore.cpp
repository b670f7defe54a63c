/*
 * Reads and writes a template's form numbering row in FormNumbers and turns it into numbers for
 * print jobs, with FormNumberRule doing all parsing and counting. setting feeds plan,
 * forSinglePrint and consume. plan only computes; consume moves the stored next number forward
 * after printing, and giveBack moves it back only when no other job has moved it since.
 */
#include "core/templates/FormNumberStore.h"

#include "core/storage/Database.h"

namespace kdd {

namespace {
// A null text binds as NULL; the columns hold empty texts.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

FormNumberSetting FormNumberStore::setting(int templateId)
{
    const RowSet rows = m_db.openQuery(
        QStringLiteral("select Rule, NextNumber, LastNumber from FormNumbers where CheckTypeID=?"), {templateId});
    FormNumberSetting s;
    // No row gives the default setting, which has no rule and so numbers nothing.
    if (rows.isEmpty())
        return s;
    s.rule = formNumberingFromKey(rows.text(QStringLiteral("Rule")));
    s.next = rows.text(QStringLiteral("NextNumber")).trimmed();
    s.last = rows.text(QStringLiteral("LastNumber")).trimmed();
    return s;
}

QString FormNumberStore::problem(const FormNumberSetting &setting)
{
    const FormNumberRule rule(setting.rule);
    if (setting.rule == FormNumbering::None)
        return QString();
    if (!setting.next.isEmpty()) {
        const QString bad = rule.problem(setting.next);
        if (!bad.isEmpty())
            return QStringLiteral("下一张单号：") + bad;
    }
    // The next number is checked alone, and the last is checked with next as its reference, so
    // under the plain rule it must share next's letters and width; span then refuses a last number
    // that lies before next.
    if (!setting.last.isEmpty()) {
        const QString bad = rule.problem(setting.last, setting.next);
        if (!bad.isEmpty())
            return QStringLiteral("本本最后一张单号：") + bad;
        if (!setting.next.isEmpty() && !rule.span(setting.next, setting.last))
            return QStringLiteral("本本最后一张单号在下一张单号之前");
    }
    return QString();
}

bool FormNumberStore::save(int templateId, const FormNumberSetting &setting, QString *why)
{
    const QString bad = problem(setting);
    if (!bad.isEmpty()) {
        if (why)
            *why = bad;
        return false;
    }
    // Deleting and then inserting in one transaction replaces the row whether one existed or not.
    Database::Transaction tx(m_db);
    m_db.execCommand(QStringLiteral("delete from FormNumbers where CheckTypeID=?"), {templateId});
    m_db.execCommand(
        QStringLiteral("insert into FormNumbers (CheckTypeID, Rule, NextNumber, LastNumber) values (?,?,?,?)"),
        {templateId, notNull(formNumberingKey(setting.rule)), notNull(setting.next), notNull(setting.last)});
    tx.commit();
    return true;
}

FormNumberPlan FormNumberStore::plan(int templateId, int pages, const QString &first)
{
    FormNumberPlan p;
    const FormNumberSetting s = setting(templateId);
    if (s.rule == FormNumbering::None || pages <= 0)
        return p;
    // A typed first number wins over the stored next one; with neither, the plan has no numbers
    // and no problem.
    const QString start = first.trimmed().isEmpty() ? s.next : first.trimmed();
    if (start.isEmpty())
        return p;
    const FormNumberRule rule(s.rule);
    const QString bad = rule.problem(start);
    if (!bad.isEmpty()) {
        p.problem = QStringLiteral("单号 %1 不符合本模板的编号规则：%2").arg(start, bad);
        return p;
    }
    QString why;
    p.numbers = rule.sequence(start, pages, &why);
    if (p.numbers.isEmpty()) {
        p.problem = why;
        return p;
    }
    // The pad's end only binds numbers of that pad.
    if (!s.last.isEmpty()) {
        // span counts both ends: start 0100 and last 0102 leave 3 forms, so a 5-page job is
        // refused. When start lies after last, the reverse span exists and the pad is used up.
        // When neither span exists, the numbers belong to another pad and its last number does not
        // apply.
        if (const auto left = rule.span(start, s.last)) {
            if (*left < pages) {
                p.problem = QStringLiteral("本本快递单只剩 %1 张（%2 – %3），不够打印 %4 张，请换上新的一本并设定下一张单号")
                                .arg(*left)
                                .arg(start, s.last)
                                .arg(pages);
                p.numbers.clear();
            }
        } else if (rule.span(s.last, start)) {
            p.problem = QStringLiteral("单号 %1 已超出本本最后一张单号 %2，请换上新的一本并设定下一张单号").arg(start, s.last);
            p.numbers.clear();
        }
    }
    return p;
}

SingleFormNumber FormNumberStore::forSinglePrint(int templateId, const QString &typed)
{
    SingleFormNumber out;
    const QString number = typed.trimmed();
    const FormNumberSetting s = setting(templateId);
    // A typed number prints as typed, and a broken rule is only a warning; the stored next number
    // serves as the format reference.
    if (!number.isEmpty()) {
        out.number = number;
        if (s.rule != FormNumbering::None) {
            const QString bad = FormNumberRule(s.rule).problem(number, s.next);
            if (!bad.isEmpty())
                out.warning = QStringLiteral("单号 %1 不符合本模板的编号规则：%2").arg(number, bad);
        }
        return out;
    }
    const FormNumberPlan p = plan(templateId, 1);
    if (!p.ok()) {
        out.problem = p.problem;
        return out;
    }
    out.number = p.first();
    // taken stays false when the template numbers nothing or has no next number, because the plan
    // is then empty.
    out.taken = !out.number.isEmpty();
    return out;
}

void FormNumberStore::consume(int templateId, const QString &first, int pages)
{
    if (pages <= 0 || first.trimmed().isEmpty())
        return;
    Database::Transaction tx(m_db);
    const FormNumberSetting s = setting(templateId);
    if (s.rule == FormNumbering::None)
        return;
    const FormNumberRule rule(s.rule);
    // after is the number that follows the last printed form: first 0100 with 3 pages gives 0103.
    const auto after = rule.advance(first.trimmed(), pages);
    if (!after)
        return;
    // Never back: only when the current next number is empty or not past
    // the new one. A number of another pad (its letters or width differ)
    // leaves the setting as it is.
    if (!s.next.isEmpty()) {
        if (!rule.problem(*after, s.next).isEmpty())
            return;
        // span is 1 when next already equals after, and it is missing when after lies before next;
        // both cases leave next unchanged.
        const auto forward = rule.span(s.next, *after);
        if (!forward || *forward <= 1)
            return;
    }
    m_db.execCommand(QStringLiteral("update FormNumbers set NextNumber=? where CheckTypeID=?"), {*after, templateId});
    tx.commit();
}

bool FormNumberStore::giveBack(int templateId, const QString &expected, const QString &back)
{
    if (expected.isEmpty() || back.isEmpty())
        return false;
    // The extra NextNumber condition makes this a compare-and-set: if another job has moved the
    // number since, no row matches and false is returned.
    return m_db.execCommand(QStringLiteral("update FormNumbers set NextNumber=? where CheckTypeID=? and NextNumber=?"),
                            {back, templateId, expected})
        > 0;
}

} // namespace kdd
