/*
 * Batch printing window. A grid shows the stored receivers of the list named in the list box, and
 * every printed page is built from the entry window's draft with one receiver per form. Receivers
 * come from a typing panel, the address book, a spreadsheet import, pasted text or a row typed
 * straight into the grid. Added receivers are queued in m_pending, and flushPendingReceivers
 * stores them and reloads the grid. A database error usually closes m_db, so the next use works on
 * a new connection. Printing plans form numbers first and uses them up afterwards. It may then
 * record the printed pages as history and copies the last receiver into the entry window.
 */
#include "ui/entry/MutiPrint.h"
#include "JobFormNumberPlan.h"

#include "ui/addressbook/ImportMatch.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/services/AppContext.h"
#include "ui/services/KeptWindow.h"
#include "ui/services/ColumnWidths.h"
#include "ui/services/Desktop.h"
#include "ui/services/Messages.h"
#include "core/batch/ColumnRewrite.h"
#include "core/batch/JobFormNumbers.h"
#include "core/batch/PrintedWaybills.h"
#include "ui/services/EntryDocument.h"
#include "core/entry/WaybillDraft.h"
#include "core/templates/VisibleControls.h"
#include "ui/office/ExportFlow.h"
#include "core/office/XlsxWriter.h"
#include "core/printing/DraftPrintSource.h"
#include "ui/printing/PrintEngine.h"
#include "core/printing/PrintJob.h"
#include "ui/printing/ShowPrintPreview.h"
#include "core/printing/WalkPlan.h"
#include "ui/recognition/MatchAddr.h"
#include "core/storage/Settings.h"
#include "ui_MutiPrint.h"
#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"
#include "core/util/TextUtils.h"
#include "core/util/Log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <algorithm>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QShowEvent>
#include <QTableView>

