/*
 * Edits the province and city lists through a modal window: a province drop-down drives a
 * two-column list of its cities, and Add or Modify opens an input panel whose OK button writes
 * through Regions on the window's own connection. Clicking a city copies its text into lblOldSx,
 * which rename and delete read as the current selection, and changing province clears it. While
 * the input panel shows, the chooser, list and action buttons are disabled, and m_mode records
 * whether OK adds or renames. Each Regions call catches DbError, logs it and closes the
 * connection.
 */
#include "SsSet.h"

#include "ui/services/Messages.h"
#include "core/refdata/Regions.h"
#include "ui_SsSet.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace kdd::ui {

// The window's own connection is built from the program folder and tagged with the class name.
TfrmSsSet::TfrmSsSet(const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmSsSet>())
    , m_db(folder, QStringLiteral("TfrmSsSet"))
{
    ui->setupUi(this);
    // Hidden until Add or Modify; showInputPanel is the only place that shows it.
    ui->pnlInput->hide();
    // The filter watches the list's viewport rather than the list, because the viewport's width is
    // what the two grid cells divide.
    ui->lstS->viewport()->installEventFilter(this);
    // activated fires only on a user choice, so the setCurrentIndex calls in loadProvinces and
    // showProvince do not run CoSChange and do not clear the selection label.
    connect(ui->CoS, &QComboBox::activated, this, &TfrmSsSet::CoSChange);
    connect(ui->lstS, &QListWidget::itemClicked, this, &TfrmSsSet::lstSClick);
    connect(ui->btAdd, &QPushButton::clicked, this, &TfrmSsSet::btAddClick);
    connect(ui->btModify, &QPushButton::clicked, this, &TfrmSsSet::btModifyClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &TfrmSsSet::btDeleteClick);
    connect(ui->btOk, &QPushButton::clicked, this, &TfrmSsSet::btOkClick);
    connect(ui->btCancel, &QPushButton::clicked, this, &TfrmSsSet::btCancelClick);
    // Exit rejects the dialog directly; Cancel only hides the input panel.
    connect(ui->btExit, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSsSet::~TfrmSsSet()
{
    // The window's connection is closed as the dialog is destroyed.
    m_db.close();
}

void TfrmSsSet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows the program asks for re-place the window and reload the lists.
    if (!event->spontaneous())
        FormShow();
}

bool TfrmSsSet::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize of the list area recomputes the column widths.
    if (watched == ui->lstS->viewport() && event->type() == QEvent::Resize)
        fitCityColumns();
    return QDialog::eventFilter(watched, event);
}

void TfrmSsSet::fitCityColumns()
{
    // Two columns of cities, filled top to bottom.
    const int width = (ui->lstS->viewport()->width() - 2) / 2;
    const int height = ui->lstS->fontMetrics().height() + 4;
    // For example, a 302-pixel viewport gives (302 - 2) / 2 = 150-pixel cells. At least 40 pixels
    // is kept so a very narrow list still shows text, and each row is one text line plus 4 pixels.
    ui->lstS->setGridSize(QSize(qMax(width, 40), height));
}

void TfrmSsSet::FormShow()
{
    // Centres the outer frame horizontally on the window's screen, 100 pixels below the screen's
    // top; this is skipped when the window has no screen.
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - frameGeometry().width()) / 2, area.y() + 100);
    }
    // Each showing starts again from the stored provinces, with the first one chosen.
    loadProvinces();
}

void TfrmSsSet::loadProvinces()
{
    try {
        // A Regions object is built per call on the shared connection; a DbError at any step skips
        // the rest of the steps.
        const QStringList provinces = Regions(m_db).provinces();
        ui->CoS->clear();
        ui->CoS->addItems(provinces);
        // With provinces present the first is chosen; with none, currentText is empty and
        // loadCities is asked for an empty province name.
        if (!provinces.isEmpty())
            ui->CoS->setCurrentIndex(0);
        loadCities(ui->CoS->currentText());
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmSsSet::loadProvinces:" << e.message();
        m_db.close();
    }
}

void TfrmSsSet::loadCities(const QString &province)
{
    try {
        const QStringList cities = Regions(m_db).cities(province);
        // The list is cleared only after the query succeeds, so a failing read keeps the previous
        // cities.
        ui->lstS->clear();
        for (const QString &city : cities)
            ui->lstS->addItem(QLatin1Char(' ') + city);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmSsSet::loadCities:" << e.message();
        m_db.close();
    }
}

void TfrmSsSet::showProvince(const QString &province)
{
    // findText matches exactly; a province no longer listed leaves the current one selected, and
    // its cities are reloaded either way.
    const int index = ui->CoS->findText(province);
    if (index >= 0)
        ui->CoS->setCurrentIndex(index);
    loadCities(ui->CoS->currentText());
}

