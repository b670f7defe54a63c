/*
 * A dialog over the print log, read through its own database connection. refresh asks PrintLog to
 * follow the scheduler, reloads the recent entries and runs a 2-second timer only while jobs are
 * still active. showEntries rebuilds the job grid and keeps the selected job by its id;
 * showSelected then enables the controls and fills the page grid and reprint boxes for the current
 * row. reprintSelected and cancelSelected act on the selected entry and end with a refresh.
 */
#include "PrintLogWindow.h"

#include "core/batch/JobFormNumbers.h"
#include "core/batch/RenumberedReprint.h"
#include "core/printing/PrintScheduler.h"
#include "core/templates/FormNumberStore.h"
#include "core/printing/Reprint.h"
#include "core/storage/Settings.h"
#include "core/util/Log.h"
#include "ui/services/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kdd::ui {

namespace {

// Read-only grids: whole rows, one at a time, no row numbers, with the last column taking the
// spare width.
QTableWidget *makeGrid(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    // The grid takes the new item and drops any item already in that cell.
    grid->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TfrmPrintLog::TfrmPrintLog(const ProgramFolder &folder, PrintScheduler &scheduler, const QStringList &printers,
                           QWidget *parent)
    : QDialog(parent), m_db(folder, QStringLiteral("TfrmPrintLog")), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("TfrmPrintLog"));
    setWindowTitle(QStringLiteral("打印记录"));
    buildWindow();
    // The printers are listed before refresh, so showSelected can pick the selected job's printer
    // in the box.
    m_printer->addItems(printers);
    m_keepDays->setValue(PrintLog::keepDays(m_db));
    // Each change of the keep-days box is written to the settings at once.
    connect(m_keepDays, &QSpinBox::valueChanged, this, [this](int days) {
        Settings(m_db).setConfigByname(SettingName::PrintFilesKeepDays, QString::number(days));
    });
    // A job waiting or printing is followed until it ends.
    m_follow = new QTimer(this);
    // Two seconds, as the summary line tells the user; only refresh starts or stops the timer.
    m_follow->setInterval(2000);
    connect(m_follow, &QTimer::timeout, this, &TfrmPrintLog::refresh);
    refresh();
    // The newest job, on top, starts out selected.
    if (!m_entries.isEmpty())
        selectJob(0);
}