namespace kdd::ui {

namespace {

const QString kCaption = QStringLiteral("提示");
// The batch preview shows this many pages from the top of the list: enough
// to check the form and a few receivers, quick on a long list.
constexpr int kPreviewPages = 20;
// The key column's name. It is compared without letter case and kept out of the rewrite lists.
const QString kId = QStringLiteral("ID");
// Remembered as the import's tick boxes are: "checked" or "no".
const QString kRecordSetting = QStringLiteral("ckRecordHistory");

} // namespace

TfrmMutiPrint::TfrmMutiPrint(AppContext &main)
    : QWidget(main.frame(), Qt::Window)
    , ui(std::make_unique<Ui::TfrmMutiPrint>())
    , m_main(main)
    , m_db(main.programFolder(), QStringLiteral("TfrmMutiPrint"))
{
    ui->setupUi(this);
    // The all-lists entry comes first and is shown at start. A receiver added while it is shown is
    // stored with an empty group.
    ui->cb_ListName->addItem(ReceiverList::AllLists);
    ui->cb_ListName->setCurrentText(ReceiverList::AllLists);

    // Parented to the window, so Qt deletes it with the window.
    m_model = new ReceiverListModel(m_db, this);
    QTableView *grid = ui->DBGrid1;
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Any key press starts editing a cell, so typing into a selected cell needs no double-click.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // Arrows walk the cells; Tab goes on to the print options and buttons
    // (inside a cell being typed, Tab still moves to the next cell).
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setSectionsClickable(true);
    // Clicking a column title sorts by that column through a full reload.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmMutiPrint::DBGrid1TitleClick);
    connect(m_model, &ReceiverListModel::storedCountChanged, this, &TfrmMutiPrint::showStoredCount);
    // A failed cell write closes the connection before telling the seller, so the next write opens
    // a new one.
    connect(m_model, &ReceiverListModel::writeFailed, this, [this](const QString &message) {
        m_db.close();
        Messages::error(QStringLiteral("保存失败：") + message, QStringLiteral("错误"), this);
    });
    // A failed read goes only to the result label, without a message box.
    connect(m_model, &TableRowsModel::readFailed, this, [this](const QString &message) {
        ui->lbPrintResult->setText(QStringLiteral("收件人列表读取失败：") + message);
    });
    // A typed row left without a value (Esc, or the cursor moved off it) is
    // no receiver: it leaves the grid.
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Next and previous item are Tab moves between cells. Any other end of editing
                // drops a typed row that still has no value, and the count is refreshed only when
                // a row was actually dropped.
                if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem
                    && m_model->discardTypedRow())
                    showStoredCount();
            });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const int typed = m_model->typedRow();
                // The cursor left the row being typed.
                if (typed >= 0 && current.row() != typed)
                    QMetaObject::invokeMethod(this, [this, typed] {
                        if (m_model->typedRow() == typed && ui->DBGrid1->currentIndex().row() != typed
                            && m_model->discardTypedRow())
                            showStoredCount();
                    }, Qt::QueuedConnection);
            });

    m_popup = new QMenu(this);
    // Each action gets an object name as well as its text, so it can be found by name.
    const auto item = [this](const char *name, const QString &text, auto handler) {
        QAction *a = m_popup->addAction(text, this, handler);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    item("n_PrintSelected", QStringLiteral("批量打印选中"), &TfrmMutiPrint::nPrintSelectedClick);
    item("n_PrintAll", QStringLiteral("批量打印列表所有"), &TfrmMutiPrint::nPrintAllClick);
    item("n_Preview", QStringLiteral("打印预览（前 %1 页）").arg(kPreviewPages), &TfrmMutiPrint::btPreviewClick);
    m_popup->addSeparator();
    item("n_SaveWidth", QStringLiteral("记住当前表格列宽"), &TfrmMutiPrint::GridColsWidthSave);
    item("n_Delete", QStringLiteral("删除选中"), &TfrmMutiPrint::btDelSelectClick);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(ui->DBGrid1->viewport()->mapToGlobal(pos)); });

    connect(ui->_btRefreash, &QPushButton::clicked, this, &TfrmMutiPrint::_btRefreashClick);
    connect(ui->cb_ListName->lineEdit(), &QLineEdit::returnPressed, this, &TfrmMutiPrint::_btRefreashClick);
    // Picking another list shows it at once; leaving the box (Tab) shows the
    // list typed into it. Neither reloads the list already shown, which
    // would turn its order round.
    connect(ui->cb_ListName, &QComboBox::activated, this, &TfrmMutiPrint::reloadIfGroupChanged);
    connect(ui->cb_ListName->lineEdit(), &QLineEdit::editingFinished, this, &TfrmMutiPrint::reloadIfGroupChanged);
    connect(ui->btFirst, &QToolButton::clicked, this, [this] {
        // The column stays where it was; with no current cell (column -1) it falls back to column
        // 0.
        if (rowCount() > 0)
            ui->DBGrid1->setCurrentIndex(m_model->index(0, qMax(0, ui->DBGrid1->currentIndex().column())));
    });
    connect(ui->btLast, &QToolButton::clicked, this, [this] {
        // Fetches every row first, so the last row is the list's last and not the last one fetched
        // so far.
        m_model->fetchAll();
        if (rowCount() > 0)
            ui->DBGrid1->setCurrentIndex(m_model->index(rowCount() - 1, qMax(0, ui->DBGrid1->currentIndex().column())));
    });
    connect(ui->Label22, &QLabel::linkActivated, this, &TfrmMutiPrint::Label22Click);
    connect(ui->btFromExcel, &QPushButton::clicked, this, &TfrmMutiPrint::btFromExcelClick);
    connect(ui->btFromAddr, &QPushButton::clicked, this, &TfrmMutiPrint::btFromAddrClick);
    connect(ui->btFromStr, &QPushButton::clicked, this, &TfrmMutiPrint::btFromStrClick);
    connect(ui->btFromWrite, &QPushButton::clicked, this, &TfrmMutiPrint::btFromWriteClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TfrmMutiPrint::BitBtn1Click);
    connect(ui->btToExcel, &QPushButton::clicked, this, &TfrmMutiPrint::btToExcelClick);
    connect(ui->btDelSelect, &QPushButton::clicked, this, &TfrmMutiPrint::btDelSelectClick);
    connect(ui->btClear, &QPushButton::clicked, this, &TfrmMutiPrint::btClearClick);
    connect(ui->btStartPrint, &QPushButton::clicked, this, &TfrmMutiPrint::btStartPrintClick);
    try {
        // A read failure is only logged, and the tick stays as the form designer set it. A
        // programmatic setChecked does not emit clicked, so loading never writes the setting back.
        ui->ckRecordHistory->setChecked(Settings::isChecked(Settings(m_db).getConfigByname(kRecordSetting)));
    } catch (const DbError &e) {
        qCWarning(lcUi, "batch options not read: %s", qUtf8Printable(e.message()));
    }
    // Only a tick made by the seller is stored.
    connect(ui->ckRecordHistory, &QCheckBox::clicked, this, &TfrmMutiPrint::setRecordsHistory);
    connect(ui->btPreview, &QPushButton::clicked, this, &TfrmMutiPrint::btPreviewClick);
    ui->btPreview->setToolTip(QStringLiteral("在快递单底图上按实际大小显示批量打印的前 %1 页").arg(kPreviewPages));
    connect(ui->_btSelectAction, &QPushButton::clicked, this, &TfrmMutiPrint::_btSelectActionClick);
    connect(ui->btCancel, &QPushButton::clicked, this, &TfrmMutiPrint::btCancelClick);
    connect(ui->ckClear, &QCheckBox::clicked, this, &TfrmMutiPrint::ckClearClick);
    connect(ui->btModify, &QPushButton::clicked, this, &TfrmMutiPrint::btModifyClick);
    connect(ui->btModifyHide, &QPushButton::clicked, this, &TfrmMutiPrint::btModifyHideClick);
    for (CloseUpComboBox *part : {ui->cbField1, ui->cbField2, ui->cbField3})
        connect(part, &CloseUpComboBox::closedUp, this, [this] { ui->ckClear->setChecked(false); });
    // The event filter hides the rewrite panel on a double-click.
    ui->panelModify->installEventFilter(this);
    ui->cbField->lineEdit()->setPlaceholderText(QStringLiteral("要改写的列"));
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Both stay off until showStoredCount finds stored receivers.
    ui->btStartPrint->setEnabled(false);
    ui->btPreview->setEnabled(false);
}

