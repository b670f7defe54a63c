#pragma once

#include "core/templates/FormNumbering.h"

#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// A template's form numbering: its rule, the number on the next form in
// the printer ("下一张单号") and, when the seller set it, the last number of
// the pad.
struct FormNumberSetting
{
    FormNumbering rule = FormNumbering::None;
    QString next;
    QString last;

    bool numbers() const { return rule != FormNumbering::None && !next.isEmpty(); }
};

// The numbers for one print job, decided before it is drawn.
struct FormNumberPlan
{
    QStringList numbers;   // one per page, empty when the template does not number
    QString problem;       // why the job must not print ("" when it may)

    bool ok() const { return problem.isEmpty(); }
    QString first() const { return numbers.isEmpty() ? QString() : numbers.first(); }
    QString lastNumber() const { return numbers.isEmpty() ? QString() : numbers.last(); }
};

// What printing one waybill does with its form number box.
struct SingleFormNumber
{
    QString number;    // the number the form carries ("" when none)
    bool taken = false;   // the box was empty: the template's next number
    QString warning;   // a typed number that breaks the template's rule (the seller may go on)
    QString problem;   // the job must not print (the pad has run out)
};

// Keeps each template's form numbering in the database (FormNumbers).
// Numbers are consumed only by what the print scheduler accepted: planning
// a job changes nothing. Throws DbError.
class FormNumberStore
{
public:
    explicit FormNumberStore(Database &db) : m_db(db) {}

    FormNumberSetting setting(int templateId);
    // Why the setting cannot be stored ("" when it can): numbers that break
    // the rule, or a last number before the next one.
    static QString problem(const FormNumberSetting &setting);
    // Stores the setting; throws DbError, and refuses (false, with why) a
    // setting that has a problem.
    bool save(int templateId, const FormNumberSetting &setting, QString *why = nullptr);

    // Numbers for pages forms from first (empty: the template's next
    // number); a problem when first breaks the rule or the job would run
    // past the pad's last number. Without a rule (or without a next number
    // and no first) the plan has no numbers and no problem.
    FormNumberPlan plan(int templateId, int pages, const QString &first = QString());

    // The form number of a single print whose box holds typed.
    SingleFormNumber forSinglePrint(int templateId, const QString &typed);

    // pages forms from first came out of the printer: the next number moves
    // past them, never back (another job may have moved it further).
    // Numbers of another pad than the template's leave it alone.
    void consume(int templateId, const QString &first, int pages);
    // A job's forms that never printed (it was cancelled) are the next
    // ones again: the next number goes back to back, but only while it is
    // still expected (what that job left). True when it went back.
    bool giveBack(int templateId, const QString &expected, const QString &back);

private:
    Database &m_db;
};

} // namespace kdd
