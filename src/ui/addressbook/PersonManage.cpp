/*
 * Runs the address book window: it lists, finds, edits, deletes, imports and exports parties, and
 * when a caller has set a sink it hands chosen rows to that caller. Every query goes through
 * btQurClick or btSelAllClick into showParties, which loads the model, puts the cursor on row 0,
 * restores the column widths and rewrites the count in the title. The tab index and the hidden
 * type-filter box are kept in step: the tab sets the filter, and an empty filter outside tab 2 is
 * rebuilt from the tab. Callers prepare the choosing mode before the first show, because showEvent
 * runs FormShow only once. The model fetches rows lazily, so code that reads a row by index
 * fetches up to it first.
 */
#include "ui/addressbook/PersonManage.h"

#include "ui/addressbook/ImportMatch.h"
#include "ui/addressbook/PersonInfo.h"
#include "ui/services/AppContext.h"
#include "ui/services/ColumnWidths.h"
#include "core/storage/Settings.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/Messages.h"
#include "core/office/XlsxWriter.h"
#include "ui/office/ExportFlow.h"
#include "ui_PersonManage.h"
#include "core/util/IniFile.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QAbstractButton>
#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace kdd::ui {

namespace {

// A function-local static pointer to the window that is open now. QPointer turns null by itself
// when that window is destroyed, so current() never returns a dead window.
QPointer<Tfm_PersonManage> &openWindow()
{
    static QPointer<Tfm_PersonManage> w;
    return w;
}

} // namespace

Tfm_PersonManage *Tfm_PersonManage::current()
{
    return openWindow();
}

Tfm_PersonManage::Tfm_PersonManage(const ProgramFolder &folder, const WindowServices &services, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Tfm_PersonManage>())
    , m_folder(folder)
    , m_services(services)
    , m_db(folder, QStringLiteral("Tfm_PersonManage"))
{
    ui->setupUi(this);
    // Locks the dialog at its designed size; lbShowClearClick later changes only the width.
    setFixedSize(size());
    openWindow() = this;
    // The tab order matters: index 0 is the sender type, 1 the receiver type and 2 every party,
    // and TabControl1Change, FormShow and btQurClick all rely on these indexes.
    ui->TabControl1->addTab(AddressBook::SenderType);
    ui->TabControl1->addTab(AddressBook::ReceiverType);
    ui->TabControl1->addTab(QStringLiteral("全部单位"));
    ui->TabControl1->setExpanding(false);

    m_model = new AddressBookModel(m_db, this);
    auto *grid = ui->DBGrid1;
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // Each action gets an object name so that updatePopup and setMultiSelectMode can find it by
    // name later.
    m_popup = new QMenu(this);
    const auto item = [this](const char *name, const QString &text, void (Tfm_PersonManage::*handler)()) {
        QAction *a = m_popup->addAction(text, this, handler);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    item("n_select", QStringLiteral("选择该单位"), &Tfm_PersonManage::n_selectClick);
    m_popup->addSeparator();
    item("n_add", QStringLiteral("添加新单位"), &Tfm_PersonManage::btAddClick);
    item("n_edit", QStringLiteral("修改单位信息"), &Tfm_PersonManage::btEditClick);
    item("n_delete", QStringLiteral("删除该单位"), &Tfm_PersonManage::btDeleteClick);
    item("n_setDefault", QStringLiteral("设为默认寄件人"), &Tfm_PersonManage::btSetDefaultClick);
    m_popup->addSeparator();
    item("n_refresh", QStringLiteral("刷新"), &Tfm_PersonManage::btRefreshClick);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updatePopup();
        m_popup->popup(ui->DBGrid1->viewport()->mapToGlobal(pos));
    });

    connect(ui->btQur, &QPushButton::clicked, this, &Tfm_PersonManage::btQurClick);
    connect(ui->KeyEdit, &QLineEdit::returnPressed, this, &Tfm_PersonManage::btQurClick);
    connect(ui->cb_Group, &QComboBox::activated, this, &Tfm_PersonManage::btQurClick);
    connect(ui->btSelAll, &QPushButton::clicked, this, &Tfm_PersonManage::btSelAllClick);
    // Uses tabBarClicked rather than a change signal, so clicking the tab that is already current
    // still runs a fresh query.
    connect(ui->TabControl1, &QTabBar::tabBarClicked, this, [this](int index) {
        ui->TabControl1->setCurrentIndex(index);
        TabControl1Change();
    });
    connect(ui->btAdd, &QPushButton::clicked, this, &Tfm_PersonManage::btAddClick);
    connect(ui->btEdit, &QPushButton::clicked, this, &Tfm_PersonManage::btEditClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &Tfm_PersonManage::btDeleteClick);
    connect(ui->btSetDefault, &QPushButton::clicked, this, &Tfm_PersonManage::btSetDefaultClick);
    connect(ui->btClearAll, &QPushButton::clicked, this, &Tfm_PersonManage::btClearAllClick);
    connect(ui->btImport, &QPushButton::clicked, this, &Tfm_PersonManage::btImportClick);
    connect(ui->btExport, &QPushButton::clicked, this, &Tfm_PersonManage::btExportClick);
    connect(ui->btSaveWidth, &QPushButton::clicked, this, &Tfm_PersonManage::GridColsWidthSave);
    connect(ui->btRefresh, &QPushButton::clicked, this, &Tfm_PersonManage::btRefreshClick);
    connect(ui->btAdvance, &QPushButton::clicked, this, &Tfm_PersonManage::btAdvanceClick);
    connect(ui->lbKeyHelp, &QToolButton::clicked, this, &Tfm_PersonManage::lbKeyHelpClick);
    connect(ui->lbShowClear, &QToolButton::clicked, this, &Tfm_PersonManage::lbShowClearClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btSelectMulti, &QPushButton::clicked, this, &Tfm_PersonManage::btSelectMultiClick);
    connect(ui->btSelectAndAddAll, &QPushButton::clicked, this, &Tfm_PersonManage::btSelectAndAddAllClick);
    connect(ui->btFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(ui->btLast, &QPushButton::clicked, this, [this] { setCurrentRow(rowCount() - 1); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfm_PersonManage::DBGrid1TitleClick);
    connect(grid, &QTableView::doubleClicked, this, &Tfm_PersonManage::DBGrid1DblClick);
    connect(grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        setWindowTitle((m_selectMode ? QStringLiteral("选择收发单位-当前选中:") : QStringLiteral("收发单位管理-当前选中:"))
                       + cell(index.row(), QStringLiteral("全称")));
    });
    // With auto-default off, Enter in KeyEdit only runs the query and does not also press a dialog
    // button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // Fills the group combo before the first query reads its text.
    btRefreshGroupClick();
}

