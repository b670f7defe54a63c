/*
 * Runs the waybill history dialog: the filter controls become a HistoryFilter, HistorySearch turns
 * it into conditions, and runListing counts, totals and lists the matches into the
 * HistoryResultModel shown in DBGrid1. Search, header clicks, both radio groups and the
 * navigator's refresh all go through btSearchClick, while btAllClick resets the controls and lists
 * every waybill. Grid edits stay pending in the model until something calls postPendingEdits:
 * leaving the row, a new listing, an export, opening a waybill or closing the dialog.
 * m_lastStatement and m_lastConditions keep the last successful listing, so both exports read the
 * same rows the grid was filled from.
 */
#include "Search_KDD.h"

#include "ui/services/AppContext.h"
#include "core/storage/Settings.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/Messages.h"
#include "ui/services/EntryDocument.h"
#include "core/entry/EntryLookups.h"
#include "core/history/HistoryResultModel.h"
#include "ui/office/ExportFlow.h"
#include "core/history/ShippingList.h"
#include "core/office/XlsxWriter.h"
#include "core/storage/Database.h"
#include "ui_Search_KDD.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QWheelEvent>

namespace kdd::ui {

namespace {

// kAny is the text a party box shows while its "不限" tick is on; filter() ignores the box whenever
// the tick is checked, so this text never becomes a condition.
const QString kAny = QStringLiteral("不限");

// Pixel width of a grid column by its field name; a name not in the table gets 60.
int columnWidth(const QString &name)
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("寄件单位"), 180},   {QStringLiteral("收件单位"), 180},   {QStringLiteral("收件地址"), 85},
        {QStringLiteral("寄件地址"), 85},    {QStringLiteral("收件联系人"), 80}, {QStringLiteral("寄件联系人"), 80},
        {QStringLiteral("收件省"), 40},      {QStringLiteral("寄件省"), 40},     {QStringLiteral("寄件市县"), 40},
        {QStringLiteral("收件市县"), 40}};
    return widths.value(name, 60);
}

} // namespace

// Order matters: setupUi creates the controls, the model must be on DBGrid1 before connectControls
// reaches its selectionModel, and applyTickStates runs before FormCreate because setting a tick
// that is already checked emits no toggled.
TfmSearch_KDD::TfmSearch_KDD(AppContext &main, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmSearch_KDD>())
    , m_main(main)
    , m_db(main.connection())
{
    ui->setupUi(this);
    // The model is a child of the dialog and is deleted with it, which is why m_model is a plain
    // pointer.
    m_model = new HistoryResultModel(m_db, this);
    ui->DBGrid1->setModel(m_model);
    ui->DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Double click is not an edit trigger because DBGrid1DblClick uses it to open the waybill.
    ui->DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // The navigator stays hidden until btEditClick shows it; lbSum until the first successful
    // listing fills it.
    ui->DBNavigator1->hide();
    ui->lbSum->hide();
    applyTickStates();
    connectControls();
    FormCreate();
}

TfmSearch_KDD::~TfmSearch_KDD() = default;

