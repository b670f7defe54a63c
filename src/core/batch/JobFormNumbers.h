#pragma once

#include "BatchPrinter.h"
#include "core/entry/WaybillDraft.h"
#include "core/templates/FormNumberStore.h"

#include <QString>
#include <QStringList>

namespace kdd {

class Database;
struct PrintLogEntry;

// The form numbers of one batch or copies job: planned from the template's
// next number (or a number the seller gives) before anything is drawn, put
// into each page's form number box (zdPJBH: printed when the template has
// that item, and kept in the print log), and consumed afterwards for the
// pages the scheduler accepted only. Throws DbError.
class JobFormNumbers
{
public:
    JobFormNumbers(Database &db, int templateId) : m_db(db), m_templateId(templateId) {}

    // Plans pages numbers from first (empty: the template's next number).
    // False when the job must not print: problem() says why (the pad runs
    // out, first breaks the rule). A template without numbering plans no
    // numbers and is fine.
    bool plan(int pages, const QString &first = QString());
    const QString &problem() const { return m_plan.problem; }
    const QStringList &numbers() const { return m_plan.numbers; }
    bool numbering() const { return !m_plan.numbers.isEmpty(); }
    // "本批单号：RA473124829CN – RA473124877CN"; empty without numbers.
    QString rangeText() const;
    static QString rangeText(const QStringList &numbers);

    // The pages of pages, each with its number in the form number box.
    BatchPrinter::PageDraft numbered(BatchPrinter::PageDraft pages);

    // The job is over: the template's next number moves past the accepted
    // pages (none for a refused or cancelled job). Returns how many.
    int consume(const BatchResult &result, bool fileCounts = false);

    // Pages the scheduler accepted: all of a printed job; for a file
    // (fileCounts) a written file counts as accepted.
    static int acceptedPages(const BatchResult &result, bool fileCounts = false);

    // A logged job was cancelled after the printer took completed pages:
    // the numbers of the forms it never printed go back to the template,
    // unless another job has moved the template's numbers since. Returns
    // the template's next number when it was given back.
    static QString giveBack(Database &db, const PrintLogEntry &entry, int completed);

private:
    Database &m_db;
    int m_templateId;
    FormNumberPlan m_plan;
    BatchPrinter::PageDraft m_pages;
    WaybillDraft m_page;
};

} // namespace kdd
