/*
 * Edits a single address-book party: loadParty puts a Party into the controls, party() reads them
 * back trimmed, and Save passes the result to AddressBook::save over the window's own connection,
 * reports the outcome and runs the opener's refresh callback. The group, province and country
 * lists are loaded once at construction, while the city list is reloaded whenever the province or
 * country text changes. A single event filter moves the focus on Enter along a fixed order,
 * selects a box's text on entering it, and joins the town into the address when the town box is
 * left. Several line edits cut their text to a byte limit as it is typed.
 */
#include "ui/addressbook/PersonInfo.h"

#include "ui/services/Messages.h"
#include "ui_PersonInfo.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kdd::ui {

namespace {

QString boxText(const QComboBox *combo)
{
    // The combo's current text with blanks trimmed.
    return trimBlanks(combo->currentText());
}

void setComboText(QComboBox *combo, const QString &text)
{
    // An editable combo takes any text; a non-editable one selects the matching item, or none
    // (index -1) when the text is not in its list.
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

// A list is replaced only when the query gave rows; a failed query leaves it.
void replaceList(QComboBox *combo, const std::function<QStringList()> &read)
{
    QStringList items;
    try {
        items = read();
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "replaceList:" << e.message();
        return;
    }
    if (items.isEmpty())
        return;
    // The typed text is saved first because clear() empties it, then put back after the refill.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace

Tfrm_PersonInfo::Tfrm_PersonInfo(const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Tfrm_PersonInfo>())
    , m_db(folder, QStringLiteral("Tfrm_PersonInfo"))
{
    ui->setupUi(this);
    // Fixed at the size given in the form's design.
    setFixedSize(size());
    ui->cbAcountType->addItems({AddressBook::SenderType, AddressBook::ReceiverType});
    // Index 1 is ReceiverType, the second item added.
    ui->cbAcountType->setCurrentIndex(1);
    // Byte limits of the stored columns, counted in GBK as the forms print them.
    limitBytes(ui->edtInputCode, 12);
    limitBytes(ui->edtZipcode, 30);
    limitBytes(ui->edtContactor, 16);
    limitBytes(ui->edtPhone, 40);
    limitBytes(ui->edtHandset, 40);
    limitBytes(ui->edtRemark, 100);

    connect(ui->btSave, &QPushButton::clicked, this, &Tfrm_PersonInfo::btSaveClick);
    connect(ui->btSaveClose, &QPushButton::clicked, this, &Tfrm_PersonInfo::btSaveCloseClick);
    connect(ui->btNew, &QPushButton::clicked, this, &Tfrm_PersonInfo::btNewClick);
    connect(ui->btCopy, &QPushButton::clicked, this, &Tfrm_PersonInfo::btCopyClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->edtProvince, &QComboBox::currentTextChanged, this, &Tfrm_PersonInfo::edtProvinceChange);
    connect(ui->edtCountry, &QComboBox::currentTextChanged, this, &Tfrm_PersonInfo::edtProvinceChange);

    // Enter in each box moves to the next one in this list; the last one, handset, has no next and
    // gets the dialog's normal handling.
    m_enterOrder = {ui->edtName, ui->edtInputCode, ui->edtCountry, ui->edtProvince, ui->edtCity, ui->edtTown,
                    ui->edtAddress, ui->edtZipcode, ui->edtContactor, ui->edtPhone, ui->edtHandset};
    for (QWidget *w : std::as_const(m_enterOrder))
        w->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(ui->edtRemark), static_cast<QWidget *>(ui->cbAcountType),
                       static_cast<QWidget *>(ui->edtGroup)})
        w->installEventFilter(this);
    // This includes line edits that already have the filter; their select-all runs through the
    // same branch.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);   // select all on entering
    // Enter moves between boxes; it never presses a default button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Filled after the filters and signals are in place, so the province change handler already
    // reloads the cities.
    fillLists();
}

Tfrm_PersonInfo::~Tfrm_PersonInfo()
{
    m_db.close();
}

QWidget *Tfrm_PersonInfo::box(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void Tfrm_PersonInfo::limitBytes(QLineEdit *edit, int maxBytes)
{
    // setText fires textChanged again, but on that second pass the text already fits, so the
    // cutting stops after one round.
    connect(edit, &QLineEdit::textChanged, this, [edit, maxBytes](const QString &text) {
        const QString cut = truncateToGbk(text, maxBytes);
        if (cut != text)
            edit->setText(cut);
    });
}

void Tfrm_PersonInfo::fillLists()
{
    // Each list keeps its current items if its query fails or returns nothing.
    AddressBook book(m_db);
    replaceList(ui->edtGroup, [&] { return book.groupsForEditor(); });
    replaceList(ui->edtProvince, [&] { return book.provinces(); });
    replaceList(ui->edtCountry, [&] { return book.countries(); });
}

void Tfrm_PersonInfo::edtProvinceChange()
{
    const QString city = ui->edtCity->currentText();
    ui->edtCity->clear();
    try {
        // Cities are looked up by the province text alone, even when this was triggered by a
        // country change.
        ui->edtCity->addItems(AddressBook(m_db).cities(ui->edtProvince->currentText()));
    } catch (const DbError &e) {
        qCWarning(lcUi).noquote() << "Tfrm_PersonInfo::edtProvinceChange:" << e.message();
        // On a failed query the city list stays empty and the connection is closed.
        m_db.close();
    }
    // The city the user had typed survives the reload.
    ui->edtCity->setEditText(city);
}

void Tfrm_PersonInfo::edtTownExit()
{
    const QString address = ui->edtAddress->toPlainText();
    const QString joined = addressWithTown(address, trimBlanks(ui->edtTown->currentText()));
    if (joined != address)
        ui->edtAddress->setPlainText(joined);
}

void Tfrm_PersonInfo::loadParty(const Party &p)
{
    // A negative id shows as an empty box, which party() turns back into -1.
    ui->edtID->setText(p.id >= 0 ? QString::number(p.id) : QString());
    ui->edtName->setText(p.name);
    ui->edtInputCode->setText(p.inputCode);
    setComboText(ui->edtCountry, p.country);
    setComboText(ui->edtProvince, p.province);
    setComboText(ui->edtCity, p.city);
    setComboText(ui->edtTown, p.town);
    ui->edtAddress->setPlainText(p.address);
    ui->edtZipcode->setText(p.postcode);
    ui->edtContactor->setText(p.contact);
    ui->edtPhone->setText(p.phone);
    ui->edtHandset->setText(p.mobile);
    ui->edtRemark->setText(p.remark);
    // A type not in the list selects no item (index -1).
    setType(p.type);
    setComboText(ui->edtGroup, p.group);
    ui->edtOrder->setValue(p.order);
}

void Tfrm_PersonInfo::setType(const QString &type)
{
    ui->cbAcountType->setCurrentIndex(ui->cbAcountType->findText(type));
}

Party Tfrm_PersonInfo::party() const
{
    Party p;
    bool ok = false;
    // An empty or non-numeric ID box becomes -1.
    const int id = trimBlanks(ui->edtID->text()).toInt(&ok);
    p.id = ok ? id : -1;
    p.name = trimBlanks(ui->edtName->text());
    p.province = boxText(ui->edtProvince);
    p.city = boxText(ui->edtCity);
    p.town = boxText(ui->edtTown);
    p.address = trimBlanks(ui->edtAddress->toPlainText());
    p.phone = trimBlanks(ui->edtPhone->text());
    p.mobile = trimBlanks(ui->edtHandset->text());
    p.country = boxText(ui->edtCountry);
    p.contact = trimBlanks(ui->edtContactor->text());
    p.postcode = trimBlanks(ui->edtZipcode->text());
    p.inputCode = trimBlanks(ui->edtInputCode->text());
    p.type = boxText(ui->cbAcountType);
    p.group = boxText(ui->edtGroup);
    p.order = ui->edtOrder->value();
    p.remark = trimBlanks(ui->edtRemark->text());
    return p;
}

void Tfrm_PersonInfo::setOpenedFromBook(std::function<void()> refreshBook)
{
    m_refreshBook = std::move(refreshBook);
}

void Tfrm_PersonInfo::btSaveClick()
{
    // The starting outcome is only a default value and is replaced by save's result.
    AddressBook::SaveResult result{AddressBook::SaveOutcome::IdGone};
    try {
        result = AddressBook(m_db).save(party());
    } catch (const DbError &) {
        m_db.close();
        Messages::error(QStringLiteral("单位资料保存失败！"), QStringLiteral("错误"), this);
        return;
    }
    m_db.close();
    // A message appears only when exactly one row changed, and an IdGone outcome shows none; the
    // refresh below runs either way.
    if (result.rowsChanged == 1) {
        switch (result.outcome) {
        case AddressBook::SaveOutcome::UpdatedById:
            Messages::inform(QStringLiteral("历史单位资料更新成功！"), QStringLiteral("提示"), this);
            break;
        case AddressBook::SaveOutcome::Inserted:
            Messages::inform(QStringLiteral("新增单位记录成功了！"), QStringLiteral("提示"), this);
            break;
        case AddressBook::SaveOutcome::UpdatedByKey:
            Messages::inform(QStringLiteral("历史客户资料更新成功！"), QStringLiteral("提示"), this);
            break;
        case AddressBook::SaveOutcome::IdGone:
            break;
        }
    }
    if (m_refreshBook)
        m_refreshBook();
    ui->btCopy->setFocus();
    // With continue-add ticked the form is cleared after each save so the next party can be
    // entered.
    if (ui->ckContinueAdd->isChecked())
        btNewClick();
}

void Tfrm_PersonInfo::btSaveCloseClick()
{
    btSaveClick();
    // Closes with accept() whatever happened in btSaveClick, since that function returns normally
    // after its error box as well.
    accept();
}

void Tfrm_PersonInfo::btNewClick()
{
    // The type box and the continue-add tick are left as they are.
    for (QLineEdit *e : {ui->edtID, ui->edtName, ui->edtInputCode, ui->edtZipcode, ui->edtContactor, ui->edtPhone,
                         ui->edtHandset, ui->edtRemark})
        e->clear();
    for (QComboBox *c : {ui->edtCountry, ui->edtProvince, ui->edtCity, ui->edtTown, ui->edtGroup})
        c->setEditText(QString());
    ui->edtAddress->clear();
    ui->edtOrder->setValue(0);
}

void Tfrm_PersonInfo::btCopyClick()
{
    // Every field except the ID is kept, so the next save goes ahead with id -1.
    ui->edtID->clear();
    ui->edtContactor->setFocus();
    ui->edtContactor->selectAll();
}

bool Tfrm_PersonInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box holds the focus for its line edit (which only hears of
    // it directly, past every filter), so leaving the town box is seen here.
    // Switching to another window or opening a list is not leaving it.
    if (watched == ui->edtTown && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtTownExit();
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonDblClick) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (watched == ui->edtAddress)
            ui->edtAddress->selectAll();
    }
    // Events other than key presses go on to the default handling.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ui->cbAcountType) {
        // The type is picked from the list, never typed.
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) {
            ui->edtGroup->setFocus();
            return true;
        }
        return false;
    }
    if (!enter)
        return QDialog::eventFilter(watched, event);
    if (watched == ui->edtRemark) {
        ui->cbAcountType->setFocus();
        return true;
    }
    if (watched == ui->edtGroup) {
        ui->btSave->setFocus();
        return true;
    }
    // Widgets that are not in the order list get -1 and fall through to the default handling.
    const qsizetype at = m_enterOrder.indexOf(qobject_cast<QWidget *>(watched));
    if (at >= 0 && at + 1 < m_enterOrder.size()) {
        m_enterOrder.at(at + 1)->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kdd::ui
