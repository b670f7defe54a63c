/*
 * Follows a job's form numbers through FormNumberStore from plan to use. plan keeps the store's
 * FormNumberPlan, and numbered wraps a page source so each page carries its planned number. After
 * the job, consume advances the template's numbers by the pages that were accepted. giveBack
 * separately returns the unprinted numbers of a logged job that was cancelled.
 */
#include "JobFormNumbers.h"

#include "core/printing/PrintLog.h"
#include "core/storage/Database.h"

namespace kdd {

namespace {
const QString kNumberBox = QStringLiteral("zdPJBH");
} // namespace

bool JobFormNumbers::plan(int pages, const QString &first)
{
    // Replaces any earlier plan; numbers() and numbering() reflect this call.
    m_plan = FormNumberStore(m_db).plan(m_templateId, pages, first);
    return m_plan.ok();
}

QString JobFormNumbers::rangeText(const QStringList &numbers)
{
    if (numbers.isEmpty())
        return {};
    if (numbers.size() == 1)
        return QStringLiteral("本批单号：") + numbers.first();
    return QStringLiteral("本批单号：%1 – %2").arg(numbers.first(), numbers.last());
}

QString JobFormNumbers::rangeText() const
{
    return rangeText(m_plan.numbers);
}

BatchPrinter::PageDraft JobFormNumbers::numbered(BatchPrinter::PageDraft pages)
{
    // Without planned numbers, the page source passes through unchanged.
    if (!numbering())
        return pages;
    m_pages = std::move(pages);
    // Each page is copied into m_page before the number is written, so the caller's page stays
    // untouched. An index beyond the plan keeps the page's own box.
    return [this](int index) -> const WaybillDraft & {
        m_page = m_pages(index);
        if (index >= 0 && index < m_plan.numbers.size())
            m_page.setText(kNumberBox, m_plan.numbers.at(index));
        return m_page;
    };
}

int JobFormNumbers::acceptedPages(const BatchResult &result, bool fileCounts)
{
    if (!result.printed())
        return 0;
    // A printed job counts only with a scheduled job, or when fileCounts lets a written file
    // count.
    return result.job.isValid() || fileCounts ? result.sent : 0;
}

int JobFormNumbers::consume(const BatchResult &result, bool fileCounts)
{
    // Capped at the plan's size, and counted from the first planned number.
    const int accepted = qMin(acceptedPages(result, fileCounts), int(m_plan.numbers.size()));
    if (accepted > 0)
        FormNumberStore(m_db).consume(m_templateId, m_plan.numbers.first(), accepted);
    return accepted;
}

QString JobFormNumbers::giveBack(Database &db, const PrintLogEntry &entry, int completed)
{
    // If completed equals the page count, every form printed and nothing goes back.
    if (completed < 0 || completed >= entry.pages)
        return {};
    const QList<PrintLogPage> pages = PrintLog(db).pages(entry.id);
    // The log must hold every page. The first unprinted form is at index completed: 10 pages with
    // 4 completed give pages[4].
    if (pages.size() != entry.pages || completed >= pages.size())
        return {};
    const QString unprinted = pages.at(completed).formNumber;
    if (unprinted.isEmpty())
        return {};
    FormNumberStore store(db);
    const FormNumberSetting s = store.setting(entry.templateId);
    if (s.rule == FormNumbering::None)
        return {};
    // Advancing one step from the last logged number gives the next number this job left on the
    // template.
    const auto after = FormNumberRule(s.rule).advance(pages.last().formNumber, 1);
    // Only while the template's next number is still the one this job left.
    if (!after || *after != s.next)
        return {};
    // If the store refuses, nothing was given back and the result is empty.
    if (!store.giveBack(entry.templateId, *after, unprinted))
        return {};
    return unprinted;
}

} // namespace kdd
