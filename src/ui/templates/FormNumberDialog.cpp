/*
 * Builds the numbering form in code: a rule chooser, the next and last numbers, and a hint line.
 * The setting is read from FormNumberStore for one template when the dialog is made. Changing the
 * rule switches the hint and enables the number boxes unless the rule is None. Save goes through
 * store, which reads the boxes through shownSetting and closes the dialog only when the store
 * accepts the setting.
 */
#include "ui/templates/FormNumberDialog.h"

#include "core/storage/Database.h"
#include "ui/services/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kdd::ui {

namespace {
const QString kCaption = QStringLiteral("快递单单号设置");
}

FormNumberDialog::FormNumberDialog(Database &db, int templateId, const QString &templateName, QWidget *parent)
    : QDialog(parent), m_db(db), m_templateId(templateId)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(templateName, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *form = new QFormLayout;
    m_rule = new QComboBox(this);
    m_rule->setObjectName(QStringLiteral("cbNumberRule"));
    // Each item carries its rule as int data, which findData and currentData use to map between
    // rule and row.
    for (FormNumbering rule : {FormNumbering::None, FormNumbering::Plain, FormNumbering::S10})
        m_rule->addItem(formNumberingCaption(rule), int(rule));
    m_next = new QLineEdit(this);
    m_next->setObjectName(QStringLiteral("edtNextNumber"));
    m_next->setMaxLength(40);
    m_last = new QLineEdit(this);
    m_last->setObjectName(QStringLiteral("edtLastNumber"));
    m_last->setMaxLength(40);
    m_last->setPlaceholderText(QStringLiteral("可不填"));
    auto *ruleLabel = new QLabel(QStringLiteral("编号规则(&R)："), this);
    ruleLabel->setBuddy(m_rule);
    auto *nextLabel = new QLabel(QStringLiteral("下一张单号(&N)："), this);
    nextLabel->setBuddy(m_next);
    auto *lastLabel = new QLabel(QStringLiteral("本本最后一张单号(&L)："), this);
    lastLabel->setBuddy(m_last);
    form->addRow(ruleLabel, m_rule);
    form->addRow(nextLabel, m_next);
    form->addRow(lastLabel, m_last);
    layout->addLayout(form);

    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #505050;"));
    layout->addWidget(m_hint);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("保存(&S)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    // accepted goes to store rather than accept, so a refused setting keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &FormNumberDialog::store);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_rule, &QComboBox::currentIndexChanged, this, &FormNumberDialog::ruleChanged);

    FormNumberSetting s;
    try {
        // A failed read is reported and leaves s default-constructed, so the boxes show its
        // defaults.
        s = FormNumberStore(m_db).setting(m_templateId);
    } catch (const DbError &e) {
        Messages::error(QStringLiteral("读取单号设置失败：") + e.message(), kCaption, this);
    }
    m_rule->setCurrentIndex(m_rule->findData(int(s.rule)));
    m_next->setText(s.next);
    m_last->setText(s.last);
    // This call is made by hand for two reasons. The signal was connected after the items were
    // added, and setCurrentIndex emits nothing when the index stays the same. Without it, the hint
    // and enabled state would not match the loaded rule.
    ruleChanged();
    setMinimumWidth(420);
}

FormNumberSetting FormNumberDialog::shownSetting() const
{
    FormNumberSetting s;
    s.rule = FormNumbering(m_rule->currentData().toInt());
    // Numbers are trimmed and upper-cased, e.g. ' ra473124829cn' becomes RA473124829CN; for Plain
    // the typed case is taken back below.
    s.next = m_next->text().trimmed().toUpper();
    s.last = m_last->text().trimmed().toUpper();
    if (s.rule == FormNumbering::Plain) {
        // Plain numbers keep their letters as typed.
        s.next = m_next->text().trimmed();
        s.last = m_last->text().trimmed();
    }
    return s;
}

void FormNumberDialog::ruleChanged()
{
    const auto rule = FormNumbering(m_rule->currentData().toInt());
    m_next->setEnabled(rule != FormNumbering::None);
    m_last->setEnabled(rule != FormNumbering::None);
    switch (rule) {
    case FormNumbering::None:
        m_hint->setText(QStringLiteral("不自动编号：单号由您在填写快递单时输入。"));
        break;
    case FormNumbering::Plain:
        m_hint->setText(QStringLiteral("单号末尾的数字逐张加一，位数和前导零不变，前后的字母保持不变，"
                                       "例如 000123456789 之后是 000123456790。"));
        break;
    case FormNumbering::S10:
        m_hint->setText(QStringLiteral("EMS 等邮政单号：2 个字母、8 位序号、1 位校验位、2 个字母，"
                                       "例如 RA473124829CN 之后是 RA473124832CN。"));
        break;
    }
}

void FormNumberDialog::store()
{
    const FormNumberSetting s = shownSetting();
    QString why;
    try {
        // save returns false with its reason in why, which is shown as a warning. A DbError is
        // reported as an error. In both cases the dialog stays open.
        if (!FormNumberStore(m_db).save(m_templateId, s, &why)) {
            Messages::warn(why, kCaption, this);
            return;
        }
    } catch (const DbError &e) {
        Messages::error(QStringLiteral("保存单号设置失败：") + e.message(), kCaption, this);
        return;
    }
    accept();
}

} // namespace kdd::ui
