#pragma once

#include "core/templates/FormNumberStore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kdd {
class Database;
}

namespace kdd::ui {

// "快递单单号设置": a template's numbering rule, the number on the next form
// in the printer and the pad's last number. Opened from the whole-print
// offset window, where the seller sets up the forms loaded in the printer.
class FormNumberDialog : public QDialog
{
    Q_OBJECT

public:
    FormNumberDialog(Database &db, int templateId, const QString &templateName, QWidget *parent = nullptr);

    // The setting as the boxes show it.
    FormNumberSetting shownSetting() const;
    // Checks and stores; on a problem says why and keeps the dialog open.
    void store();

private:
    void ruleChanged();

    Database &m_db;
    int m_templateId;
    QComboBox *m_rule = nullptr;
    QLineEdit *m_next = nullptr;
    QLineEdit *m_last = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace kdd::ui