void TfrmPrintLog::buildWindow()
{
    resize(900, 560);
    auto *column = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    column->addWidget(m_summary);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_jobs = makeGrid(QStringLiteral("gridJobs"),
                      {QStringLiteral("时间"), QStringLiteral("打印任务"), QStringLiteral("模板"), QStringLiteral("类型"),
                       QStringLiteral("页数"), QStringLiteral("状态"), QStringLiteral("已打印"), QStringLiteral("说明")},
                      split);
    m_pages = makeGrid(QStringLiteral("gridPages"),
                       {QStringLiteral("第几张"), QStringLiteral("单号"), QStringLiteral("收件单位"), QStringLiteral("联系人"),
                        QStringLiteral("手机")},
                       split);
    split->addWidget(m_jobs);
    split->addWidget(m_pages);
    // The job grid gets three parts of the height and the page grid two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    column->addWidget(split, 1);
    // Row changes made while showEntries rebuilds the grid are blocked; it calls showSelected
    // itself once at the end.
    connect(m_jobs, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { showSelected(); });

    auto *reprintRow = new QHBoxLayout;
    auto *fromLabel = new QLabel(QStringLiteral("从第(&N)"), this);
    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    // The label's mnemonic moves the focus to its spin box.
    fromLabel->setBuddy(m_from);
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("edtTo"));
    auto *toLabel = new QLabel(QStringLiteral("张 到第(&T)"), this);
    toLabel->setBuddy(m_to);
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cbPrinter"));
    auto *printerLabel = new QLabel(QStringLiteral("张，打印机(&P)"), this);
    printerLabel->setBuddy(m_printer);
    // A jam wastes forms: the reprint goes onto the forms now in the
    // printer, whose first number the seller reads off the paper.
    m_firstNumber = new QLineEdit(this);
    m_firstNumber->setObjectName(QStringLiteral("edtFirstNumber"));
    m_firstNumber->setMaxLength(40);
    m_firstNumber->setToolTip(QStringLiteral("打印机里现在第一张快递单上印的单号；重打的快递单从这个单号起重新编号"));
    auto *numberLabel = new QLabel(QStringLiteral("，第一张单号(&M)"), this);
    numberLabel->setBuddy(m_firstNumber);
    m_reprint = new QPushButton(QStringLiteral("从第 1 张重打(&R)"), this);
    m_reprint->setObjectName(QStringLiteral("btReprint"));
    for (QWidget *w : std::initializer_list<QWidget *>{fromLabel, m_from, toLabel, m_to, printerLabel, m_printer,
                                                       numberLabel, m_firstNumber, m_reprint})
        reprintRow->addWidget(w);
    reprintRow->addStretch(1);
    column->addLayout(reprintRow);
    // The button names the first page, and the last page is pulled up so the range never runs
    // backwards: from 7 with to at 5 moves to to 7.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int n) {
        m_reprint->setText(QStringLiteral("从第 %1 张重打(&R)").arg(n));
        if (m_to->value() < n)
            m_to->setValue(n);
    });
    connect(m_reprint, &QPushButton::clicked, this, &TfrmPrintLog::reprintSelected);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("取消任务(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("btCancelJob"));
    auto *refreshButton = new QPushButton(QStringLiteral("刷新(&F)"), this);
    auto *keepLabel = new QLabel(QStringLiteral("打印文件保留(&K)"), this);
    m_keepDays = new QSpinBox(this);
    m_keepDays->setObjectName(QStringLiteral("edtKeepDays"));
    m_keepDays->setRange(1, 365);
    m_keepDays->setSuffix(QStringLiteral(" 天"));
    keepLabel->setBuddy(m_keepDays);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(refreshButton);
    buttons->addStretch(1);
    buttons->addWidget(keepLabel);
    buttons->addWidget(m_keepDays);
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmPrintLog::cancelSelected);
    connect(refreshButton, &QPushButton::clicked, this, &TfrmPrintLog::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Tab goes down the window: grids, then the reprint row, then the buttons.
    setTabOrder(m_jobs, m_pages);
    setTabOrder(m_pages, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_printer);
    setTabOrder(m_printer, m_firstNumber);
    setTabOrder(m_firstNumber, m_reprint);
    setTabOrder(m_reprint, m_cancel);
    setTabOrder(m_cancel, refreshButton);
    setTabOrder(refreshButton, m_keepDays);
    setTabOrder(m_keepDays, close);
}

void TfrmPrintLog::refresh()
{
    int active = 0;
    try {
        PrintLog log(m_db);
        // follow runs before the entries are read and returns how many jobs are still active.
        active = log.follow(m_scheduler);
        m_entries = log.recent();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "print log not read:" << e.message();
        m_entries.clear();
        m_summary->setText(QStringLiteral("打印记录无法读取：%1").arg(e.message()));
        m_follow->stop();
        showEntries();
        return;
    }
    // The timer runs only while a job is active, so a finished log is not reread.
    if (active > 0)
        m_follow->start();
    else
        m_follow->stop();
    m_summary->setText(active > 0 ? QStringLiteral("共 %1 个打印任务，其中 %2 个还在打印服务中（每 2 秒刷新）。")
                                        .arg(m_entries.size())
                                        .arg(active)
                                  : QStringLiteral("共 %1 个打印任务（新的在上）。").arg(m_entries.size()));
    showEntries();
}

