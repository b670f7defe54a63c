#include "RenumberedReprint.h"

#include "PrintedWaybills.h"
#include "core/printing/PrintLog.h"
#include "core/printing/PrintScheduler.h"
#include "core/printing/Reprint.h"
#include "core/storage/Database.h"
#include "core/templates/FormNumberStore.h"
#include "core/util/Log.h"

namespace kdd {

RenumberedReprint reprintRenumbered(Database &db, PrintScheduler &scheduler, const PrintLogEntry &original, int from,
                                    int to, const QString &printer, const QString &firstNumber)
{
    RenumberedReprint out;
    const int count = to - from + 1;
    const QString first = firstNumber.trimmed();
    if (!first.isEmpty() && count > 0 && from >= 1 && to <= original.pages) {
        FormNumberStore store(db);
        if (store.setting(original.templateId).rule != FormNumbering::None) {
            const FormNumberPlan plan = store.plan(original.templateId, count, first);
            if (!plan.ok())
                throw PrintError(plan.problem);
            out.numbers = plan.numbers;
        }
    }
    out.job = reprintPages(db, scheduler, original, from, to, printer, out.numbers);
    if (out.numbers.isEmpty())
        return out;
    // The job is in the scheduler: a failure to note it is logged, never
    // reported as a failed print.
    try {
        FormNumberStore(db).consume(original.templateId, out.numbers.first(), count);
        QList<int> ids;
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
