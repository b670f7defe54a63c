/*
 * Edits the code lists of each template: Co_CheckType picks a template, Co_DMMC picks a list name
 * within it, and ValueList shows that list's values. The first show fills the template chooser,
 * starting at the template id given to the constructor. After that, each template choice refills
 * the names, each name choice refills the values, and m_templateId follows the chosen template.
 * Editvalue holds the value picked from ValueList and NewValue the typed one: add stores NewValue,
 * change replaces Editvalue with NewValue, and delete removes Editvalue. ckInputOk switches
 * Co_DMMC from picking a name to typing a new one. On a DbError a handler only logs and closes the
 * connection.
 */
#include "DMConfig.h"

#include "ui/services/Messages.h"
#include "core/refdata/CodeLists.h"
#include "ui_DMConfig.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace kdd::ui {

namespace {

// Wraps a name or value in ASCII double quotes for the messages.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// templateId only seeds the first choice in FormShow, and no list is read until the window is
// first shown. The event filter makes the template chooser pick-only.
Tfm_DMConfig::Tfm_DMConfig(const ProgramFolder &folder, int templateId, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Tfm_DMConfig>())
    , m_db(folder, QStringLiteral("Tfm_DMConfig"))
    , m_templateId(templateId)
{
    ui->setupUi(this);
    ui->Co_CheckType->installEventFilter(this);
    connect(ui->Co_CheckType, &QComboBox::activated, this, &Tfm_DMConfig::Co_CheckTypeChange);
    connect(ui->Co_DMMC, &QComboBox::activated, this, &Tfm_DMConfig::Co_DMMCChange);
    connect(ui->Co_DMMC->lineEdit(), &QLineEdit::textEdited, this, &Tfm_DMConfig::Co_DMMCEdited);
    connect(ui->Co_DMMC, &CloseUpComboBox::closedUp, this, &Tfm_DMConfig::Co_DMMCCloseUp);
    connect(ui->ckInputOk, &QCheckBox::clicked, this, &Tfm_DMConfig::ckInputOkClick);
    connect(ui->ValueList, &QListWidget::itemClicked, this, &Tfm_DMConfig::ValueListClick);
    connect(ui->btAdd, &QPushButton::clicked, this, &Tfm_DMConfig::btAddClick);
    connect(ui->btModify, &QPushButton::clicked, this, &Tfm_DMConfig::btModifyClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &Tfm_DMConfig::btDeleteClick);
    connect(ui->btExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tfm_DMConfig::~Tfm_DMConfig()
{
    m_db.close();
}

// FormShow runs on the first show only; any later show keeps the chooser contents, the choice and
// the lists as they were.
void Tfm_DMConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfm_DMConfig::FormShow()
{
    // Centres the window horizontally on its screen, 100 pixels below the screen's top, and lets
    // the chooser show more rows on taller screens: a 1080-pixel screen gives 50, 850 gives 35 and
    // 768 gives 23.
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - frameGeometry().width()) / 2, area.y() + 100);
        ui->Co_CheckType->setMaxVisibleItems(area.height() >= 900 ? 50 : area.height() >= 800 ? 35 : 23);
    }
    try {
        const QList<TemplateChoice> templates = CodeLists(m_db).enabledTemplates();
        // With no enabled template the chooser is disabled, and the window can then do nothing
        // else.
        if (templates.isEmpty()) {
            m_db.close();
            Messages::inform(QStringLiteral("目前还没有单据，请与系统供应商联系！"), QStringLiteral("提示"), this);
            ui->Co_CheckType->setEnabled(false);
            return;
        }
        ui->Co_CheckType->clear();
        ui->Co_CheckType->addItem(CodeLists::AllTemplates);
        // CodeLists::AllTemplates is always item 0 and the fallback; only the first template whose
        // id matches the given one replaces it.
        QString shown = CodeLists::AllTemplates;
        for (const TemplateChoice &t : templates) {
            ui->Co_CheckType->addItem(t.name);
            if (t.checkTypeId == m_templateId && shown == CodeLists::AllTemplates)
                shown = t.name;
        }
        templateChanged(shown);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::FormShow:" << e.message();
        m_db.close();
    }
}

void Tfm_DMConfig::Co_CheckTypeChange()
{
    ui->Editvalue->clear();
    templateChanged(ui->Co_CheckType->currentText());
}