Tfm_PersonManage::~Tfm_PersonManage()
{
    m_db.close();
}

void Tfm_PersonManage::openForManagement(AppContext &main, QWidget *parent)
{
    // The dialog lives on the stack and runs modally through the services. The sender filter makes
    // FormShow open on tab 0.
    Tfm_PersonManage book(main.programFolder(), main.services(), parent);
    book.setOrderByUsage(main.options().orderByUsage);
    book.setTypeFilter(AddressBook::SenderType);
    main.services().addressBook(book);
}

void Tfm_PersonManage::prepareWaybillChoice(Role role, PartySink sink)
{
    const bool sender = role == Role::Sender;
    setWindowTitle(sender ? QStringLiteral("选择寄件单位") : QStringLiteral("选择收件人"));
    setTitle(sender ? QStringLiteral("选择寄件单位") : QStringLiteral("选择收件单位"));
    // The party record has no customer number: the caller keeps the one
    // typed on the waybill.
    m_sink = std::move(sink);
    // selectTab queries at once; FormShow queries again on the first show, keeping the type filter
    // that this call set.
    selectTab(sender ? 0 : 1);
    setSelectMode(true);
}

void Tfm_PersonManage::prepareBatchChoice(PartySink sink)
{
    setWindowTitle(QStringLiteral("选择收件人"));
    setTitle(QStringLiteral("选择收件单位"));
    m_sink = std::move(sink);
    selectTab(1);
    setSelectMode(true);
    setMultiSelectMode(true);
}

void Tfm_PersonManage::setMultiSelectMode(bool on)
{
    m_multiSelectMode = on;
    ui->DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->btSelectMulti->setVisible(on);
    ui->btSelectAndAddAll->setVisible(on);
    ui->lbMultiTip->setVisible(on);
    for (QAction *a : m_popup->actions())
        if (a->objectName() == QLatin1String("n_select"))
            a->setText(on ? QStringLiteral("加入选中收件人到列表") : QStringLiteral("选择该单位"));
}

void Tfm_PersonManage::setSelectMode(bool on)
{
    m_selectMode = on;
    ui->lbHint->setVisible(on);
}

