#pragma once

#include "WalkPlan.h"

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

    PrintJob(PrintJobState &state, Database &db, ItemPrinter &items, PrinterSetupHost &printers,
             WaybillSource &source, MessageSink showMessage, const WalkPlan &plan = entryWalkPlan());

    // The job's name in the spooler.
    void setDocumentName(const QString &name) { m_documentName = name; }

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

    // The job context PrintPrepare filled.
    int templateId() const { return m_templateId; }
    int xMove() const { return m_xMove; }
    int yMove() const { return m_yMove; }

private:
    void tell(const QString &text, JobMessage::Kind kind = JobMessage::Kind::Information,
              const QString &caption = QStringLiteral("提示"));
    void printerFailed();
    bool blockWanted(WalkStep::Block block) const;
    void printStep(const WalkStep &step);

    PrintJobState &m_state;
    Database &m_db;
    ItemPrinter &m_items;
    PrinterSetupHost &m_printers;
    WaybillSource &m_source;
    MessageSink m_showMessage;
    WalkPlan m_plan;
    QString m_documentName = QStringLiteral("快递单");

    int m_templateId = 0;
    int m_xMove = 0;
    int m_yMove = 0;
    bool m_failed = false;
};

} // namespace kdd