void TfmSearch_KDD::connectControls()
{
    connect(ui->btSearch, &QPushButton::clicked, this, &TfmSearch_KDD::btSearchClick);
    connect(ui->btAll, &QPushButton::clicked, this, &TfmSearch_KDD::btAllClick);
    connect(ui->btEdit, &QPushButton::clicked, this, &TfmSearch_KDD::btEditClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &TfmSearch_KDD::btDeleteClick);
    connect(ui->btClear, &QPushButton::clicked, this, &TfmSearch_KDD::btClearClick);
    connect(ui->btExport, &QPushButton::clicked, this, &TfmSearch_KDD::btExportClick);
    connect(ui->btShipping, &QPushButton::clicked, this, &TfmSearch_KDD::btShippingClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->rbExact, &QRadioButton::clicked, this, &TfmSearch_KDD::RadioMatchClick);
    connect(ui->rbPartial, &QRadioButton::clicked, this, &TfmSearch_KDD::RadioMatchClick);
    connect(ui->rbBrief, &QRadioButton::clicked, this, &TfmSearch_KDD::RadioGroup1Click);
    connect(ui->rbFull, &QRadioButton::clicked, this, &TfmSearch_KDD::RadioGroup1Click);
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmSearch_KDD::DBGrid1TitleClick);
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TfmSearch_KDD::DBGrid1DblClick);
    connect(ui->DBGrid1, &QWidget::customContextMenuRequested, this, &TfmSearch_KDD::showGridMenu);
    // Leaving a row writes what was changed on it.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // Only the row holding unsaved edits is written. A failed write shows an error,
                // but the move to the new row still happens.
                if (previous.isValid() && previous.row() == m_model->pendingRow())
                    postPendingEdits();
            });

    // The party boxes: "不限" and the box exclude each other.
    const auto partyTick = [this](QCheckBox *tick, QLineEdit *box) {
        // Ticking disables the box and shows kAny; unticking empties it and gives it focus so the
        // user can type a party at once.
        connect(tick, &QCheckBox::toggled, this, [box](bool any) {
            box->setEnabled(!any);
            if (any) {
                box->setText(kAny);
            } else {
                box->clear();
                box->setFocus();
            }
        });
        // eventFilter handles focus and Enter for this box, and expands a "%" short code when
        // focus leaves it.
        box->installEventFilter(this);
    };
    partyTick(ui->NomatterChuPRQC, ui->ChuPRQC);
    partyTick(ui->NomatterCPRQC, ui->CPRQC);
    connect(ui->NomatterRQ, &QCheckBox::toggled, this, [this](bool any) {
        ui->Date1->setEnabled(!any);
        ui->Date2->setEnabled(!any);
        if (!any)
            ui->Date1->setFocus();
    });
    for (QDateEdit *date : {ui->Date1, ui->Date2})
        connect(date, &QDateEdit::dateChanged, this, [this] { ui->NomatterRQ->setChecked(false); });
    connect(ui->ckNoMatterType, &QCheckBox::toggled, this, [this](bool any) {
        // The template text is emptied both ways, so unticking starts from a blank template.
        ui->cbKDDW->setCurrentText(QString());
        ui->cbKDDW->setEnabled(!any);
    });

    // A click in GroupBox1 moves focus to Search, which makes a focused party box lose focus and
    // expand its short code.
    ui->GroupBox1->installEventFilter(this);
    ui->DBGrid1->viewport()->installEventFilter(this);

    connect(ui->navFirst, &QToolButton::clicked, this, [this] { moveCurrentRow(0); });
    connect(ui->navPrior, &QToolButton::clicked, this,
            [this] { moveCurrentRow(ui->DBGrid1->currentIndex().row() - 1); });
    connect(ui->navNext, &QToolButton::clicked, this,
            [this] { moveCurrentRow(ui->DBGrid1->currentIndex().row() + 1); });
    connect(ui->navLast, &QToolButton::clicked, this, [this] {
        // The model loads rows in batches; fetching them all first makes Last go to the last row
        // of the result, not of the loaded batch.
        while (m_model->canFetchMore())
            m_model->fetchMore();
        moveCurrentRow(m_model->rowCount() - 1);
    });
    connect(ui->navPost, &QToolButton::clicked, this, [this] { postPendingEdits(); });
    // Discards the unsaved edits instead of writing them.
    connect(ui->navCancel, &QToolButton::clicked, this, [this] { m_model->cancelPending(); });
    connect(ui->navRefresh, &QToolButton::clicked, this, &TfmSearch_KDD::btSearchClick);
}

// The state the ticked "不限" boxes give their controls at opening.
void TfmSearch_KDD::applyTickStates()
{
    ui->ChuPRQC->setEnabled(false);
    ui->ChuPRQC->setText(kAny);
    ui->CPRQC->setEnabled(false);
    ui->CPRQC->setText(kAny);
    ui->Date1->setEnabled(false);
    ui->Date2->setEnabled(false);
    ui->cbKDDW->setEnabled(false);
}

