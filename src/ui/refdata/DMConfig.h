#pragma once

#include "core/storage/Database.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfm_DMConfig;
}

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

// The code lists window: values of the entry window's drop-down lists, for
// one template or (template 0) for all of them. Opened modal with the
// template to start on.
class Tfm_DMConfig : public QDialog
{
    Q_OBJECT

public:
    Tfm_DMConfig(const ProgramFolder &folder, int templateId, QWidget *parent = nullptr);
    ~Tfm_DMConfig() override;

    // The template whose values are shown (0 = common values).
    int templateId() const { return m_templateId; }

    // Runs when the window first shows: placement, template chooser.
    void FormShow();
    // Handlers, by control and event.
    void Co_CheckTypeChange();
    void Co_DMMCChange();
    void Co_DMMCEdited();
    void Co_DMMCCloseUp();
    void ckInputOkClick();
    void ValueListClick();
    void btAddClick();
    void btModifyClick();
    void btDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void templateChanged(const QString &text);
    void loadValues();
    QString listName() const;
    // The list name in double quotation marks, as the messages show it.
    QString quotedListName() const;

    std::unique_ptr<Ui::Tfm_DMConfig> ui;
    Database m_db;
    int m_templateId;
    bool m_shown = false;
};

} // namespace kdd::ui
