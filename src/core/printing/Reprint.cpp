/*
 * Sends chosen pages of a logged job again. It first checks the range and that the kept spool file
 * still exists. It then resubmits that file with the job's original scheduler options plus a page
 * range for just those pages. The new job is logged as a reprint, with the receivers of those
 * pages renumbered from 1. The scheduler is called before the log, so a refused job writes no row;
 * a failed log write is only warned about and the job is still returned.
 */
#include "Reprint.h"

#include "PrintScheduler.h"
#include "core/storage/Database.h"
#include "core/util/Log.h"

#include <QFileInfo>

namespace kdd {

ScheduledJob reprintPages(Database &db, PrintScheduler &scheduler, const PrintLogEntry &original, int from, int to,
                          const QString &printer, const QStringList &numbers)
{
    // A job with no pages, or one the scheduler never accepted (jobId 0), has nothing to resend.
    if (original.pages <= 0 || original.jobId <= 0)
        throw PrintError(QStringLiteral("这个打印任务没有被打印机接受，没有可以重打的页。"));
    if (from < 1 || to < from || to > original.pages)
        throw PrintError(QStringLiteral("页码超出范围：这个打印任务共 %1 张，请在 1 到 %1 之间选择。").arg(original.pages));
    if (original.spoolFile.isEmpty() || !QFileInfo(original.spoolFile).isFile())
        throw PrintError(QStringLiteral("这个打印任务的打印文件已经不在了（超过保留期限后会删除），无法重打。"));

    SpoolDocument document;
    document.printer = printer.isEmpty() ? original.printer : printer;
    document.title = QStringLiteral("重打 %1 第 %2-%3 张").arg(original.jobName()).arg(from).arg(to);
    document.file = original.spoolFile;
    document.pages = to - from + 1;
    document.setOptionLines(original.jobOptions);
    // The same document, only the wanted pages of it.
    document.options.removeIf([](const QPair<QByteArray, QByteArray> &o) { return o.first == "page-ranges"; });
    // With from 3 and to 5, the job gets "page-ranges=3-5" and 3 pages. Any page range the
    // original carried was removed just above, so this one is the only one.
    document.options.append({QByteArray("page-ranges"), QByteArray::number(from) + '-' + QByteArray::number(to)});

    ScheduledJob job = scheduler.submit(document);
    // Only printer and id are taken from the scheduler's answer; the page count, file and options
    // come from the document sent, so the log keeps exactly what went out.
    job.pages = document.pages;
    job.spoolFile = document.file;
    job.options = document.optionLines();

    PrintLogEntry e;
    e.printer = job.printer;
    e.jobId = job.id;
    e.templateId = original.templateId;
    e.templateName = original.templateName;
    e.kind = PrintKind::Reprint;
    e.pages = job.pages;
    e.state = PrintLogEntry::State::Waiting;
    e.spoolFile = job.spoolFile;
    e.jobOptions = job.options;
    e.reprintOf = original.id;
    try {
        PrintLog log(db);
        QList<PrintLogPage> pages;
        for (const PrintLogPage &p : log.pages(original.id))
            if (p.page >= from && p.page <= to) {
                // The new job numbers its pages from 1. With from 3, original page 4 becomes page
                // 2 and takes numbers[1] when given, otherwise it keeps its old form number.
                const int page = p.page - from + 1;
                const QString number = page <= numbers.size() ? numbers.at(page - 1) : p.formNumber;
                pages.append({page, p.name, p.contact, p.mobile, number, p.waybillId});
            }
        log.record(e, pages);
    } catch (const DbError &error) {
        qCWarning(lcDb).noquote() << "print log not written for" << job.name() << ":" << error.message();
    }
    return job;
}

} // namespace kdd