void TfmSearch_KDD::FormCreate()
{
    // Signals are blocked so setting today does not untick the date "不限" box through the
    // dateChanged handlers.
    const QSignalBlocker b1(ui->Date1), b2(ui->Date2);
    ui->Date1->setDate(QDate::currentDate());
    ui->Date2->setDate(QDate::currentDate());
    btAllClick();
    fillPickLists();
}

void TfmSearch_KDD::fillPickLists()
{
    HistorySearch search(m_db);
    try {
        ui->WPNR->addItems(search.distinctGoods());
        // Adding items to an empty combo box selects the first one, so the text is set back to
        // blank to keep it from becoming a goods condition.
        ui->WPNR->setCurrentText(QString());
    } catch (const DbError &e) {
        // The lists are a convenience; typing still works.
        qCWarning(lcUi).noquote() << "history: goods list not filled:" << e.message();
    }
    try {
        ui->cbKDDW->addItems(search.distinctTitles());
        ui->cbKDDW->setCurrentText(QString());
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "history: template list not filled:" << e.message();
    }
}

// Party and date fields are set only while their "不限" tick is off; number, goods, template and
// match mode are always copied, blank or not.
HistoryFilter TfmSearch_KDD::filter() const
{
    HistoryFilter f;
    f.number = ui->cb_No->currentText();
    if (!ui->NomatterChuPRQC->isChecked())
        f.sender = ui->ChuPRQC->text();
    if (!ui->NomatterCPRQC->isChecked())
        f.receiver = ui->CPRQC->text();
    if (!ui->NomatterRQ->isChecked()) {
        f.dateFrom = ui->Date1->date();
        f.dateTo = ui->Date2->date();
    }
    f.goods = ui->WPNR->currentText();
    f.title = ui->cbKDDW->currentText();
    f.exact = ui->rbExact->isChecked();
    return f;
}

// Pending edits are posted first because setQuery replaces the rows they belong to. Returns false
// after showing an error under errorCaption; then m_lastStatement, m_lastConditions and m_count
// keep the previous listing's values. Column widths are applied on both paths.
bool TfmSearch_KDD::runListing(const HistoryConditions &conditions, const QString &direction,
                               const QString &errorCaption, bool showStatement)
{
    postPendingEdits();
    HistorySearch search(m_db);
    HistorySearch::Statement statement;
    try {
        // A search that matches few rows finds their numbers in one pass;
        // counting, totalling and listing then read only those rows.
        const HistoryConditions found = search.forSearch(conditions);
        // Counting first tells the listing how to find the rows.
        const HistorySearch::Summary summary = search.summary(found);
        // summary.count goes into forListing with the found conditions; the brief radio picks the
        // column set, and the rows are sorted by m_sortColumn in the given direction.
        statement = search.listing(ui->rbBrief->isChecked(), HistorySearch::forListing(found, summary.count),
                                   m_sortColumn, direction);
        m_model->setQuery(search.open(statement));
        // The statement, conditions and count are stored only after open succeeded, so a failed
        // listing leaves the exports on the last good one.
        m_lastStatement = statement;
        m_lastConditions = conditions;
        m_count = summary.count;
        showCount();
        ui->lbSum->setText(QStringLiteral("金额汇总:￥") + HistorySearch::feeTotalText(summary.feeTotal));
        ui->lbSum->show();
    } catch (const DbError &e) {
        Messages::error(QStringLiteral("数据库操作错误！"), errorCaption, this);
        // The count comes first: when it fails there is no listing
        // statement yet, and the error names the statement that failed.
        if (showStatement)
            Messages::error(statement.sql.isEmpty() ? e.message() : statement.sql, QStringLiteral("错误"), this);
        applyColumnWidths();
        return false;
    }
    applyColumnWidths();
    return true;
}

void TfmSearch_KDD::showCount()
{
    // For example m_count 12 shows "( 共检索到 12条记录)".
    ui->lbCount->setText(QStringLiteral("( 共检索到 ") + QString::number(m_count) + QStringLiteral("条记录)"));
}

