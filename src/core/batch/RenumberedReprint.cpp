/*
 * Decides whether a template's pages can be reprinted onto other form numbers, and runs such a
 * reprint. reprintRenumbered plans the numbers before sending, sends the pages through
 * reprintPages, and only then consumes the numbers in FormNumberStore and renumbers the saved
 * waybills of those pages.
 */
#include "RenumberedReprint.h"

#include "PrintedWaybills.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/printing/Reprint.h"
#include "core/storage/Database.h"
#include "core/templates/FormNumberStore.h"
#include "core/templates/TemplateStore.h"
#include "core/util/Log.h"

namespace kdd {

bool canRenumberReprint(Database &db, int templateId, QString *why)
{
    QString reason;
    // The first check that fails gives the reason; why is always written, empty when renumbering
    // is allowed.
    if (FormNumberStore(db).setting(templateId).rule == FormNumbering::None)
        reason = QStringLiteral("这个模板没有设定单号规则，重打的快递单不能重新编号");
    else if (TemplateStore(db).printItem(templateId, QStringLiteral("ZDPJBH")))
        reason = QStringLiteral("这个模板的单号由程序印在快递单上，重打的页印的是原来的单号，不能重新编号");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

RenumberedReprint reprintRenumbered(Database &db, PrintScheduler &scheduler, const PrintLogEntry &original, int from,
                                    int to, const QString &printer, const QString &firstNumber)
{
    RenumberedReprint out;
    const int count = to - from + 1;
    const QString first = firstNumber.trimmed();
    // Renumbering only happens with a number and pages inside 1..original.pages; otherwise numbers
    // stays empty and the pages are reprinted as they were. Example: from 3, to 5 plans three
    // numbers starting at firstNumber.
    if (!first.isEmpty() && count > 0 && from >= 1 && to <= original.pages) {
        QString why;
        if (!canRenumberReprint(db, original.templateId, &why))
            throw PrintError(why);
        const FormNumberPlan plan = FormNumberStore(db).plan(original.templateId, count, first);
        if (!plan.ok())
            throw PrintError(plan.problem);
        out.numbers = plan.numbers;
    }
    out.job = reprintPages(db, scheduler, original, from, to, printer, out.numbers);
    if (out.numbers.isEmpty())
        return out;
    // The job is in the scheduler: a failure to note it is logged, never
    // reported as a failed print.
    try {
        // Reached only after the scheduler took the job, so a refused job does not move the
        // template's next number.
        FormNumberStore(db).consume(original.templateId, out.numbers.first(), count);
        QList<int> ids;
        // IDs come in the log's page order, limited to from..to; only positive IDs (pages with a
        // saved waybill) count as renumbered.
        for (const PrintLogPage &p : PrintLog(db).pages(original.id))
            if (p.page >= from && p.page <= to)
                ids.append(p.waybillId);
        PrintedWaybills(db).renumber(ids, out.numbers);
        for (int id : std::as_const(ids))
            out.renumbered += id > 0 ? 1 : 0;
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "reprint numbers not stored for" << out.job.name() << ":" << e.message();
    }
    return out;
}

} // namespace kdd
