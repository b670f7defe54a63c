/*
 * Keeps the currency table in a dialog: a combo of currency names, two edits for the name and
 * short code, and buttons to add, delete, change a code, move one up or down and reset the order.
 * m_listed caches what loadList last read, in the combo's order, so combo item i and m_listed[i]
 * are the same currency. The duplicate check before an add runs against this cache, not the
 * database. Each handler wraps one Currencies object around the shared m_db for a single call. On
 * a DbError it only logs and closes the connection, and the user sees no message.
 */
#include "Com.h"

#include "ui/services/Messages.h"
#include "ui_Com.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QLineEdit>
#include <QPushButton>

namespace kdd::ui {

namespace {

// Wraps a name or code in ASCII double quotes for the messages, so 人民币 shows as "人民币".
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Titles of the message boxes shown after a database call fails or succeeds.
const QString kFailed = QStringLiteral("失败");
const QString kDone = QStringLiteral("成功");

} // namespace

// Wires the controls and reads the list once; later openings reuse that list until a handler
// reloads it. QComboBox::activated fires only when the user picks, so the programmatic
// setCurrentIndex calls elsewhere never reach cb_bizChange.
TfrmCom::TfrmCom(const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmCom>())
    , m_db(folder, QStringLiteral("TfrmCom"))
{
    ui->setupUi(this);
    connect(ui->cb_biz, &QComboBox::activated, this, &TfrmCom::cb_bizChange);
    connect(ui->btAdd, &QPushButton::clicked, this, &TfrmCom::btAddClick);
    connect(ui->btDelete, &QPushButton::clicked, this, &TfrmCom::btDeleteClick);
    connect(ui->btModify, &QPushButton::clicked, this, &TfrmCom::btModifyClick);
    connect(ui->btMoveUp, &QPushButton::clicked, this, &TfrmCom::btMoveUpClick);
    connect(ui->btMoveDown, &QPushButton::clicked, this, &TfrmCom::btMoveDownClick);
    connect(ui->btReset, &QPushButton::clicked, this, &TfrmCom::btResetClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    loadList();
}

TfrmCom::~TfrmCom()
{
    m_db.close();
}

// The close button, Escape and the title-bar close all end here through reject.
void TfrmCom::done(int result)
{
    // Kept between openings, but the connection is the opening's.
    m_db.close();
    QDialog::done(result);
}

// Rebuilds the cache and the combo together, then leaves nothing chosen, so chosenName stays empty
// until the user picks again. If list() throws, neither m_listed nor the combo has been touched.
void TfrmCom::loadList()
{
    try {
        m_listed = Currencies(m_db).list();
        ui->cb_biz->clear();
        for (const Currency &c : m_listed)
            ui->cb_biz->addItem(c.name);
        ui->cb_biz->setCurrentIndex(-1);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::loadList:" << e.message();
        m_db.close();
    }
}

QString TfrmCom::chosenName() const
{
    return ui->cb_biz->currentIndex() < 0 ? QString() : ui->cb_biz->currentText();
}

// Fills both edits from the picked name, taking the code from the database rather than from
// m_listed; on failure the code edit is emptied while the name stays.
void TfrmCom::cb_bizChange()
{
    const QString name = chosenName();
    ui->ed_bz->setText(name);
    try {
        ui->ed_jm->setText(Currencies(m_db).codeByName(name));
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::cb_bizChange:" << e.message();
        m_db.close();
        ui->ed_jm->clear();
    }
}

void TfrmCom::btAddClick()
{
    const QString name = trimBlanks(ui->ed_bz->text());
    const QString code = trimBlanks(ui->ed_jm->text());
    // checkNew judges the trimmed pair against m_listed only; each verdict other than Ok shows its
    // notice and returns before anything is written.
    switch (Currencies::checkNew(m_listed, name, code)) {
    case Currencies::NewCheck::EmptyName:
        Messages::inform(QStringLiteral("请填写要添加的币种名称！"), QStringLiteral("输入不完整"), this);
        ui->ed_bz->setFocus();
        return;
    case Currencies::NewCheck::EmptyCode:
        Messages::inform(QStringLiteral("请填写要添加的币种简码！"), QStringLiteral("输入不完整"), this);
        ui->ed_jm->setFocus();
        return;
    case Currencies::NewCheck::NameExists:
        Messages::inform(QStringLiteral("币种") + quoted(name) + QStringLiteral("已经存在！"),
                         QStringLiteral("存在的币种"), this);
        return;
    case Currencies::NewCheck::CodeExists:
        Messages::inform(QStringLiteral("币种简码") + quoted(code) + QStringLiteral("已经存在！"),
                         QStringLiteral("存在的币种简码"), this);
        return;
    case Currencies::NewCheck::Ok:
        break;
    }
    try {
        // A false return means nothing was stored, and the list is left as it was.
        if (!Currencies(m_db).add(name, code)) {
            Messages::inform(QStringLiteral("添加失败！"), kFailed, this);
            return;
        }
        Messages::inform(QStringLiteral("新币种添加成功！"), kDone, this);
        loadList();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::btAddClick:" << e.message();
        m_db.close();
    }
}

void TfrmCom::btDeleteClick()
{
    const QString name = chosenName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要删除的币种！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        if (!Currencies(m_db).remove(name)) {
            Messages::inform(QStringLiteral("币种删除失败！"), kFailed, this);
            return;
        }
        Messages::inform(QStringLiteral("币种") + quoted(name) + QStringLiteral("删除成功！"), kDone, this);
        // The edits are cleared because their currency is gone, and loadList then leaves no
        // choice.
        ui->ed_bz->clear();
        ui->ed_jm->clear();
        loadList();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::btDeleteClick:" << e.message();
        m_db.close();
    }
}

void TfrmCom::btModifyClick()
{
    const QString name = chosenName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要修改的币种名称！"), QStringLiteral("提示"), this);
        return;
    }
    // Only the code may change: a name edit that differs from the choice is put back, and nothing
    // is written.
    if (trimBlanks(ui->ed_bz->text()) != name) {
        Messages::inform(QStringLiteral("修改不能改变币种名称！"), QStringLiteral("提示"), this);
        ui->ed_bz->setText(name);
        return;
    }
    const QString code = trimBlanks(ui->ed_jm->text());
    if (code.isEmpty()) {
        Messages::inform(QStringLiteral("请输入新的币种简码！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        if (!Currencies(m_db).changeCode(name, code)) {
            Messages::inform(QStringLiteral("币种修改失败！"), kFailed, this);
            return;
        }
        // The list keeps its order and choice; only the hidden code changes,
        // so the duplicate check of "增加" sees the new code.
        const int index = ui->cb_biz->currentIndex();
        // Combo index i is m_listed[i] because loadList fills both in one pass.
        if (index >= 0 && index < m_listed.size())
            m_listed[index].code = code;
        Messages::inform(QStringLiteral("币种") + quoted(name) + QStringLiteral("修改成功！"), kDone, this);
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::btModifyClick:" << e.message();
        m_db.close();
    }
}

// Shared by both move buttons: up selects moveUp, otherwise moveDown, and the messages follow the
// same flag.
void TfrmCom::moveChosen(bool up)
{
    const QString name = chosenName();
    if (name.isEmpty()) {
        Messages::inform(QStringLiteral("请先选中要移动的币种名称！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        Currencies currencies(m_db);
        if (!(up ? currencies.moveUp(name) : currencies.moveDown(name))) {
            Messages::inform(up ? QStringLiteral("显示顺序上移失败！") : QStringLiteral("显示顺序下移失败！"), kFailed,
                             this);
            return;
        }
        Messages::inform(up ? QStringLiteral("显示顺序上移成功！") : QStringLiteral("显示顺序下移成功！"), kDone, this);
        loadList();
        // Stay on the moved currency so it can be moved again.
        ui->cb_biz->setCurrentIndex(ui->cb_biz->findText(name));
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::moveChosen:" << e.message();
        m_db.close();
    }
}

void TfrmCom::btMoveUpClick()
{
    moveChosen(true);
}

void TfrmCom::btMoveDownClick()
{
    moveChosen(false);
}

// Needs no choice, because it rewrites the whole order and then reloads the list.
void TfrmCom::btResetClick()
{
    try {
        if (!Currencies(m_db).resetOrder()) {
            Messages::inform(QStringLiteral("顺序重置失败！"), kFailed, this);
            return;
        }
        Messages::inform(QStringLiteral("顺序重置成功！"), kDone, this);
        loadList();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "TfrmCom::btResetClick:" << e.message();
        m_db.close();
    }
}

} // namespace kdd::ui