void TfmSearch_KDD::btSearchClick()
{
    const HistoryFilter f = filter();
    HistoryConditions conditions;
    try {
        // conditions() may read the database and throw; the fallback builds the same conditions
        // from the filter alone.
        conditions = HistorySearch(m_db).conditions(f);
    } catch (const DbError &e) {
        // Without knowing the index the search scans; it finds the same rows.
        qCWarning(lcUi).noquote() << "history: party index not consulted:" << e.message();
        conditions = buildHistoryConditions(f);
    }
    // Each problem warns and, for a party, puts focus on the box at fault; runnable() below
    // decides whether anything is listed.
    switch (conditions.problem) {
    case HistoryConditions::Problem::EmptySender:
        Messages::warn(QStringLiteral("寄件单位或联系人已选作查询条件，不能为空！"), QStringLiteral("查询"), this);
        ui->ChuPRQC->setFocus();
        break;
    case HistoryConditions::Problem::EmptyReceiver:
        Messages::warn(QStringLiteral("收件单位或联系人已选作查询条件，不能为空！"), QStringLiteral("查询"), this);
        ui->CPRQC->setFocus();
        break;
    case HistoryConditions::Problem::ReversedDates: {
        // Only this problem dereferences the optional dates; the warning shows both in ISO form
        // with '>' between them.
        const QString d1 = f.dateFrom->toString(Qt::ISODate);
        const QString d2 = f.dateTo->toString(Qt::ISODate);
        Messages::warn(QStringLiteral("日期选择有误:\"") + d1 + QLatin1Char('>') + d2 + QLatin1Char('"'),
                       QStringLiteral("日期输入"), this);
        break;
    }
    case HistoryConditions::Problem::None:
        break;
    }
    // An unrunnable search reapplies column widths but leaves the grid, the count and the buttons
    // as they were.
    if (!conditions.runnable()) {
        applyColumnWidths();
        return;
    }
    // The direction is derived from its previous value before each search and passed to the
    // listing.
    m_sortDirection = HistorySearch::directionForSearch(m_sortDirection);
    if (runListing(conditions, m_sortDirection, QStringLiteral("查询"), true)) {
        // The buttons follow the new count only when the listing succeeded; btClear is not touched
        // here.
        ui->btDelete->setEnabled(m_count > 0);
        ui->btExport->setEnabled(m_count > 0);
        ui->btShipping->setEnabled(m_count > 0);
    }
}

void TfmSearch_KDD::btAllClick()
{
    ui->cb_No->setCurrentText(QString());
    // Ticking the three boxes disables their controls through the toggled handlers, and an empty
    // HistoryConditions lists every waybill.
    ui->NomatterChuPRQC->setChecked(true);
    ui->NomatterCPRQC->setChecked(true);
    ui->NomatterRQ->setChecked(true);
    ui->WPNR->setCurrentText(QString());
    ui->cbKDDW->setCurrentText(QString());

    m_sortDirection = HistorySearch::directionForAll(m_sortDirection);
    // Failures here show under "错误" without the statement.
    if (!runListing(HistoryConditions(), m_sortDirection, QStringLiteral("错误"), false))
        return;
    if (m_count == 0) {
        ui->btDelete->setEnabled(false);
        ui->btExport->setEnabled(false);
        ui->btShipping->setEnabled(false);
        // With no rows btClear is disabled as well; the other branch leaves btClear as it is.
        ui->btClear->setEnabled(false);
    } else {
        ui->btDelete->setEnabled(true);
        ui->btExport->setEnabled(true);
        ui->btShipping->setEnabled(true);
    }
    // The title carries the count, e.g. 40 rows give "快递单查询（40)".
    setWindowTitle(QStringLiteral("快递单查询（") + QString::number(m_count) + QLatin1Char(')'));
}

void TfmSearch_KDD::applyColumnWidths()
{
    QTableView *grid = ui->DBGrid1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString name = m_model->columnName(c);
        // A column named ID in any letter case is hidden; every other column is unhidden again,
        // since an earlier listing may have hidden that index.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            grid->setColumnWidth(c, 5);
            grid->setColumnHidden(c, true);
            continue;
        }
        grid->setColumnHidden(c, false);
        grid->setColumnWidth(c, columnWidth(name));
    }
}

