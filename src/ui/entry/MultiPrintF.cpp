/*
 * Prints the entry window's current waybill a chosen number of times as one copies job, with one
 * page and one consecutive form number per copy. A click runs these steps in order: check the
 * count and that an entry window exists, copy its draft, plan the numbers, build the print job and
 * batch printer behind a modal progress dialog, print, use up the numbers the result allows, and
 * report. The window keeps its own database connection, which is closed on close, on destruction
 * and after a failed number write.
 */
#include "ui/entry/MultiPrintF.h"
#include "JobFormNumberPlan.h"

#include "ui/services/AppContext.h"
#include "core/batch/JobFormNumbers.h"
#include "core/util/Log.h"
#include "ui/services/KeptWindow.h"
#include "ui/services/Messages.h"
#include "ui/services/EntryDocument.h"
#include "core/entry/WaybillDraft.h"
#include "core/templates/VisibleControls.h"
#include "core/printing/DraftPrintSource.h"
#include "ui/printing/PrintEngine.h"
#include "core/printing/PrintJob.h"
#include "ui_MultiPrintF.h"

#include <QCloseEvent>
#include <QPointer>
#include <QProgressDialog>

namespace kdd::ui {

TfrmMutiPrintF::TfrmMutiPrintF(AppContext &main)
    : QWidget(main.frame(), Qt::Window)
    , ui(std::make_unique<Ui::TfrmMutiPrintF>())
    , m_main(main)
    , m_db(main.programFolder(), QStringLiteral("TfrmMutiPrintF"))
{
    ui->setupUi(this);
    connect(ui->btStart, &QPushButton::clicked, this, &TfrmMutiPrintF::btStartClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmMutiPrintF::~TfrmMutiPrintF()
{
    m_db.close();
}

TfrmMutiPrintF *TfrmMutiPrintF::instance(AppContext &main)
{
    return keptWindow<TfrmMutiPrintF>(main);
}

TfrmMutiPrintF *TfrmMutiPrintF::open(AppContext &main)
{
    return showKeptWindow<TfrmMutiPrintF>(main);
}

void TfrmMutiPrintF::setCount(int copies)
{
    ui->edtCount->setValue(copies);
}

int TfrmMutiPrintF::count() const
{
    return ui->edtCount->value();
}

void TfrmMutiPrintF::btStartClick()
{
    // Guards against a second start while a job runs, since the modal progress dialog keeps the
    // event loop turning.
    if (m_printing)
        return;
    const int copies = count();
    if (copies <= 0) {
        Messages::inform(QStringLiteral("请输入要打印的份数！"), QStringLiteral("提示"), this);
        ui->edtCount->setFocus();
        return;
    }
    EntryDocument *entry = m_main.entryDocument();
    if (!entry) {
        Messages::inform(QStringLiteral("还没有填开单据呢，打印什么呢？"), QStringLiteral("提示"), this);
        return;
    }
    // A local copy of the entry draft, so every copy prints the same waybill even if the entry
    // window changes meanwhile.
    const WaybillDraft draft = entry->draft();
    // Each copy goes onto a form of its own: consecutive numbers, decided
    // before anything is drawn.
    JobFormNumbers numbers(m_db, draft.templateId());
    // A refused plan has already been shown and told to the seller, so the click just ends.
    if (!planJobFormNumbers(numbers, copies, m_db, ui->lbFormNumbers, this))
        return;
    // Every page index gets the same draft; the numbering wrapper then gives each page its own
    // planned number.
    const BatchPrinter::PageDraft draftOf = numbers.numbered([&draft](int) -> const WaybillDraft & { return draft; });
    PrintEngine &engine = m_main.printEngine();
    DraftPrintSource source(draft, entry->visibleControls());
    source.setRevealChooser([this] {
        if (EntryDocument *shown = m_main.entryDocument())
            shown->revealTemplateChooser();
    });
    const PrintJob::MessageSink toUser = jobMessagesToUser(this);
    // Printer failures are dropped here because they come back in the batch result and are
    // reported once through batchOutcomeText below.
    PrintJob job(engine.state(), m_db, engine.items(), engine.printerSetup(), source, [toUser](const JobMessage &m) {
        if (!m.printerFailure)
            toUser(m);
    });
    job.setDocumentName(QStringLiteral("砚舟快递单-重复多份"));
    job.setKind(PrintKind::Copies);
    job.setOnSubmitted(engine.onSubmitted());

    // Its range is 0 to copies. Auto close and reset are off, so the dialog stays until the
    // explicit close after printing, and it appears only after 300 ms.
    QProgressDialog progress(QStringLiteral("正在准备打印…"), QStringLiteral("取消打印"), 0, copies, this);
    progress.setWindowTitle(QStringLiteral("重复多份打印"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    BatchPrinter batch(job, source, engine.state());
    batch.setProgress([&](int sent, int total) {
        // The label names the next copy counting from one. For example, sent 2 of total 5 shows
        // copy 3 of 5, and nothing is shown once all are sent.
        if (sent < total)
            progress.setLabelText(QStringLiteral("正在打印第 %1 份，共 %2 份…").arg(sent + 1).arg(total));
        progress.setValue(sent);
        // False once the seller has pressed cancel.
        return !progress.wasCanceled();
    });
    m_printing = true;
    m_lastResult = batch.print(copies, draftOf);
    m_printing = false;
    progress.close();
    try {
        // Runs after printing, so numbers are used up according to what the result says was
        // printed.
        numbers.consume(m_lastResult);
    } catch (const DbError &e) {
        qCWarning(lcUi, "next form number not stored: %s", qUtf8Printable(e.message()));
        m_db.close();
    }

    const QString text = batchOutcomeText(m_lastResult);
    // A submitted job shows the scheduler's job text when it has one, otherwise the count sent.
    // Anything else shows the outcome text, or a plain "not printed".
    if (m_lastResult.printed())
        ui->lbPrintResult->setText(
            m_lastResult.job.isValid()
                ? QStringLiteral("%1：%2 份。").arg(m_lastResult.job.submittedText()).arg(m_lastResult.sent)
                : QStringLiteral("已送出 %1 份（一个打印任务，%1 页）。").arg(m_lastResult.sent));
    else
        ui->lbPrintResult->setText(text.isEmpty() ? QStringLiteral("没有打印。") : text);
    // A warning box appears only when the outcome has something to say.
    if (!text.isEmpty())
        Messages::warn(text, QStringLiteral("重复多份打印"), this);
}

QString TfrmMutiPrintF::formNumbersText() const
{
    return ui->lbFormNumbers->text();
}

void TfrmMutiPrintF::closeEvent(QCloseEvent *event)
{
    m_db.close();
    QWidget::closeEvent(event);
}

} // namespace kdd::ui
