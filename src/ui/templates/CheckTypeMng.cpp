/*
 * Lists the templates in a four-column grid whose first column carries each template's 编号 as item
 * data, and runs the management actions on the selected or current row. btRefreshClick rebuilds
 * the grid from TemplateAdmin on the dialog's own connection. It runs after each change, on each
 * show made by the program and when the visible-only box is clicked. currentId and selectedIds
 * read that item data back. Hiding, showing and deleting tell the shared current template that the
 * list changed. Deletion checks the target, asks for confirmation and removes the rows and then
 * the files, all on the main window's connection.
 */
#include "CheckTypeMng.h"
#include "core/templates/CurrentTemplate.h"

#include "ui/services/AppContext.h"
#include "core/storage/Settings.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/Messages.h"
#include "ui/templates/BillImportExport.h"
#include "core/templates/BillKinds.h"
#include "core/templates/TemplateAdmin.h"
#include "ui_CheckTypeMng.h"
#include "core/util/Log.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QWheelEvent>

namespace kdd::ui {

namespace {

// Pixel widths of the four columns, in header order; they are applied only when the refreshed list
// has rows.
const int kColumnWidths[] = {35, 125, 100, 50};

} // namespace

TfrmCheckTypeMng::TfrmCheckTypeMng(AppContext &main, QWidget *parent)
    : QDialog(parent ? parent : main.frame())
    , m_main(main)
    , ui(std::make_unique<Ui::TfrmCheckTypeMng>())
    , m_db(main.programFolder(), QStringLiteral("TfrmCheckTypeMng"))
{
    ui->setupUi(this);
    // Closing only hides the dialog, so the object and its grid live on until the owner destroys
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui->grdTemplates->setColumnCount(4);
    ui->grdTemplates->setHorizontalHeaderLabels(
        {QStringLiteral("编号"), QStringLiteral("单据种类"), QStringLiteral("是否出现在列表中"), QStringLiteral("默认")});
    ui->grdTemplates->horizontalHeader()->setMinimumSectionSize(20);
    ui->grdTemplates->installEventFilter(this);
    // Wheel events reach the viewport rather than the table itself, so both are filtered.
    ui->grdTemplates->viewport()->installEventFilter(this);
    ui->Label4->installEventFilter(this);

    connect(ui->btRefresh, &QPushButton::clicked, this, &TfrmCheckTypeMng::btRefreshClick);
    connect(ui->ckVisiableOnly, &QCheckBox::clicked, this, &TfrmCheckTypeMng::ckVisiableOnlyClick);
    connect(ui->btHide, &QPushButton::clicked, this, &TfrmCheckTypeMng::btHideClick);
    connect(ui->btShow, &QPushButton::clicked, this, &TfrmCheckTypeMng::btShowClick);
    connect(ui->btSetToDefault, &QPushButton::clicked, this, &TfrmCheckTypeMng::btSetToDefaultClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &TfrmCheckTypeMng::btDeleteClick);
    connect(ui->btImportTMP, &QPushButton::clicked, this, &TfrmCheckTypeMng::btImportTMPClick);
    connect(ui->btExportTMP, &QPushButton::clicked, this, &TfrmCheckTypeMng::btExportTMPClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmCheckTypeMng::Button1Click);
}

TfrmCheckTypeMng::~TfrmCheckTypeMng()
{
    m_db.close();
}

void TfrmCheckTypeMng::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows made by the program reload the list.
    if (!event->spontaneous())
        btRefreshClick();
}