void TfrmSsSet::CoSChange()
{
    // A city picked under another province must not be renamed or deleted
    // under this one.
    ui->lblOldSx->clear();
    loadCities(ui->CoS->currentText());
}

void TfrmSsSet::lstSClick()
{
    // The label takes the item's text, leading space included, and becomes the selection that
    // Modify and Delete act on.
    if (QListWidgetItem *item = ui->lstS->currentItem())
        ui->lblOldSx->setText(item->text());
}

void TfrmSsSet::showInputPanel(bool show)
{
    // While the panel shows, the province and the selected city cannot change under the pending
    // edit.
    ui->pnlInput->setVisible(show);
    ui->CoS->setEnabled(!show);
    ui->lstS->setEnabled(!show);
    ui->btAdd->setEnabled(!show);
    ui->btModify->setEnabled(!show);
    ui->btDelete->setEnabled(!show);
    if (show)
        ui->txtNewSx->setFocus();
}

void TfrmSsSet::btAddClick()
{
    // The province box is prefilled but editable, so OK can add a city under any province name.
    ui->txtNewS->setText(ui->CoS->currentText());
    ui->txtNewSx->clear();
    m_mode = InputMode::Add;
    showInputPanel(true);
}

void TfrmSsSet::btModifyClick()
{
    // Rename needs a picked city; the label is empty until a click and again after each province
    // change.
    const QString selected = trimBlanks(ui->lblOldSx->text());
    if (selected.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要修改的市(县)！"), QStringLiteral("提示"), this);
        return;
    }
    // The old name stays in lblOldSx, and OK renames from it to whatever txtNewSx then holds.
    ui->txtNewSx->setText(selected);
    ui->txtNewS->setText(ui->CoS->currentText());
    m_mode = InputMode::Rename;
    showInputPanel(true);
}

void TfrmSsSet::btCancelClick()
{
    showInputPanel(false);
}

void TfrmSsSet::btOkClick()
{
    // Both boxes are trimmed; if either is empty, the handler stops here with the panel still
    // open.
    const QString p = trimBlanks(ui->txtNewS->text());
    const QString c = trimBlanks(ui->txtNewSx->text());
    if (p.isEmpty() || c.isEmpty()) {
        Messages::inform(QStringLiteral("省和市输入不能为空！"), QStringLiteral("提示"), this);
        return;
    }
    // Taken before loadProvinces can reset the chooser to its first province, so that the
    // previously shown province comes back afterwards.
    const QString shownBefore = ui->CoS->currentText();
    // For example, p = A and c = B give "A--B" for the messages.
    const QString pair = QLatin1Char('"') + p + QStringLiteral("--") + c + QLatin1Char('"');
    try {
        Regions regions(m_db);
        if (m_mode == InputMode::Rename) {
            // The rename uses the province typed in the panel, which may differ from the one
            // shown; the old name comes from the label.
            if (regions.renameCity(p, trimBlanks(ui->lblOldSx->text()), c))
                Messages::inform(QStringLiteral("修改成功！"), QStringLiteral("提示"), this);
            else
                Messages::inform(QStringLiteral("修改失败！"), QStringLiteral("提示"), this);
        } else {
            switch (regions.addCity(p, c)) {
            case Regions::AddResult::AlreadyThere:
                Messages::inform(pair + QStringLiteral(" 已经存在，不需要添加！"), QStringLiteral("提示"), this);
                ui->txtNewSx->setFocus();
                return;   // the panel stays for another city
            case Regions::AddResult::NotStored:
                Messages::inform(QStringLiteral("意外错误！插入数据失败！"), QStringLiteral("提示"), this);
                break;
            case Regions::AddResult::Added:
                Messages::inform(pair + QStringLiteral("代码添加成功！"), QStringLiteral("提示"), this);
                // From the start, as when the window opens: a new province
                // joins the list.
                loadProvinces();
                break;
            }
        }
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmSsSet::btOkClick:" << e.message();
        m_db.close();
    }
    // Reached after a rename, NotStored, Added and a DbError; only AlreadyThere returns before
    // this point.
    showInputPanel(false);
    // Re-selects the province shown before OK and reloads its cities, so a city added under
    // another province is not shown in the list.
    showProvince(shownBefore);
}

void TfrmSsSet::btDeleteClick()
{
    // The city is the one last clicked, read from the label and trimmed of the list's leading
    // space.
    const QString province = trimBlanks(ui->CoS->currentText());
    const QString city = trimBlanks(ui->lblOldSx->text());
    try {
        if (Regions(m_db).deleteCity(province, city)) {
            Messages::inform(QStringLiteral("删除成功！"), QStringLiteral("提示"), this);
            // Only a successful delete reloads the list.
            loadCities(ui->CoS->currentText());
        } else {
            Messages::inform(QStringLiteral("删除失败！"), QStringLiteral("提示"), this);
        }
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmSsSet::btDeleteClick:" << e.message();
        m_db.close();
    }
}

} // namespace kdd::ui
