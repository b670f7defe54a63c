/*
 * Drives a PrintJob through one multi-page document and turns how it ended into a BatchResult and
 * a message for the user. print sets each page's draft on the shared DraftPrintSource just before
 * asking the job to draw it. After every job step it reads PrintJobState::printReady and stops
 * early when that is cleared. printCopies reuses print with one draft for every index.
 * ReceiverPages rebuilds a single held draft for each index, and batchOutcomeText words the
 * outcomes that did not print.
 */
#include "BatchPrinter.h"

#include "core/printing/DraftPrintSource.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"

namespace kdd {

BatchPrinter::BatchPrinter(PrintJob &job, DraftPrintSource &source, PrintJobState &state)
    : m_job(job), m_source(source), m_state(state)
{
}

BatchResult BatchPrinter::print(int pages, const PageDraft &draftOf)
{
    // Only the Single kind becomes Batch; any other kind, such as Copies set by printCopies, is
    // kept.
    if (m_job.kind() == PrintKind::Single)
        m_job.setKind(PrintKind::Batch);
    BatchResult result;
    // Negative counts become zero, which returns Empty before any job step runs.
    result.total = qMax(0, pages);
    if (result.total == 0)
        return result;

    // The job checks the template of the first page.
    m_source.setDraft(draftOf(0));
    m_job.PrintPrepare();
    // printReady is the only signal a job step leaves, so it is checked after each call; that
    // stops the run before the next step.
    if (!m_state.printReady) {
        result.outcome = BatchResult::Outcome::NotReady;
        return result;
    }
    m_job.PrinterTransBegin();
    if (!m_state.printReady) {
        result.outcome = BatchResult::Outcome::PrinterFailed;
        return result;
    }
    for (int i = 0; i < result.total; ++i) {
        // Progress is asked before each page, and false abandons the whole document. Example: a
        // cancel at i=3 of 10 gives Cancelled with sent 3.
        if (m_progress && !m_progress(i, result.total)) {
            m_job.AbortPrint();
            result.outcome = BatchResult::Outcome::Cancelled;
            return result;
        }
        // A page's reference is valid only until the next draftOf call, so the source is set right
        // before that page is drawn.
        m_source.setDraft(draftOf(i));
        m_job.SendCheckToPrinter();
        if (!m_state.printReady) {   // the printer failed while drawing the page
            result.outcome = BatchResult::Outcome::PrinterFailed;
            return result;
        }
        result.sent = i + 1;
        // Page breaks come only between pages: 3 pages give 3 draws and 2 NewCheckPage calls.
        if (i + 1 < result.total) {
            m_job.NewCheckPage();
            if (!m_state.printReady) {
                result.outcome = BatchResult::Outcome::PrinterFailed;
                return result;
            }
        }
    }
    m_job.PrinterTransEnd();
    // PrinterTransEnd clears printReady either way; a failure abandoned the
    // document and said so.
    result.outcome = m_job.failed() ? BatchResult::Outcome::PrinterFailed : BatchResult::Outcome::Printed;
    // These are read whatever the outcome; logId stays 0 when the scheduler took no job.
    result.job = m_job.scheduledJob();
    result.logId = result.job.isValid() ? m_job.logId() : 0;
    result.reason = m_job.failureReason();
    // The final total/total report comes only after success, and its return value is ignored.
    if (result.printed() && m_progress)
        m_progress(result.total, result.total);
    return result;
}

BatchResult BatchPrinter::printCopies(const WaybillDraft &draft, int copies)
{
    m_job.setKind(PrintKind::Copies);
    // The lambda hands back the same draft for every index; it holds a reference, which stays
    // valid because print finishes before this returns.
    return print(copies, [&draft](int) -> const WaybillDraft & { return draft; });
}

ReceiverPages::ReceiverPages(const WaybillDraft &base, VisibleControls visible, QList<Receiver> receivers,
                             BatchPrintOptions options)
    : m_base(base), m_visible(std::move(visible)), m_receivers(std::move(receivers)), m_options(options)
{
}

const WaybillDraft &ReceiverPages::page(int index)
{
    // Each call starts from the base copy, so nothing of the previous receiver carries over; the
    // returned reference is overwritten by the next call.
    m_page = m_base;
    BatchFill::fillReceiver(m_page, m_receivers.at(index), m_options, m_visible);
    return m_page;
}

QString batchOutcomeText(const BatchResult &r, const std::function<QString(int index)> &name)
{
    // Gives "：" plus the receiver's name, or nothing when there is no callback or the name is
    // empty.
    const auto who = [&](int index) {
        const QString n = name ? name(index) : QString();
        return n.isEmpty() ? QString() : QStringLiteral("：") + n;
    };
    switch (r.outcome) {
    case BatchResult::Outcome::Printed:
    case BatchResult::Outcome::Empty:
    case BatchResult::Outcome::NotReady:
        return {};
    case BatchResult::Outcome::Cancelled:
        // Pages are drawn into a file first: a cancelled job never reached
        // the printer.
        return QStringLiteral("批量打印已取消，没有送出任何打印任务，打印机不会打印（共 %1 张，取消前已处理 %2 张）。")
            .arg(r.total)
            .arg(r.sent);
    case BatchResult::Outcome::PrinterFailed:
        // A reason from the scheduler takes precedence over the sent count.
        if (!r.reason.isEmpty())
            return QStringLiteral("打印机没有接受本次打印任务（共 %1 张），没有打印任何内容：%2\n"
                                  "请检查打印机后重新打印。")
                .arg(r.total)
                .arg(r.reason);
        if (r.sent == 0)
            return QStringLiteral("打印机出错，批量打印没有开始（共 %1 张），请检查打印机是否可用！").arg(r.total);
        // Every page was drawn, but the document failed at its end. %1 is used twice: as the total
        // and as the number of the last page.
        if (r.sent == r.total)
            return QStringLiteral("打印机出错，没有接收本次打印任务（共 %1 张都已送出，最后送出的是第 %1 张%2）。"
                                  "请检查打印机及已打出的快递单后重新打印！")
                .arg(r.total)
                .arg(who(r.total - 1));
        // Page numbers are 1-based, so who takes index sent-1. Example: total 10 and sent 4 name
        // page 4 as the last one sent and restart from page 5.
        return QStringLiteral("打印机出错，批量打印已中断！共 %1 张，出错前已送出 %2 张，最后送出的是第 %2 张%3。"
                              "打印任务已撤销，请检查打印机及已打出的快递单后，从第 %4 张起重新打印。")
            .arg(r.total)
            .arg(r.sent)
            .arg(who(r.sent - 1))
            .arg(r.sent + 1);
    }
    // Reached only for an outcome outside the enum.
    return {};
}

} // namespace kdd