void Tfm_PersonManage::setTitle(const QString &title)
{
    m_titleBase = title;
    ui->lbTitle->setText(title);
}

void Tfm_PersonManage::setTypeFilter(const QString &type)
{
    ui->edtZHType->setText(type);
}

QString Tfm_PersonManage::typeFilter() const
{
    return ui->edtZHType->text();
}

void Tfm_PersonManage::selectTab(int index)
{
    ui->TabControl1->setCurrentIndex(index);
    TabControl1Change();
}

void Tfm_PersonManage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfm_PersonManage::FormShow()
{
    // Any keyword left over is cleared, so the first list depends only on the type filter. An
    // unknown non-empty type selects tab 2 but keeps that filter, and an empty type leaves the tab
    // unchanged.
    ui->KeyEdit->clear();
    const QString type = typeFilter();
    if (type == AddressBook::ReceiverType)
        ui->TabControl1->setCurrentIndex(1);
    else if (type == AddressBook::SenderType)
        ui->TabControl1->setCurrentIndex(0);
    else if (!type.isEmpty())
        ui->TabControl1->setCurrentIndex(2);
    btQurClick();
    updateTitle();
}

void Tfm_PersonManage::TabControl1Change()
{
    // Tabs 0 and 1 query with their type. Tab 2 clears the filter and lists every party.
    switch (ui->TabControl1->currentIndex()) {
    case 0:
        setTypeFilter(AddressBook::SenderType);
        btQurClick();
        break;
    case 1:
        setTypeFilter(AddressBook::ReceiverType);
        btQurClick();
        break;
    default:
        setTypeFilter(QString());
        btSelAllClick();
        break;
    }
}

void Tfm_PersonManage::btQurClick()
{
    // An empty filter outside tab 2 is restored from the tab: tab 1 gives the receiver type and
    // any other tab the sender type. This means the shortcut below, with no keyword, no group and
    // no type, can only be taken on tab 2.
    if (typeFilter().isEmpty() && ui->TabControl1->currentIndex() != 2)
        setTypeFilter(ui->TabControl1->currentIndex() == 1 ? AddressBook::ReceiverType : AddressBook::SenderType);
    const QString keyword = trimBlanks(ui->KeyEdit->text());
    const QString group = ui->cb_Group->currentText();
    if (keyword.isEmpty() && (group == AddressBook::AllGroups || group.isEmpty()) && typeFilter().isEmpty()) {
        btSelAllClick();
        return;
    }
    showParties({keyword, group, typeFilter(), m_sortField, m_sortOrder});
}

void Tfm_PersonManage::btSelAllClick()
{
    // Lists everything, then clears the filter and keyword. The group list is rebuilt, which puts
    // the combo back on its first entry, the all-groups item.
    showParties({QString(), QString(), QString(), m_sortField, m_sortOrder});
    updateTitle();
    setTypeFilter(QString());
    ui->KeyEdit->clear();
    btRefreshGroupClick();
}

void Tfm_PersonManage::btRefreshGroupClick()
{
    QStringList groups;
    // When the query fails, the old group list stays as it was and the database is closed.
    try {
        groups = AddressBook(m_db).groups();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_PersonManage::btRefreshGroupClick:" << e.message();
        m_db.close();
        return;
    }
    // Blocks the combo's signals so that clearing and refilling it does not fire handlers that are
    // connected to it.
    const QSignalBlocker block(ui->cb_Group);
    ui->cb_Group->clear();
    ui->cb_Group->addItem(AddressBook::AllGroups);
    ui->cb_Group->addItems(groups);
}

void Tfm_PersonManage::btRefreshClick()
{
    btQurClick();
    updateTitle();
}

void Tfm_PersonManage::updateTitle()
{
    // Builds the title from the base title and the count of all matching rows, not only the
    // fetched ones. For example, a base title with 37 matches reads as that title followed by
    // "(37)".
    ui->lbTitle->setText(m_titleBase + QLatin1Char('(') + QString::number(rowCount()) + QLatin1Char(')'));
}

void Tfm_PersonManage::showParties(const AddressBook::Filter &filter)
{
    // A failed load is only logged. The steps below still run on whatever the model holds.
    try {
        m_model->load(filter);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "address book not loaded:" << e.message();
        m_db.close();
    }
    // Makes row 0 current without selecting it, so currentRow and the keyboard start at the top.
    if (m_model->rowCount() > 0)
        ui->DBGrid1->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    GridColsWidthSet();
    // The count in the title always belongs to the list shown.
    updateTitle();
}

