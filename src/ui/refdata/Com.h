#pragma once

#include "core/refdata/Currencies.h"
#include "core/storage/Database.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmCom;
}

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

// The currency window: names, short codes and their order in the lists.
// The main window creates it once and opens it modal again and again.
class TfrmCom : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCom(const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TfrmCom() override;

    // The listed currencies, as the name list and its hidden code list hold them.
    const QList<Currency> &listed() const { return m_listed; }

    void loadList();
    // Handlers, by control and event.
    void cb_bizChange();
    void btAddClick();
    void btDeleteClick();
    void btModifyClick();
    void btMoveUpClick();
    void btMoveDownClick();
    void btResetClick();

    void done(int result) override;

private:
    // The chosen name, or an empty text when none is chosen.
    QString chosenName() const;
    void moveChosen(bool up);

    std::unique_ptr<Ui::TfrmCom> ui;
    Database m_db;
    QList<Currency> m_listed;   // the hidden code list, in the names' order
};

} // namespace kdd::ui
