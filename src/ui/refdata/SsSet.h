#pragma once

#include "core/storage/Database.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSsSet;
}

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

// The province and city window: adds, renames and deletes the cities of
// the province and city drop-downs; a city under a new province name
// creates the province.
class TfrmSsSet : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSsSet(const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TfrmSsSet() override;

    // Runs each time the window shows: placement, provinces from the start.
    void FormShow();
    // Handlers, by control and event.
    void CoSChange();
    void lstSClick();
    void btAddClick();
    void btModifyClick();
    void btDeleteClick();
    void btOkClick();
    void btCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class InputMode { Add, Rename };

    void loadProvinces();
    void loadCities(const QString &province);
    void showProvince(const QString &province);
    void showInputPanel(bool show);
    void fitCityColumns();

    std::unique_ptr<Ui::TfrmSsSet> ui;
    Database m_db;
    InputMode m_mode = InputMode::Add;
};

} // namespace kdd::ui
