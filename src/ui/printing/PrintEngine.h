#pragma once

#include "PrinterSetupCommand.h"
#include "printer/QPrinterDevice.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"

#include <memory>

class QWidget;

namespace kdd {
class Database;
class WaybillSource;
} // namespace kdd

namespace kdd::ui {

// Shows a job's messages and the item layer's errors through Messages.
PrintJob::MessageSink jobMessagesToUser(QWidget *parent);
ItemPrinter::ErrorReporter itemErrorsToUser(QWidget *parent);

// What the main window holds for printing: the job flags, the printer, the
// item layer (printItem and the drawing primitives) and the printer set-up
// command. The entry window and design mode make their jobs from it, so one
// job runs at a time.
class PrintEngine
{
public:
    PrintEngine(Database &db, QWidget *parent);

    PrintJobState &state() { return m_state; }
    QPrinterDevice &device() { return m_device; }
    ItemPrinter &items() { return m_items; }
    PrinterSetupCommand &printerSetup() { return m_setup; }

    // Told of every job the scheduler accepted from a job of makeJob (the
    // main window shows its name).
    void setOnSubmitted(PrintJob::SubmittedSink sink) { m_onSubmitted = std::move(sink); }
    const PrintJob::SubmittedSink &onSubmitted() const { return m_onSubmitted; }

    // A job printing the waybill of source (reading the template row through
    // db, the window's own connection) with the given walk.
    std::unique_ptr<PrintJob> makeJob(Database &db, WaybillSource &source,
                                      const WalkPlan &plan = entryWalkPlan());

private:
    QWidget *m_parent;
    PrintJobState m_state;
    QPrinterDevice m_device;
    ItemPrinter m_items;
    PrinterSetupCommand m_setup;
    PrintJob::SubmittedSink m_onSubmitted;
};

} // namespace kdd::ui