// Trims the text and looks it up. A name missing from the chooser leaves the current index as it
// was, while m_templateId still follows templateIdByName.
void Tfm_DMConfig::templateChanged(const QString &text)
{
    const QString name = trimBlanks(text);
    const int index = ui->Co_CheckType->findText(name);
    if (index >= 0)
        ui->Co_CheckType->setCurrentIndex(index);
    try {
        CodeLists lists(m_db);
        m_templateId = lists.templateIdByName(name);
        const QStringList names = lists.listNames(m_templateId);
        ui->Co_DMMC->clear();
        ui->ValueList->clear();
        // A template without list names leaves both lists empty and stops before loadValues.
        if (names.isEmpty()) {
            m_db.close();
            Messages::inform(quoted(ui->Co_CheckType->currentText()) + QStringLiteral(" 还没有任何基本代码！"),
                             QStringLiteral("提示"), this);
            return;
        }
        // Only names that CodeLists::isOffered accepts are listed; if it accepts none, Co_DMMC
        // stays empty and loadValues asks for an empty list name.
        for (const QString &n : names)
            if (CodeLists::isOffered(n))
                ui->Co_DMMC->addItem(n);
        if (ui->Co_DMMC->count() > 0)
            ui->Co_DMMC->setCurrentIndex(0);
        loadValues();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::templateChanged:" << e.message();
        m_db.close();
    }
}

// Reads the values of the current list name for m_templateId; if the read fails, the values
// already shown stay.
void Tfm_DMConfig::loadValues()
{
    try {
        const QStringList values = CodeLists(m_db).values(m_templateId, listName());
        ui->ValueList->clear();
        ui->ValueList->addItems(values);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::loadValues:" << e.message();
        m_db.close();
    }
}

QString Tfm_DMConfig::listName() const
{
    return trimBlanks(ui->Co_DMMC->currentText());
}

QString Tfm_DMConfig::quotedListName() const
{
    return quoted(listName());
}

// In add-name mode, picking a name loads nothing and keeps the picked value.
void Tfm_DMConfig::Co_DMMCChange()
{
    if (ui->ckInputOk->isChecked())
        return;
    loadValues();
    ui->Editvalue->clear();
}

// Outside add-name mode, typing is undone at once. setEditText does not emit textEdited, so the
// clearing does not run this handler again.
void Tfm_DMConfig::Co_DMMCEdited()
{
    if (ui->ckInputOk->isChecked())
        return;
    ui->Co_DMMC->setEditText(QString());
    Messages::inform(QStringLiteral("不允许输入，添加新代码名称，请先勾选'添加代码名称'"), QStringLiteral("提示"), this);
}

// Closing the name drop-down ends add-name mode.
void Tfm_DMConfig::Co_DMMCCloseUp()
{
    ui->ckInputOk->setChecked(false);
}

// Entering add-name mode blanks the name and every value field and puts the cursor in the name
// box; leaving the mode restores nothing until a name is picked.
void Tfm_DMConfig::ckInputOkClick()
{
    if (!ui->ckInputOk->isChecked())
        return;
    ui->Co_DMMC->setEditText(QString());
    ui->ValueList->clear();
    ui->NewValue->clear();
    ui->Editvalue->clear();
    ui->Co_DMMC->setFocus();
}

// The clicked value becomes the one that modify and delete act on.
void Tfm_DMConfig::ValueListClick()
{
    if (QListWidgetItem *item = ui->ValueList->currentItem())
        ui->Editvalue->setText(item->text());
}

