#pragma once

#include "BatchFill.h"
#include "ReceiverList.h"
#include "core/entry/WaybillDraft.h"
#include "core/printing/ScheduledJob.h"
#include "core/templates/VisibleControls.h"

#include <QList>
#include <QString>

#include <functional>

namespace kdd {

class DraftPrintSource;
class PrintJob;
struct PrintJobState;

// How a batch job ended.
struct BatchResult
{
    enum class Outcome {
        Printed,         // every page reached the printer as one document
        Empty,           // nothing to print; no job was started
        NotReady,        // the job could not start (no template, no printer, set-up cancelled)
        Cancelled,       // the user stopped it; the document was abandoned
        PrinterFailed,   // the printer failed; the document was abandoned
    };
    Outcome outcome = Outcome::Empty;
    int total = 0;
    // Pages drawn completely before the job ended (all of them when printed).
    int sent = 0;
    // The scheduler's job when it accepted the document (not for a file).
    ScheduledJob job;
    // Its print log row (0 without one).
    qint64 logId = 0;
    // The scheduler's words when it refused or lost the job.
    QString reason;

    bool printed() const { return outcome == Outcome::Printed; }
};

// Prints many waybills as one printer document, one page each, through the
// job layer: PrintPrepare, PrinterTransBegin, SendCheckToPrinter for each
// page with NewCheckPage between pages, PrinterTransEnd. Between pages it
// reports progress and may be cancelled; cancelling or a printer failure
// abandons the whole document, so nothing half-printed is ever reported as
// done.
class BatchPrinter
{
public:
    // sent pages of total so far; returning false cancels the job.
    using Progress = std::function<bool(int sent, int total)>;
    // The waybill of page index (valid until the next call).
    using PageDraft = std::function<const WaybillDraft &(int index)>;

    BatchPrinter(PrintJob &job, DraftPrintSource &source, PrintJobState &state);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    BatchResult print(int pages, const PageDraft &draftOf);
    // N copies of one waybill.
    BatchResult printCopies(const WaybillDraft &draft, int copies);

private:
    PrintJob &m_job;
    DraftPrintSource &m_source;
    PrintJobState &m_state;
    Progress m_progress;
};

// The pages of a batch list: the entry window's waybill with one receiver
// after another written in. Only the page being printed is held, so a long
// list costs no more memory than its rows.
class ReceiverPages
{
public:
    ReceiverPages(const WaybillDraft &base, VisibleControls visible, QList<Receiver> receivers,
                  BatchPrintOptions options);

    int count() const { return int(m_receivers.size()); }
    const Receiver &receiver(int index) const { return m_receivers.at(index); }
    const WaybillDraft &page(int index);
    BatchPrinter::PageDraft pages()
    {
        return [this](int index) -> const WaybillDraft & { return page(index); };
    }

private:
    WaybillDraft m_base;
    VisibleControls m_visible;
    QList<Receiver> m_receivers;
    BatchPrintOptions m_options;
    WaybillDraft m_page;
};

// What to tell the user after a batch job that did not print (empty text
// when there is nothing to say). name gives a page's receiver for the text.
QString batchOutcomeText(const BatchResult &result, const std::function<QString(int index)> &name = {});

} // namespace kdd