TfrmMutiPrint::~TfrmMutiPrint()
{
    m_db.close();
}

TfrmMutiPrint *TfrmMutiPrint::instance(AppContext &main)
{
    return keptWindow<TfrmMutiPrint>(main);
}

TfrmMutiPrint *TfrmMutiPrint::open(AppContext &main)
{
    return showKeptWindow<TfrmMutiPrint>(main);
}

// ---- showing and loading ---------------------------------------------------------

void TfrmMutiPrint::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show started by the program reloads. A spontaneous show from the window system, such
    // as restoring a minimized window, keeps the grid as it is.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMutiPrint::FormShow()
{
    // The grid is loaded once, the list names are read, and then _btRefreashClick loads again with
    // the list box's trimmed text.
    ALoadGridData(QString());
    AReloadListNames();
    _btRefreashClick();
}

QString TfrmMutiPrint::groupText() const
{
    return trimBlanks(ui->cb_ListName->currentText());
}

void TfrmMutiPrint::_btRefreashClick()
{
    // Queued receivers are stored first so they appear in the reload.
    flushPendingReceivers();
    ALoadGridData(groupText());
}

void TfrmMutiPrint::ALoadGridData(const QString &group)
{
    // A fresh connection sees what the import and other windows stored.
    m_db.close();
    try {
        m_model->load(trimBlanks(group));
        ui->lbPrintResult->clear();
    } catch (const DbError &e) {
        m_db.close();
        qCWarning(lcUi, "batch list not loaded: %s", qUtf8Printable(e.message()));
        ui->lbPrintResult->setText(QStringLiteral("收件人列表读取失败：") + e.message());
    }
    m_loaded = true;
    showLoaded();
}

void TfrmMutiPrint::reloadIfGroupChanged()
{
    // Before the first load, any list event reloads. After it, only a trimmed name that differs
    // from the model's group does.
    if (!m_loaded || groupText() != m_model->group())
        _btRefreashClick();
}

void TfrmMutiPrint::showLoaded()
{
    if (m_model->rowCount() > 0)
        ui->DBGrid1->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    // Widths and the column index map are rebuilt after each load because the columns come from
    // the load. The number range is then previewed for the stored count.
    GridColsWidthSet();
    GridFieldIndexAdjust();
    showStoredCount();
    showFormNumbers(storedCount());
}

void TfrmMutiPrint::showStoredCount()
{
    const int stored = storedCount();
    ui->edtSelectCount->setText(QString::number(stored));
    // Only stored receivers count. A row being typed has no value yet and does not enable
    // printing.
    ui->btStartPrint->setEnabled(stored > 0);
    ui->btPreview->setEnabled(stored > 0);
}

int TfrmMutiPrint::storedCount() const
{
    return m_model->storedCount();
}

void TfrmMutiPrint::AReloadListNames()
{
    QStringList names;
    try {
        names = ReceiverList(m_db).listNames();
    } catch (const DbError &) {
        // A read failure leaves the list box as it was.
        m_db.close();
        return;
    }
    const QString current = ui->cb_ListName->currentText();
    // The box's signals are blocked while it is refilled. The seller's text is put back
    // afterwards, so a name not yet in the lists stays in the box.
    const QSignalBlocker block(ui->cb_ListName);
    ui->cb_ListName->clear();
    ui->cb_ListName->addItem(ReceiverList::AllLists);
    ui->cb_ListName->addItems(names);
    ui->cb_ListName->setEditText(current);
}

void TfrmMutiPrint::DBGrid1TitleClick(int column)
{
    const QString name = m_model->columnName(column);
    // A column without a name leaves the sort unchanged.
    if (name.isEmpty())
        return;
    flushPendingReceivers();
    m_model->setSortColumn(name);
    ALoadGridData(groupText());
}

void TfrmMutiPrint::GridFieldIndexAdjust()
{
    // m_columns maps column names to the grid's column numbers for cell().
    m_columns = ReceiverColumns(m_model->columnNames());
}

int TfrmMutiPrint::rowCount() const
{
    return m_model->rowCount();
}

QString TfrmMutiPrint::cell(int row, const QString &column) const
{
    const int c = m_columns.indexOf(column);
    // An unknown column or a row outside the grid gives an empty text.
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return m_model->text(row, c);
}