bool Tfm_DMConfig::eventFilter(QObject *watched, QEvent *event)
{
    // The template chooser is picked from, never typed into.
    if (watched == ui->Co_CheckType && event->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, pass through, so the chooser can still be stepped
        // through from the keyboard. Tab, Backtab and Escape also pass, so focus can move and the
        // window can close. A letter such as "a" shows the notice and is eaten.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Escape;
        if (!navigation && !key->text().isEmpty()) {
            Messages::inform(QStringLiteral("单据类型不能编辑"), QStringLiteral("提示"), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The checks run in the order template, value, list name, and the first one that fails stops. In
// add-name mode the list name is whatever the user typed.
void Tfm_DMConfig::btAddClick()
{
    if (trimBlanks(ui->Co_CheckType->currentText()).isEmpty()) {
        Messages::inform(QStringLiteral("请选择代码将要作用的单据类型！"), QStringLiteral("提示"), this);
        ui->Co_CheckType->setFocus();
        return;
    }
    const QString value = trimBlanks(ui->NewValue->text());
    if (value.isEmpty()) {
        Messages::inform(QStringLiteral("请输入新的") + quotedListName() + QStringLiteral("代码值!"),
                         QStringLiteral("提示"), this);
        ui->NewValue->setFocus();
        return;
    }
    const QString name = listName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请输入代码名称！"), QStringLiteral("提示"), this);
        ui->Co_DMMC->setFocus();
        return;
    }
    try {
        // After AlreadyThere or NotStored the connection is closed; only Added clears NewValue and
        // reloads the values.
        switch (CodeLists(m_db).add(m_templateId, name, value)) {
        case CodeLists::AddResult::AlreadyThere:
            m_db.close();
            Messages::inform(quoted(value) + QStringLiteral(" 已经存在！"), QStringLiteral("提示"), this);
            ui->NewValue->setFocus();
            return;
        case CodeLists::AddResult::NotStored:
            m_db.close();
            Messages::inform(QStringLiteral("意外错误！插入数据失败！"), QStringLiteral("提示"), this);
            return;
        case CodeLists::AddResult::Added:
            Messages::inform(quoted(name) + QStringLiteral("代码添加成功，新代码在下次进入系统才能生效！"),
                             QStringLiteral("提示"), this);
            ui->NewValue->clear();
            loadValues();
            ui->Editvalue->clear();
            return;
        }
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::btAddClick:" << e.message();
        m_db.close();
    }
}

void Tfm_DMConfig::btModifyClick()
{
    // The new value is trimmed, but the old one goes to change exactly as listed so it matches the
    // stored text; only the no-change test compares both trimmed.
    const QString newValue = trimBlanks(ui->NewValue->text());
    const QString oldValue = ui->Editvalue->text();
    // When Editvalue is empty, the "select first" notice is shown whatever NewValue holds.
    if (newValue.isEmpty() || trimBlanks(oldValue).isEmpty()) {
        if (!trimBlanks(oldValue).isEmpty()) {
            Messages::inform(QStringLiteral("请输入修改后") + quotedListName() + QStringLiteral(" 代码值!"),
                             QStringLiteral("提示"), this);
            ui->NewValue->setFocus();
        } else {
            Messages::inform(QStringLiteral("请先选中要修改的") + quotedListName() + QStringLiteral(" 代码值!"),
                             QStringLiteral("提示"), this);
        }
        return;
    }
    const QString name = listName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请输入代码名称！"), QStringLiteral("提示"), this);
        return;
    }
    if (newValue == trimBlanks(oldValue)) {
        Messages::inform(QStringLiteral("没有改动！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        // Any result other than Changed means the value was shared by several templates and a copy
        // was made. The fields are then kept, and the values reload in both cases.
        if (CodeLists(m_db).change(m_templateId, name, oldValue, newValue) == CodeLists::ChangeResult::Changed) {
            Messages::inform(quoted(name) + QStringLiteral("代码修改成功！"), QStringLiteral("提示"), this);
            ui->NewValue->clear();
            ui->Editvalue->clear();
        } else {
            Messages::inform(QStringLiteral("所修改的代码被多个票据公用，为避免影响其他票据，复制了一条新代码！"),
                             QStringLiteral("提示"), this);
        }
        loadValues();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::btModifyClick:" << e.message();
        m_db.close();
    }
}

void Tfm_DMConfig::btDeleteClick()
{
    // The picked value goes to remove untrimmed, as it was listed.
    const QString value = ui->Editvalue->text();
    if (trimBlanks(value).isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要删除的") + quotedListName() + QStringLiteral(" 代码值!"),
                         QStringLiteral("删除"), this);
        return;
    }
    const QString name = listName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请输入代码名称！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        // A false return closes the connection; success clears the picked value and reloads the
        // list.
        if (!CodeLists(m_db).remove(m_templateId, name, value)) {
            m_db.close();
            Messages::inform(QStringLiteral("意外错误！数据删除失败！"), QStringLiteral("提示"), this);
            return;
        }
        // A common value seen from a template is not the template's to
        // delete: nothing changes, and it still shows after the reload.
        Messages::inform(quoted(name) + QStringLiteral("代码删除成功！"), QStringLiteral("提示"), this);
        ui->Editvalue->clear();
        loadValues();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfm_DMConfig::btDeleteClick:" << e.message();
        m_db.close();
    }
}

} // namespace kdd::ui