int Tfm_PersonManage::rowCount() const
{
    return m_model->totalRows();
}

QString Tfm_PersonManage::cell(int row, const QString &column) const
{
    return m_model->text(row, column);
}

void Tfm_PersonManage::fetchThrough(int row)
{
    // Calls fetchMore until the row is loaded or the model has nothing more to fetch. Without
    // this, index(row) would be invalid for rows that are not fetched yet.
    while (row >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
}

void Tfm_PersonManage::setCurrentRow(int row)
{
    // Checked against the total row count, so the btLast button on an empty list (row -1) does
    // nothing. The current column is kept, and column 0 is used when no cell is current.
    if (row < 0 || row >= rowCount())
        return;
    fetchThrough(row);
    ui->DBGrid1->setCurrentIndex(m_model->index(row, qMax(0, ui->DBGrid1->currentIndex().column())));
}

int Tfm_PersonManage::currentRow() const
{
    // Gives -1 only when the list is empty. With rows but no valid current index, it falls back to
    // row 0.
    return rowCount() > 0 ? qMax(0, ui->DBGrid1->currentIndex().row()) : -1;
}

int Tfm_PersonManage::currentId() const
{
    return m_model->keyAt(currentRow());
}

Party Tfm_PersonManage::rowParty(int row) const
{
    return m_model->partyAt(row);
}

void Tfm_PersonManage::DBGrid1TitleClick(int column)
{
    // A column without a name cannot be sorted on, so the click is ignored. The order flips on
    // every click, even when the column changes, so a newly clicked column takes the opposite of
    // the previous order.
    const QString name = m_model->columnName(column);
    if (name.isEmpty())
        return;
    m_sortField = name;
    m_sortOrder = AddressBook::toggledOrder(m_sortOrder);
    btQurClick();
}

void Tfm_PersonManage::DBGrid1DblClick()
{
    // Outside choosing mode, a double-click edits the row. In choosing mode without a sink there
    // is no form to fill, so the user is told and nothing else happens.
    if (!m_selectMode) {
        btEditClick();
        return;
    }
    if (!m_sink) {
        Messages::inform(QStringLiteral("没有打开的单据！"), QStringLiteral("提示"), this);
        return;
    }
    const int row = currentRow();
    if (row < 0)
        return;
    // The id is read before accept(), while the current row still belongs to the list shown. Usage
    // is raised only when ordering by usage is on and the row has a valid key.
    const int id = currentId();
    sendRow(row);
    accept();
    if (m_orderByUsage && id >= 0) {
        try {
            AddressBook(m_db).raiseUsage(id);
        } catch (const DbError &e) {
            qCWarning(lcUi).noquote() << "Tfm_PersonManage::DBGrid1DblClick:" << e.message();
            m_db.close();
        }
    }
}

bool Tfm_PersonManage::sendRow(int row)
{
    Party party = rowParty(row);
    // Trims ten text fields of the party. The fields outside this list are passed on as stored.
    for (QString *field : {&party.name, &party.province, &party.city, &party.address, &party.contact, &party.phone,
                           &party.postcode, &party.town, &party.mobile, &party.country})
        *field = trimBlanks(*field);
    // Gives false both when there is no sink and when the sink refuses the party.
    return m_sink && m_sink(party);
}

void Tfm_PersonManage::n_selectClick()
{
    if (m_multiSelectMode)
        btSelectMultiClick();
    else
        DBGrid1DblClick();
}

// Sends the rows in the order given and stops at the first one the sink refuses. For example, with
// rows 2, 5 and 9, a refusal at row 9 gives added = 2 and the warning names 2. Parties sent before
// the stop are still counted and their usage is still raised.
void Tfm_PersonManage::addRowsToBatch(const QList<int> &rows)
{
    int added = 0;
    QList<int> ids;
    bool broken = false;
    for (int row : rows) {
        fetchThrough(row);
        // Moves the cursor onto the row being sent without changing the selection, so the rows
        // still to be sent stay marked.
        ui->DBGrid1->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
        if (!sendRow(row)) {   // the batch list went away
            broken = true;
            break;
        }
        if (m_model->keyAt(row) >= 0)
            ids << m_model->keyAt(row);
        ++added;
    }
    // Usage is raised in one call for all sent rows that have valid keys.
    if (m_orderByUsage && !ids.isEmpty()) {
        try {
            AddressBook(m_db).raiseUsage(ids);
        } catch (const DbError &e) {
            qCWarning(lcUi).noquote() << "Tfm_PersonManage::btSelectMultiClick:" << e.message();
            m_db.close();
        }
    }
    if (broken)
        Messages::warn(QStringLiteral("添加出现异常中断,已经成功添加") + QString::number(added) + QStringLiteral("个收件人！"),
                       QStringLiteral("提示"), this);
    else
        Messages::inform(QStringLiteral("添加成功,本次共添加") + QString::number(added) + QStringLiteral("个收件人！"),
                         QStringLiteral("提示"), this);
    // The window closes after a full run and after a partial one.
    accept();
}

void Tfm_PersonManage::btSelectAndAddAllClick()
{
    if (rowCount() == 0) {
        Messages::inform(QStringLiteral("没有记录可添加,请重新设定条件查询或增加收件人!"), QStringLiteral("提示"), this);
        return;
    }
    // Fetches every matching row first, so the loop below covers the whole list and not only the
    // part that has been scrolled into view.
    m_model->fetchAll();
    ui->DBGrid1->selectAll();
    ui->DBGrid1->setFocus();
    QList<int> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows << r;
    addRowsToBatch(rows);
}

void Tfm_PersonManage::btSelectMultiClick()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->DBGrid1->selectionModel()->selectedRows())
        rows << index.row();
    // Selection order follows the clicks. Sorting sends the parties in list order.
    std::sort(rows.begin(), rows.end());
    // Nothing marked: the row under the cursor is the one meant.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("没有记录可添加,请重新设定条件查询或增加收件人!"), QStringLiteral("提示"), this);
        return;
    }
    addRowsToBatch(rows);
}