void TfmSearch_KDD::DBGrid1TitleClick(int column)
{
    const QString name = m_model->columnName(column);
    // A section with no column name is ignored; otherwise it becomes the sort column and the whole
    // search runs again, validating the filter as usual.
    if (name.isEmpty())
        return;
    m_sortColumn = name;
    btSearchClick();
}

void TfmSearch_KDD::RadioMatchClick()
{
    // The match mode change runs no search while both party ticks are on.
    if (ui->NomatterChuPRQC->isChecked() && ui->NomatterCPRQC->isChecked())
        return;
    btSearchClick();
}

void TfmSearch_KDD::RadioGroup1Click()
{
    btSearchClick();
}

void TfmSearch_KDD::partyBoxExit(QLineEdit *box)
{
    // Only text that begins with "%" after trimming is looked up; the code, the table and the two
    // column names go to getContentByShortcutKey, and its result replaces the box text.
    const QString text = trimBlanks(box->text());
    if (!text.startsWith(QLatin1Char('%')))
        return;
    try {
        box->setText(EntryLookups(m_db).getContentByShortcutKey(text, QStringLiteral("CKPersonalInfoTable"),
                                                                QStringLiteral("全称"), QStringLiteral("助记码")));
    } catch (const DbError &) {
        // On a database error the typed code stays in the box.
        Messages::error(QStringLiteral("简码提取错误！"), QStringLiteral("简码输入"), this);
    }
}

bool TfmSearch_KDD::postPendingEdits()
{
    QString why;
    // The model's reason in why is not shown; the user sees a general database error. The bool
    // lets exports stop before reading rows whose edits did not save.
    if (m_model->postPending(&why))
        return true;
    Messages::error(QStringLiteral("数据库操作错误！"), QStringLiteral("错误"), this);
    return false;
}

void TfmSearch_KDD::btEditClick()
{
    // Makes the model editable and starts editing the current cell, or row 0 column 1 when no cell
    // is current and rows exist.
    m_model->setEditable(true);
    QModelIndex current = ui->DBGrid1->currentIndex();
    if (!current.isValid() && m_model->rowCount() > 0)
        current = m_model->index(0, 1);
    if (current.isValid()) {
        ui->DBGrid1->setCurrentIndex(current);
        ui->DBGrid1->edit(current);
    }
    // Each click flips the navigator's visibility, so a second click hides it while the model
    // stays editable.
    ui->DBNavigator1->setVisible(ui->DBNavigator1->isHidden());
}

void TfmSearch_KDD::moveCurrentRow(int row)
{
    // Targets outside the loaded rows are ignored, so Prior on the first row and Next on the last
    // loaded row do nothing. The current column is kept, or 0 when none is current.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = qMax(0, ui->DBGrid1->currentIndex().column());
    ui->DBGrid1->setCurrentIndex(m_model->index(row, column));
}

void TfmSearch_KDD::btDeleteClick()
{
    const QModelIndex current = ui->DBGrid1->currentIndex();
    // A row without a record id (negative) deletes nothing.
    const int id = current.isValid() ? m_model->recordId(current.row()) : -1;
    if (id < 0)
        return;
    if (!Messages::ask(QStringLiteral("确实要删除流水号为:\"") + QString::number(id) + QStringLiteral("\" 的记录吗?"),
                       QStringLiteral("确认"), Messages::Icon::Question, this))
        return;
    // Unsaved edits on the row being deleted are discarded, not written.
    if (current.row() == m_model->pendingRow())
        m_model->cancelPending();
    try {
        HistorySearch(m_db).deleteWaybill(id);
        // The count is lowered for the message shown next; the search below recounts anyway.
        if (m_count > 0)
            --m_count;
        showCount();
        Messages::inform(QStringLiteral("删除成功!"), QStringLiteral("提示"), this);
    } catch (const DbError &) {
        Messages::error(QStringLiteral("数据库操作错误！"), QStringLiteral("错误"), this);
    }
    // The search reruns whether or not the delete worked, so the grid shows the table as it is
    // now.
    btSearchClick();
}