void TfrmPrintLog::showEntries()
{
    // The selection is kept by log id, because new jobs arrive at the top and shift every row.
    const qint64 keep = selected() ? selected()->id : 0;
    // Without the blocker each filled row could change the current cell and rerun showSelected.
    const QSignalBlocker block(m_jobs);
    m_jobs->setRowCount(int(m_entries.size()));
    int keepRow = -1;
    for (int r = 0; r < m_entries.size(); ++r) {
        const PrintLogEntry &e = m_entries.at(r);
        setCell(m_jobs, r, 0, e.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Jobs with a scheduler id show their job name; other rows show the printer.
        setCell(m_jobs, r, 1, e.jobId > 0 ? e.jobName() : e.printer);
        setCell(m_jobs, r, 2, e.templateName);
        setCell(m_jobs, r, 3, printKindText(e.kind));
        setCell(m_jobs, r, 4, QString::number(e.pages));
        setCell(m_jobs, r, 5, e.stateText());
        setCell(m_jobs, r, 6, QString::number(e.pagesCompleted));
        setCell(m_jobs, r, 7, e.reason);
        if (e.id == keep)
            keepRow = r;
    }
    m_jobs->resizeColumnsToContents();
    // When the kept job is no longer listed, the current cell is left as the grid has it.
    if (keepRow >= 0)
        m_jobs->setCurrentCell(keepRow, 0);
    showSelected();
}

const PrintLogEntry *TfrmPrintLog::selected() const
{
    // A row outside the entries, or no current row, gives null.
    const int row = m_jobs->currentRow();
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

void TfrmPrintLog::selectJob(int row)
{
    m_jobs->setCurrentCell(row, 0);
    showSelected();
}

void TfrmPrintLog::showSelected()
{
    const PrintLogEntry *e = selected();
    // Reprinting needs a scheduler job, at least one page and a spool file to print from.
    const bool canReprint = e && e->jobId > 0 && e->pages > 0 && !e->spoolFile.isEmpty();
    m_reprint->setEnabled(canReprint);
    m_from->setEnabled(canReprint);
    m_to->setEnabled(canReprint);
    m_printer->setEnabled(canReprint);
    // Only a job the scheduler still holds as active can be cancelled.
    m_cancel->setEnabled(e && e->jobId > 0 && e->active());
    // Cleared first, so with no selection or no renumbering template the page grid and number box
    // stay empty.
    m_pages->setRowCount(0);
    m_firstNumber->clear();
    m_firstNumber->setEnabled(false);
    if (!e)
        return;
    // Forms of a numbering template: the next one is the likely first form
    // in the printer.
    try {
        // The number box is enabled only for templates that renumber, and it is filled with the
        // template's next stored number; a read failure is logged and leaves it disabled and
        // empty.
        if (canReprint && canRenumberReprint(m_db, e->templateId)) {
            m_firstNumber->setEnabled(true);
            m_firstNumber->setText(FormNumberStore(m_db).setting(e->templateId).next);
        }
    } catch (const DbError &error) {
        qCWarning(lcUi).noquote() << "form numbers not read:" << error.message();
    }
    // The range follows the job; a jam is usually after the pages the
    // printer reported as done.
    const int pages = qMax(1, e->pages);
    m_from->setRange(1, pages);
    m_to->setRange(1, pages);
    // Setting from also renames the button and lifts to through the valueChanged handler, before
    // to is set to the last page.
    m_from->setValue(qBound(1, e->pagesCompleted + 1, pages));
    m_to->setValue(pages);
    // A printer that is no longer installed leaves the box on its current choice.
    if (const int i = m_printer->findText(e->printer); i >= 0)
        m_printer->setCurrentIndex(i);
    QList<PrintLogPage> pageRows;
    try {
        // If the pages cannot be read, the failure is logged and the page grid stays empty.
        pageRows = PrintLog(m_db).pages(e->id);
    } catch (const DbError &error) {
        qCWarning(lcUi).noquote() << "print log pages not read:" << error.message();
    }
    m_pages->setRowCount(int(pageRows.size()));
    for (int r = 0; r < pageRows.size(); ++r) {
        const PrintLogPage &p = pageRows.at(r);
        setCell(m_pages, r, 0, QString::number(p.page));
        setCell(m_pages, r, 1, p.formNumber);
        setCell(m_pages, r, 2, p.name);
        setCell(m_pages, r, 3, p.contact);
        setCell(m_pages, r, 4, p.mobile);
    }
    m_pages->resizeColumnsToContents();
}

void TfrmPrintLog::reprintSelected()
{
    const PrintLogEntry *e = selected();
    if (!e)
        return;
    // Copied because message boxes run the event loop, and the follow timer's refresh can replace
    // m_entries under the pointer.
    const PrintLogEntry original = *e;
    // An empty first number is passed when the box is disabled.
    const QString first = m_firstNumber->isEnabled() ? m_firstNumber->text().trimmed() : QString();
    // When the template renumbers, a blank box stops the reprint and puts the cursor in it.
    if (m_firstNumber->isEnabled() && first.isEmpty()) {
        Messages::warn(QStringLiteral("请填写打印机里第一张快递单上的单号！"), QStringLiteral("重打"), this);
        m_firstNumber->setFocus();
        return;
    }
    try {
        const RenumberedReprint done = reprintRenumbered(m_db, m_scheduler, original, m_from->value(), m_to->value(),
                                                         m_printer->currentText(), first);
        // The message tells the scheduler's answer and the range, plus the first and last new
        // numbers when any were given.
        QString text = done.job.submittedText() + QStringLiteral("：%1 的第 %2 到第 %3 张。")
                                                      .arg(original.jobName())
                                                      .arg(m_from->value())
                                                      .arg(m_to->value());
        if (!done.numbers.isEmpty())
            text += QStringLiteral("\n新单号：%1 – %2").arg(done.numbers.first(), done.numbers.last());
        Messages::inform(text, QStringLiteral("重打"), this);
    } catch (const DbError &error) {
        Messages::error(QStringLiteral("单号无法读取，没有重打：%1").arg(error.message()), QStringLiteral("重打"), this);
    } catch (const SchedulerError &error) {
        Messages::error(QStringLiteral("打印服务没有接受重打任务，没有打印任何内容：%1").arg(error.reason()),
                        QStringLiteral("重打"), this);
    } catch (const PrintError &error) {
        // Nothing was sent (a number or a page out of range): the boxes
        // stay as the seller set them, to be mended.
        Messages::error(QString::fromStdString(error.what()), QStringLiteral("重打"), this);
        m_firstNumber->setFocus();
        return;
    }
    // Reloaded and the top row selected, since newest jobs come first.
    refresh();
    if (!m_entries.isEmpty())
        selectJob(0);
}

void TfrmPrintLog::cancelSelected()
{
    const PrintLogEntry *e = selected();
    // A job that already ended is left alone.
    if (!e || !e->active())
        return;
    // Copied before the question box opens, which runs the event loop while the timer can refresh
    // the entries.
    const PrintLogEntry entry = *e;
    if (!Messages::ask(QStringLiteral("取消打印任务 %1 吗？打印机还没有打的页不会再打印。").arg(entry.jobName()),
                       QStringLiteral("取消任务"), Messages::Icon::Question, this))
        return;
    try {
        const JobStatus status = m_scheduler.cancel(entry.job());
        // The final status is stored before any numbers are handed back.
        PrintLog(m_db).setStatus(entry.id, status);
        // The forms the printer never took are the next ones again.
        JobFormNumbers::giveBack(m_db, entry, status.pagesCompleted);
        Messages::inform(QStringLiteral("打印任务 %1 已取消，打印机已经打印了 %2 页（共 %3 页）。")
                             .arg(entry.jobName())
                             .arg(status.pagesCompleted)
                             .arg(entry.pages),
                         QStringLiteral("取消任务"), this);
    } catch (const SchedulerError &error) {
        Messages::error(QStringLiteral("打印服务没有取消这个任务：%1").arg(error.reason()), QStringLiteral("取消任务"),
                        this);
    } catch (const DbError &error) {
        // A log that cannot be written is only logged; the cancel in the scheduler stands.
        qCWarning(lcUi).noquote() << "print log not updated:" << error.message();
    }
    // Refreshed in every case, so the grid shows the scheduler's state after the attempt.
    refresh();
}

} // namespace kdd::ui
