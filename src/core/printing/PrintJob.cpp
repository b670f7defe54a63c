#include "PrintJob.h"

#include "ItemPrinter.h"
#include "PrintDevice.h"
#include "PrintJobState.h"
#include "PrinterSetupHost.h"
#include "WaybillSource.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"
#include "core/util/TextUtils.h"

namespace kdd {

namespace {

const QString kPrinterError = QStringLiteral("打印出错，请检查打印机是否可用！");

// Each line of a multi-line box prints as a line of its own.
QString joinBoxLines(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return text;
    QString joined = text;
    joined.replace(QLatin1Char('\n'), QStringLiteral("##"));
    joined.remove(QLatin1Char('\r'));
    return joined;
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
    m_state.printReady = false;
    m_failed = false;
    m_items.endJob();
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
        const bool landscape = m_items.getHXPaperIn(m_templateId) == QLatin1String("1");
        m_items.device().setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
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
        m_state.printReady = false;
        tell(kPrinterError);
    }
}

void PrintJob::printerFailed()
{
    PrintDevice &device = m_items.device();
    try {
        if (device.isPrinting())
            device.abortDocument();
    } catch (const std::exception &) {
    }
    m_state.printReady = false;
    m_failed = true;
    m_items.endJob();
    if (m_showMessage)
        m_showMessage(JobMessage{kPrinterError, QStringLiteral("提示"), JobMessage::Kind::Information, true});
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
    if (step.kind == WalkStep::Kind::TickOptions) {
        for (int index : m_source.tickedOptions())
            m_items.printItem(m_templateId, m_xMove, m_yMove, QString(), QStringLiteral("√"),
                              QStringLiteral("DEFCHECK") + QString::number(index));
        return;
    }
    if (m_plan.entryOptions) {
        if (step.condition == WalkStep::Condition::PrintSign && !m_source.optionTicked(PrintOption::PrintSign))
            return;
        if (step.condition == WalkStep::Condition::PrintDate && !m_source.optionTicked(PrintOption::PrintDate))
            return;
    }
    if (step.requireVisible && !m_source.controlVisible(step.control))
        return;
    QString text = trimBlanks(m_source.controlText(step.control));
    if (step.skipPrompt && text == kReceiverPrompt)
        return;
    if (step.multiLine)
        text = joinBoxLines(text);
    m_items.printItem(m_templateId, m_xMove, m_yMove, step.honourBreaks ? QStringLiteral("##") : QString(), text,
                      step.itemName);
}

void PrintJob::SendCheckToPrinter()
{
    if (!m_state.printReady)
        return;
    PrintDevice &device = m_items.device();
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
    try {
        m_items.device().endDocument();
        m_state.printReady = false;
        m_items.endJob();
    } catch (const std::exception &) {
        printerFailed();
    }
}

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
