/*
 * Runs one print job for the waybill a window shows. PrintPrepare clears the per-job state, checks
 * the template choice and the printers, reads the template's whole-print offsets, sets the
 * orientation, optionally runs the printer set-up, and starts the item layer's job. Every later
 * step returns at once while the shared printReady is false. A device exception goes through
 * printerFailed, which abandons the document, clears printReady, ends the item job and tells the
 * user. SendCheckToPrinter walks the plan's steps and records the page's receiver; PrinterTransEnd
 * takes the scheduler's job from the device and writes the print log row.
 */
#include "PrintJob.h"

#include "ItemPrinter.h"
#include "PrintDevice.h"
#include "PrintJobState.h"
#include "PrintScheduler.h"
#include "PrinterSetupHost.h"
#include "WaybillSource.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include "core/entry/WaybillControls.h"

namespace kdd {

namespace {

const QString kPrinterError = QStringLiteral("打印出错，请检查打印机是否可用！");

// Each line of a multi-line box prints as a line of its own.
QString joinBoxLines(const QString &text)
{
    // Text without a line feed is returned unchanged. Otherwise each line feed becomes "##" and
    // carriage returns are dropped, so "a\r\nb" becomes "a##b".
    if (!text.contains(QLatin1Char('\n')))
        return text;
    QString joined = text;
    joined.replace(QLatin1Char('\n'), QStringLiteral("##"));
    joined.remove(QLatin1Char('\r'));
    return joined;
}

// The receiver box that holds a party field, by the form's catalogue.
QString receiverControl(PartyField field)
{
    // The first matching control wins. The name is empty when no receiver control has that field.
    for (const WaybillControl &c : WaybillControls::all())
        if (c.block == WaybillBlock::Receiver && c.field == field)
            return c.name;
    return {};
}

} // namespace

PrintJob::PrintJob(PrintJobState &state, Database &db, ItemPrinter &items, PrinterSetupHost &printers,
                   WaybillSource &source, MessageSink showMessage, const WalkPlan &plan)
    : m_state(state), m_db(db), m_items(items), m_printers(printers), m_source(source),
      m_showMessage(std::move(showMessage)), m_plan(plan)
{
}

void PrintJob::tell(const QString &text, JobMessage::Kind kind, const QString &caption)
{
    if (m_showMessage)
        m_showMessage(JobMessage{text, caption, kind});
}

void PrintJob::PrintPrepare()
{
    // All per-job state is cleared before any check, so an early return leaves the job not ready
    // and keeps nothing from the previous job.
    m_state.printReady = false;
    m_failed = false;
    m_failureReason.clear();
    m_pages.clear();
    m_scheduled = {};
    m_logId = 0;
    m_items.endJob();
    // With no template chosen, the chooser is shown and preparation stops.
    if (m_source.templateChooserText().isEmpty()) {
        m_source.revealTemplateChooser();
        tell(QStringLiteral("请选择快递单的类型!"));
        return;
    }
    if (m_printers.installedPrinters().isEmpty()) {
        tell(QStringLiteral("你需要安装打印机才能打印！"), JobMessage::Kind::Error, QStringLiteral("错误"));
        return;
    }

    m_templateId = m_source.currentTemplateId();
    // A missing template row or a database error stops preparation with printReady still false.
    try {
        const std::optional<TemplateRow> row = TemplateStore(m_db).templateRow(m_templateId);
        if (!row) {
            tell(QStringLiteral("Err:\"\"没有进行初始化，无法取得整体打印偏移量！"));
            return;
        }
        m_xMove = row->xMove;
        m_yMove = row->yMove;
    } catch (const DbError &) {
        tell(QStringLiteral("Err:数据库连接错误，无法取得整体打印偏移量！"));
        return;
    }

    try {
        // The template's paper flag "1" means landscape; any other value prints portrait.
        const bool landscape = m_items.getHXPaperIn(m_templateId) == QLatin1String("1");
        m_items.device().setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
        // printReady is set before the set-up dialog, so the Cancelled and NoPrinters outcomes can
        // clear it again.
        m_state.printReady = true;
        if (m_state.popPrinterSetup) {
            switch (m_printers.runPrinterSetup()) {
            case PrinterSetupHost::Outcome::Accepted:
            case PrinterSetupHost::Outcome::CannotOpen:   // told already; prints on the current printer
                break;
            case PrinterSetupHost::Outcome::Cancelled:
                m_state.printReady = false;
                break;
            case PrinterSetupHost::Outcome::NoPrinters:   // told already; nothing could print
                m_state.printReady = false;
                break;
            }
        }
        // The template's print items are read once for the job, when it
        // starts: what design mode or calibration stored until now applies.
        if (m_state.printReady)
            m_items.beginJob(m_templateId);
    } catch (const std::exception &) {
        // An exception from the orientation, the set-up or beginJob leaves the job not ready.
        m_state.printReady = false;
        tell(kPrinterError);
    }
}

void PrintJob::printerFailed(const QString &reason)
{
    PrintDevice &device = m_items.device();
    // An exception from the abort is swallowed, so the flags below are still reset.
    try {
        if (device.isPrinting())
            device.abortDocument();
    } catch (const std::exception &) {
    }
    m_state.printReady = false;
    m_failed = true;
    m_failureReason = reason;
    m_items.endJob();
    // An empty reason gives the generic printer message; otherwise the scheduler's reason is
    // appended to the text.
    const QString text = reason.isEmpty()
        ? kPrinterError
        : QStringLiteral("打印机没有接受打印任务，没有打印任何内容：%1").arg(reason);
    if (m_showMessage)
        m_showMessage(JobMessage{text, QStringLiteral("提示"), JobMessage::Kind::Information, true});
}

// Who the page carries, for the print log.
void PrintJob::recordPage()
{
    // Test pages add no page rows to the log.
    if (m_kind == PrintKind::TestPage)
        return;
    // The static names are looked up in the form catalogue once per process and reused for every
    // page.
    static const QString company = receiverControl(PartyField::Company);
    static const QString contact = receiverControl(PartyField::Contact);
    static const QString mobile = receiverControl(PartyField::Mobile);
    QString name = trimBlanks(m_source.controlText(company));
    // The receiver prompt text counts as no company name.
    if (name == kReceiverPrompt)
        name.clear();
    // Page numbers are 1-based and continue from the pages already recorded.
    m_pages.append({int(m_pages.size()) + 1, name, trimBlanks(m_source.controlText(contact)),
                    trimBlanks(m_source.controlText(mobile)),
                    m_source.controlText(QStringLiteral("zdPJBH")).trimmed()});
}

// A log that cannot be written says so in the program's log and lets the
// print stand: the job is in the scheduler either way.
void PrintJob::writeLog(PrintLogEntry::State state, const QString &reason)
{
    PrintLogEntry e;
    // The printer and page count come from the scheduler's job when it is valid; otherwise they
    // come from the device's printer name and the number of recorded pages.
    e.printer = m_scheduled.isValid() ? m_scheduled.printer : m_items.device().printerName();
    e.jobId = m_scheduled.id;
    e.templateId = m_templateId;
    e.templateName = m_source.templateChooserText();
    e.kind = m_kind;
    e.pages = m_scheduled.isValid() ? m_scheduled.pages : int(m_pages.size());
    e.state = state;
    e.reason = reason;
    e.spoolFile = m_scheduled.spoolFile;
    e.jobOptions = m_scheduled.options;
    try {
        // m_logId stays 0 when the log cannot be written.
        m_logId = PrintLog(m_db).record(e, m_pages);
    } catch (const DbError &error) {
        qCWarning(lcDb).noquote() << "print log not written for" << m_scheduled.name() << ":" << error.message();
    }
}

void PrintJob::PrinterTransBegin()
{
    if (!m_state.printReady)
        return;
    try {
        m_items.device().beginDocument(m_documentName);
    } catch (const std::exception &) {
        printerFailed();
    }
}

bool PrintJob::blockWanted(WalkStep::Block block) const
{
    // Without entry options every block prints. SenderOnly is checked before ReceiverOnly, so when
    // both are ticked only the sender block prints.
    if (!m_plan.entryOptions)
        return true;
    if (m_source.optionTicked(PrintOption::SenderOnly))
        return block == WalkStep::Block::Sender;
    if (m_source.optionTicked(PrintOption::ReceiverOnly))
        return block == WalkStep::Block::Receiver;
    return true;
}

void PrintJob::printStep(const WalkStep &step)
{
    // For each ticked option index a "√" goes to the item DEFCHECK plus that index; for example,
    // index 3 goes to "DEFCHECK3".
    if (step.kind == WalkStep::Kind::TickOptions) {
        for (int index : m_source.tickedOptions())
            m_items.printItem(m_templateId, m_xMove, m_yMove, QString(), QStringLiteral("√"),
                              QStringLiteral("DEFCHECK") + QString::number(index));
        return;
    }
    // The sign and date conditions apply only when the plan uses entry options.
    if (m_plan.entryOptions) {
        if (step.condition == WalkStep::Condition::PrintSign && !m_source.optionTicked(PrintOption::PrintSign))
            return;
        if (step.condition == WalkStep::Condition::PrintDate && !m_source.optionTicked(PrintOption::PrintDate))
            return;
    }
    if (step.requireVisible && !m_source.controlVisible(step.control))
        return;
    QString text = trimBlanks(m_source.controlText(step.control));
    // A receiver box still showing its prompt prints nothing.
    if (step.skipPrompt && text == kReceiverPrompt)
        return;
    if (step.multiLine)
        text = joinBoxLines(text);
    // honourBreaks passes "##" as the first argument of printItem; otherwise that argument is
    // empty.
    m_items.printItem(m_templateId, m_xMove, m_yMove, step.honourBreaks ? QStringLiteral("##") : QString(), text,
                      step.itemName);
}

void PrintJob::SendCheckToPrinter()
{
    if (!m_state.printReady)
        return;
    PrintDevice &device = m_items.device();
    // isPrinting is checked after every step, including those whose block is skipped.
    for (const WalkStep &step : m_plan.steps) {
        if (blockWanted(step.block))
            printStep(step);
        // A printer that dropped the document mid-page takes no more items;
        // the job is over rather than failing item by item.
        if (!device.isPrinting()) {
            printerFailed();
            return;
        }
    }
    // A page is recorded only after every step ran with the device still printing.
    recordPage();
}

void PrintJob::NewCheckPage()
{
    if (!m_state.printReady)
        return;
    try {
        m_items.device().newPage();
    } catch (const std::exception &) {
        printerFailed();
    }
}

void PrintJob::PrinterTransEnd()
{
    if (!m_state.printReady)
        return;
    PrintDevice &device = m_items.device();
    try {
        // printReady is cleared and the item job ended only after endDocument has succeeded.
        device.endDocument();
        m_state.printReady = false;
        m_items.endJob();
    } catch (const SchedulerError &e) {
        // Nothing was accepted: the log says why, and nothing counts as printed.
        m_scheduled = e.job();
        // A job that existed was cancelled again, so nothing of it prints.
        writeLog(m_scheduled.isValid() ? PrintLogEntry::State::Cancelled : PrintLogEntry::State::Refused,
                 e.reason());
        // m_scheduled is set only long enough for writeLog to read it, so that scheduledJob()
        // reports no job for a refused document.
        m_scheduled = {};
        printerFailed(e.reason());
        return;
    } catch (const std::exception &) {
        printerFailed();
        return;
    }
    // When lastJob is not valid, for example output to a file, no log row is written and the
    // submitted sink is not called.
    m_scheduled = device.lastJob();
    if (!m_scheduled.isValid())
        return;
    writeLog(PrintLogEntry::State::Waiting, QString());
    if (m_onSubmitted)
        m_onSubmitted(m_scheduled);
}

// Unlike printerFailed, this sets no failure flag and shows no message.
void PrintJob::AbortPrint()
{
    try {
        if (m_items.device().isPrinting())
            m_items.device().abortDocument();
    } catch (const std::exception &) {
    }
    m_state.printReady = false;
    m_items.endJob();
}

} // namespace kdd
