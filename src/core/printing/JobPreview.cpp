/*
 * Builds a preview by wiring the real job and item layers to a recording device and a private job
 * state. It runs prepare, one page per draft, and end, then sorts the recorded texts onto their
 * pages in paper coordinates.
 */
#include "JobPreview.h"

#include "DevicePrinters.h"
#include "DraftPrintSource.h"
#include "ItemPrinter.h"
#include "PrintJobState.h"

namespace kdd {

JobPreview previewJob(Database &db, const QList<WaybillDraft> &pages, const VisibleControls &visible,
                      const WalkPlan &plan, RecordingPrintDevice::Setup printer)
{
    JobPreview preview;
    if (pages.isEmpty())
        return preview;

    RecordingPrintDevice device(std::move(printer));
    // A state of its own: the preview holds no printer, so it neither waits
    // for nor blocks a real job, and never shows the printer set-up.
    PrintJobState state;
    DevicePrinters printers(device);
    ItemPrinter items(db, device, [&](const QString &text, const QString &) { preview.itemErrors << text; });
    // The source starts on the first draft, so PrintPrepare reads that draft; later drafts replace
    // it page by page.
    DraftPrintSource source(pages.first(), visible);
    PrintJob job(state, db, items, printers, source, [&](const JobMessage &m) { preview.messages << m; }, plan);

    job.PrintPrepare();
    preview.ready = state.printReady;
    preview.page = device.printerPage();
    // A job that could not be prepared still reports the sheet and the messages, but no page is
    // run.
    if (!preview.ready)
        return preview;
    preview.templateId = job.templateId();
    preview.xMove = job.xMove();
    preview.yMove = job.yMove();

    job.PrinterTransBegin();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // NewCheckPage is called only between drafts, never before the first one.
        if (i > 0)
            job.NewCheckPage();
        source.setDraft(pages.at(i));
        job.SendCheckToPrinter();
    }
    job.PrinterTransEnd();

    preview.page = device.printerPage();
    for (int i = 0; i < device.pages(); ++i)
        preview.pages.append(QList<PreviewText>());
    for (const RecordingPrintDevice::Text &t : device.texts())
        if (t.page >= 0 && t.page < preview.pages.size())
            preview.pages[t.page].append(
                PreviewText{preview.page.paperPoint(t.x, t.y), t.text, t.font, t.x, t.y});
    return preview;
}

} // namespace kdd