void TfmSearch_KDD::btClearClick()
{
    if (!Messages::ask(QStringLiteral("清空操作将删除所有保存的历史快递单数据，确定要清空吗？"), QStringLiteral("确认"),
                       Messages::Icon::Question, this))
        return;
    // Every row is about to go, so pending edits are discarded.
    m_model->cancelPending();
    try {
        // Years of waybills take a few seconds: the seller sees the steps
        // and can stop before the end, which keeps every waybill.
        QProgressDialog progress(QStringLiteral("正在清空历史快递单…"), QStringLiteral("取消"), 0,
                                 HistorySearch::kClearSteps, this);
        progress.setWindowTitle(QStringLiteral("清空"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // clearAll reports steps done out of kClearSteps; the callback returns false once Cancel
        // is pressed, and an empty optional then returns before the search and before btClear is
        // disabled.
        const std::optional<int> cleared = HistorySearch(m_db).clearAll([&progress](int done, int) {
            progress.setValue(done);
            return !progress.wasCanceled();
        });
        progress.reset();
        if (!cleared)
            return;
        ui->btSearch->setFocus();
        btSearchClick();
    } catch (const DbError &) {
        Messages::error(QStringLiteral("清空失败！"), QStringLiteral("确认"), this);
    }
    // Reached after a finished clear or a database error, not after a cancel.
    ui->btClear->setEnabled(false);
}

void TfmSearch_KDD::btExportClick()
{
    if (!postPendingEdits())
        return;
    // The statement and count are copied into the writer, which reads the rows afresh with a
    // forward-only query instead of from the model.
    const HistorySearch::Statement statement = m_lastStatement;
    const int total = m_count;
    ExportFlow::run(this, m_main.services(), QStringLiteral("快递单查询结果"), [this, statement, total](const QString &path, QString *error) {
        // A month of a busy shop is tens of thousands of rows: the seller
        // sees how far it is and can stop it, leaving no file behind.
        QProgressDialog progress(QStringLiteral("正在导出快递单…"), QStringLiteral("取消"), 0, qMax(1, total), this);
        progress.setWindowTitle(QStringLiteral("导出"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        progress.setValue(0);
        const auto step = [&progress, total](int written) {
            // The bar is held below its maximum, e.g. 500 rows cap it at 499, because the dialog
            // resets itself on reaching the maximum and would vanish mid-write.
            progress.setValue(qMin(written, qMax(1, total) - 1));
            return !progress.wasCanceled();
        };
        try {
            QSqlQuery rows = HistorySearch(m_db).openForwardOnly(statement);
            return SpreadsheetExport::fromQuery(rows, path, QStringLiteral("快递单查询结果"),
                                                QStringLiteral("快递单查询结果导出"), error, step);
        } catch (const DbError &e) {
            *error = e.message();
            return false;
        }
    });
}

void TfmSearch_KDD::btShippingClick()
{
    if (!postPendingEdits())
        return;
    // Several rows picked in the grid: those; otherwise every row found.
    QList<int> chosen;
    const QModelIndexList picked = ui->DBGrid1->selectionModel()->selectedRows();
    // A single selected row counts as no choice; rows whose id is not positive are skipped, and if
    // none remain the last conditions are used.
    if (picked.size() > 1)
        for (const QModelIndex &index : picked)
            if (const int id = m_model->recordId(index.row()); id > 0)
                chosen.append(id);
    QVector<ShippingRow> rows;
    try {
        ShippingList list(m_db);
        rows = chosen.isEmpty() ? list.rows(m_lastConditions) : list.rowsFor(chosen);
    } catch (const DbError &e) {
        Messages::error(QStringLiteral("读取快递单失败：") + e.message(), QStringLiteral("导出发货单"), this);
        return;
    }
    // An empty result gets this message instead of an empty file.
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("这些快递单都没有运单号（快递单号），没有可以导出的发货单。"),
                         QStringLiteral("导出发货单"), this);
        return;
    }
    ExportFlow::run(
        this, m_main.services(), QStringLiteral("发货单"),
        [rows](const QString &path, QString *error) { return ShippingList::write(rows, path, error); },
        ExportFlow::Formats::XlsxOrCsv);
}

void TfmSearch_KDD::DBGrid1DblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int id = m_model->recordId(index.row());
    // Rows without a record id (negative) open nothing.
    if (id < 0)
        return;
    openWaybill(id);
}

bool TfmSearch_KDD::openWaybill(int recordId)
{
    const QString caption = QStringLiteral("查看历史快递单");
    if (m_main.entryDocument()) {
        // Declining to close, or a document still open after closing, returns false and leaves
        // this dialog open.
        if (!Messages::ask(QStringLiteral("自动关闭已打开的单据吗？"), caption, Messages::Icon::Question, this)) {
            Messages::inform(QStringLiteral("请先关闭正在编辑的单据！"), caption, this);
            return false;
        }
        m_main.closeAllDocuments();
        // Closed document windows are deleted later; finish that now so the
        // main window sees no document when the new one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_main.entryDocument()) {
            Messages::inform(QStringLiteral("请先关闭正在编辑的单据！"), caption, this);
            return false;
        }
    }
    // Edits are posted before the grid is left for the entry window.
    postPendingEdits();
    if (!m_main.openEntryWindow())
        return false;
    // If the window opened but the waybill did not load, an error is shown, yet the dialog still
    // closes and true is returned.
    if (EntryDocument *entry = m_main.entryDocument(); entry && !entry->openSavedWaybill(recordId))
        Messages::error(QStringLiteral("调出历史数据失败！"), QStringLiteral("错误"), this);
    accept();
    return true;
}