QList<int> TfrmMutiPrint::selectedRows() const
{
    QList<int> rows;
    // Only rows with every column selected count. The result is sorted ascending, so pages print
    // in grid order and not in click order.
    for (const QModelIndex &index : ui->DBGrid1->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmMutiPrint::selectRows(const QList<int> &rows)
{
    ui->DBGrid1->clearSelection();
    for (int r : rows)
        ui->DBGrid1->selectionModel()->select(m_model->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TfrmMutiPrint::rowIds(const QList<int> &rows) const
{
    QList<int> ids;
    for (int r : rows)
        if (m_model->keyAt(r) >= 0)
            ids << m_model->keyAt(r);
    return ids;
}

// ---- adding ----------------------------------------------------------------------

Receiver TfrmMutiPrint::panelReceiver() const
{
    Receiver r;
    // The group is left unset here; _btSelectActionClick fills it in from the list box.
    r.name = ui->edtName->text();
    r.province = ui->edtProvince->text();
    r.city = ui->edtCity->text();
    r.address = ui->edtAddress->text();
    r.town = ui->edtTown->text();
    r.phone = ui->edtPhone->text();
    r.contact = ui->edtContactor->text();
    r.postcode = ui->edtZipcode->text();
    r.mobile = ui->edtHandset->text();
    r.country = ui->edtCountry->text();
    r.goods = ui->edtWPNR->text();
    r.remark = ui->edtRemark->text();
    r.amount = ui->edtAmount->text();
    r.weight = ui->edtWeight->text();
    r.money = ui->edtMoney->text();
    r.destSite = ui->edtDestSite->text();
    return r;
}

void TfrmMutiPrint::clearPanel()
{
    for (QLineEdit *box : ui->panelEdit->findChildren<QLineEdit *>())
        box->clear();
}

void TfrmMutiPrint::addReceiver(const Receiver &r)
{
    // Every fill starts from an empty panel: nothing of an earlier paste or
    // choice (a remark, a destination station) joins this receiver.
    clearPanel();
    ui->edtName->setText(r.name);
    ui->edtProvince->setText(r.province);
    ui->edtCity->setText(r.city);
    ui->edtAddress->setText(r.address);
    ui->edtTown->setText(r.town);
    ui->edtPhone->setText(r.phone);
    ui->edtContactor->setText(r.contact);
    ui->edtZipcode->setText(r.postcode);
    ui->edtHandset->setText(r.mobile);
    ui->edtCountry->setText(r.country);
    ui->edtWPNR->setText(r.goods);
    ui->edtRemark->setText(r.remark);
    ui->edtAmount->setText(r.amount);
    ui->edtWeight->setText(r.weight);
    ui->edtMoney->setText(r.money);
    ui->edtDestSite->setText(r.destSite);
    // Queues the filled panel as one receiver, and clears the panel again.
    _btSelectActionClick();
}

void TfrmMutiPrint::_btSelectActionClick()
{
    Receiver r = panelReceiver();
    // While the all-lists entry is shown, the receiver gets an empty group instead of that entry's
    // text.
    r.group = groupText() == ReceiverList::AllLists ? QString() : groupText();
    m_pending.append(r);
    // Added: the panel starts empty for the next receiver typed into it.
    clearPanel();
    // The address book adds many receivers at once: they are stored
    // together when it closes, in one transaction, and the list loads once.
    if (!m_collecting)
        flushPendingReceivers();
}

void TfrmMutiPrint::flushPendingReceivers()
{
    if (m_pending.isEmpty())
        return;
    // The queue is taken out before storing, so it starts empty whether or not the insert
    // succeeds.
    const QList<Receiver> receivers = std::exchange(m_pending, {});
    try {
        ReceiverList(m_db).add(receivers);
    } catch (const DbError &e) {
        m_db.close();
        qCWarning(lcUi, "receivers not added: %s", qUtf8Printable(e.message()));
        Messages::error(QStringLiteral("添加失败！"), kCaption, this);
    }
    // The list names are read again because stored receivers may bring a new list name.
    AReloadListNames();
    ALoadGridData(groupText());
}

void TfrmMutiPrint::btCancelClick()
{
    ui->panelEdit->hide();
}

void TfrmMutiPrint::btFromAddrClick()
{
    Tfm_PersonManage book(m_main.programFolder(), m_main.services(), this);
    book.setOrderByUsage(m_main.options().orderByUsage);
    // Every party chosen in the address book becomes a receiver through the panel and is only
    // queued, because m_collecting is set below.
    book.prepareBatchChoice([this](const Party &party) {
        addReceiver(Receiver::withAddress(party));
        return true;
    });
    m_collecting = true;
    m_main.services().addressBook(book);
    // The flag is cleared before the flush, so the whole choice is stored in one insert and one
    // reload.
    m_collecting = false;
    flushPendingReceivers();
}

void TfrmMutiPrint::btFromExcelClick()
{
    // The import gets the untrimmed list box text and calls back afterwards to reread the list
    // names and the grid.
    openImportForBatchList(m_main.programFolder(), m_main.services(), ui->cb_ListName->currentText(), this, [this] {
        AReloadListNames();
        _btRefreashClick();
    });
}

void TfrmMutiPrint::btFromStrClick()
{
    // Each receiver matched from pasted text is added through the panel. m_collecting is not set
    // here, so each one is stored at once.
    TfrmMatchAddr::openFromBatch(m_main, this, [this](const Receiver &r) { addReceiver(r); });
}

void TfrmMutiPrint::btFromWriteClick()
{
    QTableView *grid = ui->DBGrid1;
    // With no columns the grid is loaded first; if there are still none, there is nothing to type
    // into.
    if (m_model->columnCount() == 0)
        ALoadGridData(groupText());
    if (m_model->columnCount() == 0)
        return;
    // The row exists in the grid only: it is stored with its first value.
    const int row = m_model->beginTypedRow(rowCount() > 0 ? qMax(0, grid->currentIndex().row()) : 0);
    // Editing starts in the full-name column, or in column 0 when the grid has no such column.
    const int nameColumn = qMax(0, m_columns.indexOf(QStringLiteral("全称")));
    const QModelIndex index = m_model->index(row, nameColumn);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->setFocus();
    grid->edit(index);
}

// ---- rewriting a column --------------------------------------------------------

void TfrmMutiPrint::fillModifyLists()
{
    QStringList items;
    // Every column except the key, written as an '@' reference, is offered as a rewrite target or
    // part.
    for (const QString &name : m_model->columnNames())
        if (name.compare(kId, Qt::CaseInsensitive) != 0)
            items << QLatin1Char('@') + name;
    const auto fill = [](QComboBox *box, const QStringList &list, const QString &text) {
        box->clear();
        box->addItems(list);
        box->setEditText(text);
    };
    fill(ui->cbField, items, QString());
    // Two fixed prefixes, then the column references, with the first prefix preselected.
    fill(ui->cbField1, QStringList{QStringLiteral("光盘数:"), QStringLiteral("书刊数:")} + items,
         QStringLiteral("光盘数:"));
    fill(ui->cbField2, items, QStringLiteral("@件数"));
    // Two fixed unit words come before the column references in the third part.
    fill(ui->cbField3, QStringList{QStringLiteral("个"), QStringLiteral("本")} + items, QStringLiteral("个"));
}

void TfrmMutiPrint::BitBtn1Click()
{
    if (m_model->columnCount() == 0) {
        // An empty model has no columns to rewrite, so the panel stays hidden.
        Messages::inform(QStringLiteral("列表为空，没法儿修改，加点批打收件人资料再试吧 :)"), kCaption, this);
        return;
    }
    fillModifyLists();
    ui->lbResult->clear();
    ui->panelModify->show();
    // The window is maximized to make room for the grid and the panel together.
    showMaximized();
}

void TfrmMutiPrint::ckClearClick()
{
    // Unticking does nothing. Ticking empties the three parts so the rewrite can empty the column.
    if (!ui->ckClear->isChecked())
        return;
    for (QComboBox *part : {static_cast<QComboBox *>(ui->cbField1), static_cast<QComboBox *>(ui->cbField2),
                            static_cast<QComboBox *>(ui->cbField3)})
        part->setEditText(QString());
}

void TfrmMutiPrint::btModifyClick()
{
    // Holds the list, the target column and three parts, all trimmed.
    const ColumnRewrite::Request request{groupText(), trimBlanks(ui->cbField->currentText()),
                                         trimBlanks(ui->cbField1->currentText()),
                                         trimBlanks(ui->cbField2->currentText()),
                                         trimBlanks(ui->cbField3->currentText())};
    const ColumnRewrite::Check check = ColumnRewrite::check(request);
    if (check == ColumnRewrite::Check::NoTarget) {
        Messages::inform(QStringLiteral("请选择要批量改写列~"), kCaption, this);
        ui->cbField->setFocus();
        return;
    }
    const QString column = ColumnRewrite::targetColumn(request.target);
    // A request that would empty the column runs only after the seller confirms.
    if (check == ColumnRewrite::Check::AskToEmpty
        && !Messages::ask(ColumnRewrite::emptyQuestion(column), QStringLiteral("确认"), Messages::Icon::Question, this))
        return;
    int changed = 0;
    try {
        changed = ColumnRewrite(m_db).apply(request);
    } catch (const DbError &e) {
        m_db.close();
        Messages::error(e.message(), QStringLiteral("错误"), this);
        return;
    }
    // The grid is reloaded before the result text, which gives the number of rows changed.
    _btRefreashClick();
    ui->lbResult->setText(ColumnRewrite::resultText(changed, column));
}

void TfrmMutiPrint::btModifyHideClick()
{
    ui->panelModify->hide();
}

bool TfrmMutiPrint::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double-click delivered to the panel itself hides it; the event is consumed.
    if (watched == ui->panelModify && event->type() == QEvent::MouseButtonDblClick) {
        btModifyHideClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- export and removal ---------------------------------------------------------

void TfrmMutiPrint::btToExcelClick()
{
    // Drops a row being typed and fetches every row, so the workbook holds exactly the stored
    // list.
    m_model->discardTypedRow();
    m_model->fetchAll();
    QStringList header;
    // The key column stays out of the workbook.
    const QStringList names = m_model->columnNames();
    // Column 0 is taken as the key and skipped in the header and in every row.
    for (int c = 1; c < names.size(); ++c)
        header << names.at(c);
    const int rows = rowCount();
    const ExportFlow::Result result =
        ExportFlow::run(this, m_main.services(), QStringLiteral("帐户信息导出结果"), [&](const QString &path, QString *error) {
            XlsxWriter book(path);
            bool ok = book.begin(QStringLiteral("Sheet1"), QStringLiteral("帐户信息导出结果")) && book.writeHeader(header);
            // Writing stops at the first failed row; the writer's error text goes back to the
            // export flow.
            for (int r = 0; ok && r < rows; ++r) {
                QStringList fields;
                for (int c = 1; c < names.size(); ++c)
                    fields << m_model->text(r, c);
                ok = book.writeRow(fields);
            }
            ok = ok && book.commit();
            if (!ok && error)
                *error = book.errorString();
            return ok;
        });
    // The count message appears only when the file was saved, whether or not it was opened.
    if (result == ExportFlow::Result::Opened || result == ExportFlow::Result::SavedNotOpened)
        Messages::inform(QStringLiteral("导出结束！共导出") + QString::number(rows) + QStringLiteral("条记录~"),
                         QStringLiteral("导出"), this);
}

void TfrmMutiPrint::btDelSelectClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要删除的收件人！"), QStringLiteral("删除收件人确认"), this);
        return;
    }
    if (!Messages::ask(QStringLiteral("真的要删除列表中的这些收件人吗？"), QStringLiteral("删除收件人确认"),
                       Messages::Icon::Question, this))
        return;
    try {
        // Only stored rows are removed, by key. The grid reloads even after a failure.
        ReceiverList(m_db).remove(rowIds(rows));
    } catch (const DbError &e) {
        m_db.close();
        Messages::error(QStringLiteral("删除失败！") + e.message(), QStringLiteral("确认"), this);
    }
    _btRefreashClick();
}

void TfrmMutiPrint::btClearClick()
{
    if (!Messages::ask(QStringLiteral("提示：确认要删除当前列表所有收件人吗？"), QStringLiteral("确认"),
                       Messages::Icon::Question, this))
        return;
    try {
        // Removes every receiver of the list named in the box.
        ReceiverList(m_db).clear(groupText());
    } catch (const DbError &e) {
        m_db.close();
        qCWarning(lcUi, "batch list not cleared: %s", qUtf8Printable(e.message()));
        Messages::error(QStringLiteral("清空失败！"), QStringLiteral("确认"), this);
    }
    AReloadListNames();
    // The connection is closed and the model emptied without a reload, then showLoaded updates the
    // count, buttons and number preview for the empty grid.
    m_db.close();
    m_model->clear();
    showLoaded();
}

// ---- printing --------------------------------------------------------------------

BatchPrintOptions TfrmMutiPrint::printOptions() const
{
    // These choose which optional receiver fields the pages print.
    BatchPrintOptions o;
    o.money = ui->ckPrtMoney->isChecked();
    o.amount = ui->ckPrtAmount->isChecked();
    o.destSite = ui->ckPrtDestSite->isChecked();
    o.weight = ui->ckPrtWeight->isChecked();
    o.remark = ui->ckPrtRemark->isChecked();
    return o;
}

bool TfrmMutiPrint::recordsHistory() const
{
    return ui->ckRecordHistory->isChecked();
}

void TfrmMutiPrint::setRecordsHistory(bool on)
{
    ui->ckRecordHistory->setChecked(on);
    // Stored as the words the constructor's isChecked reads back.
    Settings(m_db).setConfigByname(kRecordSetting, on ? QStringLiteral("checked") : QStringLiteral("no"));
}

QString TfrmMutiPrint::formNumbersText() const
{
    return ui->lbFormNumbers->text();
}

void TfrmMutiPrint::showFormNumbers(int pages)
{
    // Previews the numbers a job of this many pages would take, without using any. The label is
    // empty with no entry window, zero pages or a read error, and shows the numbers' problem when
    // the plan is refused.
    EntryDocument *entry = m_main.entryDocument();
    QString text;
    if (entry && pages > 0) {
        try {
            JobFormNumbers numbers(m_db, entry->draft().templateId());
            text = numbers.plan(pages) ? numbers.rangeText() : numbers.problem();
        } catch (const DbError &e) {
            qCWarning(lcUi, "form numbers not read: %s", qUtf8Printable(e.message()));
        }
    }
    ui->lbFormNumbers->setText(text);
}

void TfrmMutiPrint::btStartPrintClick()
{
    // Fetches every row so the whole list prints. A typed row without a value is in the list but
    // is dropped by storedReceivers.
    m_model->fetchAll();
    QList<int> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows << r;
    printRows(rows);
}

// The first pages of the batch as they will print, over the form picture;
// "打印" in the preview prints the whole list, as the print button does.
void TfrmMutiPrint::btPreviewClick()
{
    EntryDocument *entry = m_main.entryDocument();
    if (!entry) {
        Messages::inform(QStringLiteral("没有填开单据，打印什么呢？"), kCaption, this);
        return;
    }
    if (storedCount() == 0) {
        Messages::inform(QStringLiteral("列表中还没有收件人！"), kCaption, this);
        return;
    }
    GridFieldIndexAdjust();
    // At most kPreviewPages stored receivers: a list of 500 previews 20 pages.
    const QList<Receiver> receivers = m_model->firstStoredReceivers(kPreviewPages);
    const VisibleControls visible = entry->visibleControls();
    // Built from the same base as printRows, so the preview matches what would print.
    ReceiverPages pages(m_leftovers.nextBase(entry->draft()), visible, receivers, printOptions());
    // The pages show the numbers they would take now (nothing is used up).
    JobFormNumbers numbers(m_db, entry->draft().templateId());
    try {
        // The plan's answer is ignored: a pad that runs out still previews, and nothing is used
        // up.
        numbers.plan(pages.count());
    } catch (const DbError &e) {
        qCWarning(lcUi, "form numbers not read: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    const BatchPrinter::PageDraft draftOf = numbers.numbered(pages.pages());
    QList<WaybillDraft> drafts;
    for (int i = 0; i < pages.count(); ++i)
        drafts.append(draftOf(i));
    // Printing from the preview prints the whole list, unless a print is already running.
    showPrintPreview(m_main, drafts, visible, entryWalkPlan(), this, [this] {
        if (!m_printing)
            btStartPrintClick();
    });
}

void TfrmMutiPrint::nPrintAllClick()
{
    btStartPrintClick();
}

void TfrmMutiPrint::nPrintSelectedClick()
{
    printRows(selectedRows());
}

void TfrmMutiPrint::printRows(const QList<int> &rows)
{
    // The progress dialog keeps the event loop turning, so a second print could otherwise start
    // inside the first.
    if (m_printing)
        return;
    EntryDocument *entry = m_main.entryDocument();
    if (!entry) {
        Messages::inform(QStringLiteral("没有填开单据，打印什么呢？"), kCaption, this);
        return;
    }
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要打印的收件人！"), kCaption, this);
        return;
    }
    GridFieldIndexAdjust();
    // Only stored receivers print: a typed row without a value is none.
    const QList<Receiver> receivers = m_model->storedReceivers(rows);
    // Rows were chosen but none was a stored receiver.
    if (receivers.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要打印的收件人！"), kCaption, this);
        return;
    }

    // The base draft is kept so that m_leftovers can remember it after the job.
    const WaybillDraft base = m_leftovers.nextBase(entry->draft());
    const VisibleControls visible = entry->visibleControls();
    ReceiverPages pages(base, visible, receivers, printOptions());
    // The forms' numbers are decided before anything is drawn; a pad that
    // runs out stops the job here.
    JobFormNumbers numbers(m_db, base.templateId());
    if (!planJobFormNumbers(numbers, pages.count(), m_db, ui->lbFormNumbers, this))
        return;
    const BatchPrinter::PageDraft draftOf = numbers.numbered(pages.pages());
    PrintEngine &engine = m_main.printEngine();
    DraftPrintSource source(base, visible);
    source.setRevealChooser([this] {
        if (EntryDocument *shown = m_main.entryDocument())
            shown->revealTemplateChooser();
    });
    const PrintJob::MessageSink toUser = jobMessagesToUser(this);
    // A printer failure is told with the receiver it stopped at, below.
    PrintJob job(engine.state(), m_db, engine.items(), engine.printerSetup(), source, [toUser](const JobMessage &m) {
        // Printer failures are dropped here and reported below with the receiver where printing
        // stopped.
        if (!m.printerFailure)
            toUser(m);
    });
    job.setDocumentName(QStringLiteral("砚舟快递单-批量打印"));
    job.setKind(PrintKind::Batch);
    job.setOnSubmitted(engine.onSubmitted());

    QProgressDialog progress(QStringLiteral("正在准备打印…"), QStringLiteral("取消打印"), 0, pages.count(), this);
    progress.setWindowTitle(QStringLiteral("批量打印"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    BatchPrinter batch(job, source, engine.state());
    batch.setProgress([&](int sent, int total) {
        // Counts receivers from one. For example, sent 3 of total 40 shows receiver 4 of 40.
        if (sent < total)
            progress.setLabelText(QStringLiteral("正在打印第 %1 个收件人，共 %2 个…").arg(sent + 1).arg(total));
        progress.setValue(sent);
        return !progress.wasCanceled();
    });

    m_printing = true;
    m_lastResult = batch.print(pages.count(), draftOf);
    m_printing = false;
    progress.close();
    // Only forms the scheduler accepted are used up.
    try {
        numbers.consume(m_lastResult);
    } catch (const DbError &e) {
        qCWarning(lcUi, "next form number not stored: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    // History is written after the numbers are used up, so recorded pages carry the numbers they
    // printed with.
    if (recordsHistory())
        recordPrinted(draftOf, pages);

    if (m_lastResult.sent > 0) {
        // The last page sent, for example page(6) when 7 were sent. It is remembered with the base
        // and copied into the entry window if one is still open.
        const WaybillDraft &last = pages.page(m_lastResult.sent - 1);
        m_leftovers.remember(base, last);
        // The entry window may have closed while the batch printed.
        if (EntryDocument *shown = m_main.entryDocument())
            showLastReceiver(*shown, last);
    }
    const auto name = [&](int index) {
        const Receiver &r = pages.receiver(index);
        // Falls back to the contact when the receiver has no name.
        return r.name.isEmpty() ? r.contact : r.name;
    };
    switch (m_lastResult.outcome) {
    case BatchResult::Outcome::Printed:
        // The scheduler's job name lets the seller find it in the print log.
        ui->lbPrintResult->setText(
            m_lastResult.job.isValid()
                ? QStringLiteral("%1：%2 个收件人的快递单。").arg(m_lastResult.job.submittedText()).arg(m_lastResult.sent)
                : QStringLiteral("已送出 %1 个收件人的快递单（一个打印任务，%1 页）。").arg(m_lastResult.sent));
        break;
    case BatchResult::Outcome::Empty:
    case BatchResult::Outcome::NotReady:
        // An empty or not-ready job is only noted in the label, without a message box.
        ui->lbPrintResult->setText(QStringLiteral("没有打印。"));
        break;
    case BatchResult::Outcome::Cancelled:
    case BatchResult::Outcome::PrinterFailed: {
        // Cancelled and failed jobs name the receiver where printing stopped, both in the label
        // and in a warning.
        const QString text = batchOutcomeText(m_lastResult, name);
        ui->lbPrintResult->setText(text);
        Messages::warn(text, QStringLiteral("批量打印"), this);
        break;
    }
    }
}

void TfrmMutiPrint::recordPrinted(const BatchPrinter::PageDraft &draftOf, const ReceiverPages &pages)
{
    // Only pages the result counts as accepted are recorded; with none, nothing is written.
    const int accepted = JobFormNumbers::acceptedPages(m_lastResult);
    if (accepted <= 0)
        return;
    // About half a millisecond a page: a few seconds for thousands.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor however the block ends, including by an exception.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // Each page is recorded as its numbered draft together with its receiver, under the job's
        // log id.
        PrintedWaybills(m_db).recordJob(m_lastResult.logId, accepted, [&](int i) {
            return PrintedWaybills::pageOf(draftOf(i), &pages.receiver(i));
        });
    } catch (const DbError &e) {
        qCWarning(lcUi, "printed waybills not recorded: %s", qUtf8Printable(e.message()));
        m_db.close();
        Messages::error(QStringLiteral("快递单已送出打印，但没有记入历史单：") + e.message(), QStringLiteral("记入历史单"),
                        this);
    }
}

void TfrmMutiPrint::showLastReceiver(EntryDocument &entry, const WaybillDraft &page)
{
    // Copies the page's receiver into the entry window's draft and leaves its other fields alone.
    entry.edit([&page](WaybillDraft &draft, const VisibleControls &) { BatchFill::copyReceiver(draft, page); });
}

// ---- the rest --------------------------------------------------------------------

void TfrmMutiPrint::Label22Click()
{
    // Opens a help page on the host the program's config file names.
    Desktop::openUrl(ConfigIni::makerHost(m_main.programFolder()) + QStringLiteral("/kdd/help/paperset.htm"));
}

QString TfrmMutiPrint::widthsFile() const
{
    return m_main.programFolder().configFile(QStringLiteral("Grid_MultiPrints.ini"));
}

void TfrmMutiPrint::GridColsWidthSet()
{
    restoreColumnWidths(ui->DBGrid1, widthsFile());
}

void TfrmMutiPrint::GridColsWidthSave()
{
    // An empty grid leaves the stored widths as they are.
    if (m_model->columnCount() == 0)
        return;
    saveColumnWidths(ui->DBGrid1, widthsFile());
}

void TfrmMutiPrint::closeEvent(QCloseEvent *event)
{
    // Receivers still queued are stored before the window closes, and the column widths are
    // remembered.
    flushPendingReceivers();
    GridColsWidthSave();
    m_db.close();
    QWidget::closeEvent(event);
}

} // namespace kdd::ui