void Tfm_PersonManage::updatePopup()
{
    // Select needs rows and a sink. Edit, delete and set-default need rows. Add and refresh are
    // never changed here.
    const bool rows = rowCount() > 0;
    for (QAction *a : m_popup->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("n_select"))
            a->setEnabled(rows && m_sink);
        else if (name == QLatin1String("n_edit") || name == QLatin1String("n_delete")
                 || name == QLatin1String("n_setDefault"))
            a->setEnabled(rows);
    }
}

void Tfm_PersonManage::openEditor(const Party *party)
{
    // A new party opened from the sender tab starts with the sender type. Any other new party
    // keeps the editor's default type. The callback requeries the list after each save in the
    // editor.
    Tfrm_PersonInfo editor(m_folder, this);
    if (party)
        editor.loadParty(*party);
    else if (typeFilter() == AddressBook::SenderType)
        editor.setType(AddressBook::SenderType);
    editor.setOpenedFromBook([this] { btQurClick(); });
    m_services.partyEditor(editor);
}

void Tfm_PersonManage::btAddClick()
{
    openEditor(nullptr);
}

void Tfm_PersonManage::btEditClick()
{
    if (rowCount() == 0) {
        Messages::inform(QStringLiteral("没有单位可修改，请先选中一个要修改的收发单位！"), QStringLiteral("提示"), this);
        return;
    }
    // Edits the row under the cursor, which is row 0 when no cell is current.
    const Party p = rowParty(currentRow());
    openEditor(&p);
}

void Tfm_PersonManage::btDeleteClick()
{
    if (Messages::ask(QStringLiteral("真的要删除选中的收发件人信息吗?"), QStringLiteral("删除确认"),
                      Messages::Icon::Question, this)) {
        QList<int> ids;
        // Deletes only the marked rows that have valid keys, not the row under the cursor. The
        // list is queried again whether or not the user confirmed.
        for (const QModelIndex &index : ui->DBGrid1->selectionModel()->selectedRows())
            if (m_model->keyAt(index.row()) >= 0)
                ids << m_model->keyAt(index.row());
        try {
            AddressBook(m_db).remove(ids);
        } catch (const DbError &e) {
            qCWarning(lcUi).noquote() << "Tfm_PersonManage::btDeleteClick:" << e.message();
            m_db.close();
        }
    }
    btQurClick();
}