void TfmSearch_KDD::showGridMenu(const QPoint &pos)
{
    // The items are shown as the grid always had them; they do nothing yet.
    QMenu menu(this);
    for (const QString &item : {QStringLiteral("网上查单"), QStringLiteral("对方已签收"), QStringLiteral("特别标记"),
                                QStringLiteral("删除选中单据")})
        menu.addAction(item);
    menu.exec(ui->DBGrid1->viewport()->mapToGlobal(pos));
}

bool TfmSearch_KDD::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Focusing a party box unticks its "不限" box, which empties and enables it; leaving expands a
    // short code. Enter or Return is consumed and moves focus to Search, which triggers that
    // expansion but does not run a search.
    if (box && (box == ui->ChuPRQC || box == ui->CPRQC)) {
        QCheckBox *tick = box == ui->ChuPRQC ? ui->NomatterChuPRQC : ui->NomatterCPRQC;
        if (event->type() == QEvent::FocusIn && tick->isChecked()) {
            tick->setChecked(false);
        } else if (event->type() == QEvent::FocusOut) {
            partyBoxExit(box);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui->btSearch->setFocus();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    // Returning false lets the group box still receive the press.
    if (watched == ui->GroupBox1 && event->type() == QEvent::MouseButtonPress) {
        ui->btSearch->setFocus();
        return false;
    }
    // When the grid has focus a wheel turn moves the current row by one instead of scrolling, and
    // is consumed even with no vertical delta; without focus the wheel scrolls as usual.
    if (watched == ui->DBGrid1->viewport() && event->type() == QEvent::Wheel && ui->DBGrid1->hasFocus()) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0) {
            // Towards the user is down, one row per turn, like the arrow keys.
            QKeyEvent key(QEvent::KeyPress, delta < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            // The key goes to the view itself, where arrow keys move the current index.
            QCoreApplication::sendEvent(ui->DBGrid1, &key);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSearch_KDD::done(int result)
{
    // Every way of closing ends here (the Close button's reject, openWaybill's accept, Esc), so
    // edits are posted and the model emptied before the dialog hides; a failed post shows an error
    // but still closes.
    postPendingEdits();
    m_model->clear();
    QDialog::done(result);
}

} // namespace kdd::ui