bool TfrmCheckTypeMng::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse release on Label4 is consumed, but only the left button acts as a click.
    if (watched == ui->Label4 && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Label4Click();
        return true;
    }
    // While the grid has focus, each wheel event moves the current row by one instead of
    // scrolling. A turn down (negative y, e.g. -120) steps to the next row and a turn up to the
    // previous one. Without focus the event passes on and the grid scrolls.
    if ((watched == ui->grdTemplates || watched == ui->grdTemplates->viewport())
        && event->type() == QEvent::Wheel && ui->grdTemplates->hasFocus()) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0)
            moveCurrentRow(delta < 0 ? 1 : -1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCheckTypeMng::moveCurrentRow(int step)
{
    QTableWidget *grid = ui->grdTemplates;
    if (grid->rowCount() == 0)
        return;
    // The row is clamped to the grid. With no current row (-1), a step of 1 lands on row 0 and a
    // step of -1 is bounded to row 0 as well; the column falls back to 0 when none is current.
    const int row = qBound(0, grid->currentRow() + step, grid->rowCount() - 1);
    // As the arrow keys do: the new row becomes current and the only selection.
    grid->setCurrentCell(row, qMax(grid->currentColumn(), 0),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TfrmCheckTypeMng::rowCount() const
{
    return ui->grdTemplates->rowCount();
}

int TfrmCheckTypeMng::currentId() const
{
    const int row = ui->grdTemplates->currentRow();
    if (row < 0 || row >= ui->grdTemplates->rowCount())
        return 0;
    // The 编号 comes from the UserRole data that btRefreshClick puts on column 0, not from the
    // cell's text.
    return ui->grdTemplates->item(row, 0)->data(Qt::UserRole).toInt();
}

QList<int> TfrmCheckTypeMng::selectedIds() const
{
    QList<int> ids;
    const QModelIndexList rows = ui->grdTemplates->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        ids << ui->grdTemplates->item(index.row(), 0)->data(Qt::UserRole).toInt();
    return ids;
}

void TfrmCheckTypeMng::btRefreshClick()
{
    QTableWidget *grid = ui->grdTemplates;
    m_db.close();
    QVector<TemplateListRow> rows;
    // If the read fails, the error is shown and rows stays empty, so the grid below is cleared to
    // no rows.
    try {
        rows = TemplateAdmin(m_db).list(ui->ckVisiableOnly->isChecked());
    } catch (const DbError &e) {
        m_db.close();
        Messages::error(e.message(), QStringLiteral("错误"), this);
    }
    grid->clearContents();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TemplateListRow &row = rows.at(r);
        auto *id = new QTableWidgetItem(QString::number(row.id));
        id->setData(Qt::UserRole, row.id);
        grid->setItem(r, 0, id);
        grid->setItem(r, 1, new QTableWidgetItem(row.typeName));
        grid->setItem(r, 2, new QTableWidgetItem(row.visiable));
        grid->setItem(r, 3, new QTableWidgetItem(row.isDefault));
    }
    // The title carries the row count, e.g. 查询3个 for three templates.
    setWindowTitle(QStringLiteral("快递模板管理(查询%1个)").arg(rows.size()));
    if (!rows.isEmpty()) {
        for (int c = 0; c < 4; ++c)
            grid->setColumnWidth(c, kColumnWidths[c]);
        // The first row becomes current and the only selection, so the buttons act on it without a
        // click.
        grid->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TfrmCheckTypeMng::ckVisiableOnlyClick()
{
    btRefreshClick();
}

void TfrmCheckTypeMng::setVisibleOfSelection(bool visible)
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // A failed update is reported, but the change is still announced and the grid refreshed, so
    // the grid shows what the database holds.
    try {
        TemplateAdmin(m_db).setVisible(ids, visible);
    } catch (const DbError &e) {
        m_db.close();
        Messages::error(e.message(), QStringLiteral("错误"), this);
    }
    m_main.currentTemplate().notifyListChanged();
    btRefreshClick();
}

void TfrmCheckTypeMng::btHideClick()
{
    setVisibleOfSelection(false);
}

void TfrmCheckTypeMng::btShowClick()
{
    setVisibleOfSelection(true);
}

void TfrmCheckTypeMng::btSetToDefaultClick()
{
    const int id = currentId();
    if (rowCount() == 0 || id == 0) {
        Messages::inform(QStringLiteral("没有选中要设置的快递单！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        TemplateAdmin(m_db).setDefault(id);
    } catch (const DbError &e) {
        // Swallowed: the list below shows what the database holds.
        qCWarning(lcUi).noquote() << "TfrmCheckTypeMng::btSetToDefaultClick:" << e.message();
        m_db.close();
        return;
    }
    Messages::inform(QStringLiteral("默认快递单设置成功！"), QStringLiteral("提示"), this);
    btRefreshClick();
}

void TfrmCheckTypeMng::btDeleteClick()
{
    const int id = currentId();
    if (rowCount() == 0 || id == 0)
        return;
    Database &db = m_main.connection();
    TemplateAdmin admin(db);
    try {
        const std::optional<TemplateDeletion> target = admin.deletionTarget(id);
        if (!target)
            return;
        // The template's kind must be one that findBillKind knows, and it must name a layout file,
        // before the user is asked at all.
        if (!findBillKind(billKindOf(target->typeName)) || target->iniName.isEmpty()) {
            Messages::inform(QStringLiteral("获取单据类型失败：") + target->typeName, QStringLiteral("提示"), this);
            return;
        }
        if (!m_main.alert(QStringLiteral("确认删除票据模板【") + target->typeName + QStringLiteral("】吗？"),
                          QStringLiteral("警告"), true))
            return;
        // Rows go before files. A DbError from deleteRows leaves the files in place and lands in
        // the handler below, which closes the main connection and refreshes.
        admin.deleteRows(id);
        admin.deleteFiles(m_main.programFolder(), *target);
    } catch (const DbError &) {
        db.close();
        Messages::inform(QStringLiteral("   模板删除失败！~   "), QStringLiteral("提示"), this);
        btRefreshClick();
        return;
    }
    // The entry window showing it moves to the default template.
    m_main.currentTemplate().notifyListChanged();
    Messages::inform(QStringLiteral("   模板已经删除成功了！~  "), QStringLiteral("提示"), this);
    btRefreshClick();
}

void TfrmCheckTypeMng::btImportTMPClick()
{
    TfrmBillImportExport window(m_main.programFolder(), TfrmBillImportExport::Pages::ImportOnly, this);
    window.setCurrentTemplate(&m_main.currentTemplate());
    window.exec();
    // Imported templates show in the list at once.
    btRefreshClick();
}

void TfrmCheckTypeMng::btExportTMPClick()
{
    TfrmBillImportExport window(m_main.programFolder(), TfrmBillImportExport::Pages::ExportOnly, this);
    // Exporting leaves the list as it is, so no refresh follows.
    window.exec();
}

void TfrmCheckTypeMng::Label4Click()
{
    m_main.runCommand(QStringLiteral("updates"));
}

void TfrmCheckTypeMng::Button1Click()
{
    reject();
}

} // namespace kdd::ui