void Tfm_PersonManage::btSetDefaultClick()
{
    if (rowCount() == 0) {
        Messages::inform(QStringLiteral("没有单位资料可设置，请先选中一个要设置的单位资料！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        AddressBook(m_db).setDefaultSender(currentId());
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_PersonManage::btSetDefaultClick:" << e.message();
        m_db.close();
        // On failure the method returns without a message and without a requery.
        return;
    }
    Messages::inform(QStringLiteral("默认寄件人设置成功！"), QStringLiteral("提示"), this);
    btQurClick();
}

void Tfm_PersonManage::btClearAllClick()
{
    const QString type = typeFilter();
    // The prompt and the delete both use the current type filter. Failure or success, the list is
    // queried again afterwards.
    if (!Messages::ask(QStringLiteral("警告:此操作将删除所有") + type
                           + QStringLiteral("的收发件人资料,且不可恢复,建议此操作在导出备份后进行!确定立即清空吗？"),
                       QStringLiteral("确认"), Messages::Icon::Warning, this))
        return;
    try {
        AddressBook(m_db).removeAllOfType(type);
    } catch (const DbError &) {
        m_db.close();
        Messages::error(QStringLiteral("清空失败！"), QStringLiteral("确认"), this);
    }
    btQurClick();
}

void Tfm_PersonManage::btExportClick()
{
    // Loads every row so that the workbook holds the whole list. The texts are copied out before
    // the save dialog runs.
    m_model->fetchAll();
    QStringList header;
    const QStringList names = m_model->columnNames();
    // The key column stays out of the workbook.
    for (int c = 1; c < names.size(); ++c)
        header << names.at(c);
    QList<QStringList> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c < names.size(); ++c)
            fields << m_model->text(r, c);
        rows << fields;
    }
    ExportFlow::run(this, m_services, QStringLiteral("帐户信息导出结果"), [&](const QString &path, QString *error) {
        XlsxWriter book(path);
        bool ok = book.begin(QStringLiteral("Sheet1"), QStringLiteral("帐户信息导出结果")) && book.writeHeader(header);
        // The && chain stops writing at the first failure, and the writer's error text is passed
        // back through error.
        for (const QStringList &fields : std::as_const(rows))
            ok = ok && book.writeRow(fields);
        ok = ok && book.commit();
        if (!ok && error)
            *error = book.errorString();
        return ok;
    });
}

void Tfm_PersonManage::btImportClick()
{
    // When the import finishes, the full list is shown so that new parties appear.
    TfrmImport::openForAddressBook(m_folder, m_services, this, [this] { btSelAllClick(); });
}

void Tfm_PersonManage::btAdvanceClick()
{
    Messages::inform(QStringLiteral("正在建设中.."), QStringLiteral("提示"), this);
}

void Tfm_PersonManage::lbKeyHelpClick()
{
    Messages::inform(QStringLiteral("只查找，单位、联系人、电话、手机、地址、助记码几项。"), QStringLiteral("提示"), this);
}

void Tfm_PersonManage::lbShowClearClick()
{
    // Toggles the width by 70 pixels to show or hide the clear button. For example, with the
    // button at x = 500 the edge is 570: a width of 600 shrinks to 530, and a width of 530 grows
    // back to 600.
    const int edge = ui->btClearAll->x() + 70;
    setFixedWidth(width() >= edge ? width() - 70 : width() + 70);
}

QString Tfm_PersonManage::widthsFile() const
{
    return m_folder.configFile(QStringLiteral("Grid_Persons.ini"));
}

void Tfm_PersonManage::GridColsWidthSet()
{
    restoreColumnWidths(ui->DBGrid1, widthsFile());
}

void Tfm_PersonManage::GridColsWidthSave()
{
    saveColumnWidths(ui->DBGrid1, widthsFile());
}

void Tfm_PersonManage::done(int result)
{
    // Widths are saved only once, even if done runs more than once. The pointer to the open window
    // is cleared only if it still points to this window.
    if (!m_widthsSaved) {
        m_widthsSaved = true;
        GridColsWidthSave();
    }
    m_db.close();
    if (openWindow() == this)
        openWindow() = nullptr;
    QDialog::done(result);
}

void Tfm_PersonManage::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

bool Tfm_PersonManage::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel walks the rows one at a time.
    if (watched == ui->DBGrid1->viewport() && event->type() == QEvent::Wheel && ui->DBGrid1->hasFocus()) {
        // A downward wheel step (dy < 0) moves to the next row, and an upward step moves to the
        // previous one. Returning true keeps the grid from scrolling by itself. This applies only
        // while the grid has focus.
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (dy != 0)
            setCurrentRow(currentRow() + (dy < 0 ? 1 : -1));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kdd::ui
