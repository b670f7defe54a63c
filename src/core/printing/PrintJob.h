#pragma once

#include "PrintLog.h"
#include "ScheduledJob.h"
#include "WalkPlan.h"

#include <QList>
#include <QString>

#include <functional>

namespace kdd {

class Database;
class ItemPrinter;
class PrintDevice;
class PrinterSetupHost;
class WaybillSource;
struct PrintJobState;

// A message the job shows the user.
struct JobMessage
{
    enum class Kind { Information, Error };
    QString text;
    QString caption;
    Kind kind = Kind::Information;
    // The printer failed and the open document was abandoned (callers that
    // print many pages say more about it themselves).
    bool printerFailure = false;
};

// The job layer: prepares a print job for the waybill a window shows, opens
// and closes the printer document and walks the window's controls, handing
// each text to the item layer. Callers run PrintPrepare, PrinterTransBegin,
// then SendCheckToPrinter once per page with NewCheckPage between pages, then
// PrinterTransEnd; while the shared printReady is false every step after
// PrintPrepare does nothing, so a failed preparation needs no error path.
class PrintJob
{
public:
    using MessageSink = std::function<void(const JobMessage &)>;
    // Told of a job the scheduler accepted.
    using SubmittedSink = std::function<void(const ScheduledJob &)>;

    PrintJob(PrintJobState &state, Database &db, ItemPrinter &items, PrinterSetupHost &printers,
             WaybillSource &source, MessageSink showMessage, const WalkPlan &plan = entryWalkPlan());

    // The job's name in the spooler.
    void setDocumentName(const QString &name) { m_documentName = name; }
    // What the job prints, for the print log (single by default).
    void setKind(PrintKind kind) { m_kind = kind; }
    void setOnSubmitted(SubmittedSink sink) { m_onSubmitted = std::move(sink); }
    PrintKind kind() const { return m_kind; }

    void PrintPrepare();
    void PrinterTransBegin();
    void SendCheckToPrinter();
    void NewCheckPage();
    void PrinterTransEnd();
    // Abandons the open document: nothing of it reaches the spooler, and the
    // job is no longer ready.
    void AbortPrint();

    // The printer failed since PrintPrepare and the document was abandoned.
    bool failed() const { return m_failed; }
    // Why the scheduler refused or lost the job (its own words), when it did.
    const QString &failureReason() const { return m_failureReason; }
    // The scheduler's job of the last document ended (not valid for a file).
    const ScheduledJob &scheduledJob() const { return m_scheduled; }
    // The print log row of the last job ended, 0 without one.
    qint64 logId() const { return m_logId; }

    // The job context PrintPrepare filled.
    int templateId() const { return m_templateId; }
    int xMove() const { return m_xMove; }
    int yMove() const { return m_yMove; }

private:
    void tell(const QString &text, JobMessage::Kind kind = JobMessage::Kind::Information,
              const QString &caption = QStringLiteral("提示"));
    void printerFailed(const QString &reason = {});
    void recordPage();
    void writeLog(PrintLogEntry::State state, const QString &reason);
    bool blockWanted(WalkStep::Block block) const;
    void printStep(const WalkStep &step);

    PrintJobState &m_state;
    Database &m_db;
    ItemPrinter &m_items;
    PrinterSetupHost &m_printers;
    WaybillSource &m_source;
    MessageSink m_showMessage;
    SubmittedSink m_onSubmitted;
    WalkPlan m_plan;
    QString m_documentName = QStringLiteral("快递单");

    int m_templateId = 0;
    int m_xMove = 0;
    int m_yMove = 0;
    bool m_failed = false;
    QString m_failureReason;
    PrintKind m_kind = PrintKind::Single;
    QList<PrintLogPage> m_pages;
    ScheduledJob m_scheduled;
    qint64 m_logId = 0;
};

} // namespace kdd
