#pragma once

#include "core/storage/Database.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmModifyPassword;
}

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

// Changes the login password. Three wrong old passwords close the window.
class TfrmModifyPassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmModifyPassword(const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TfrmModifyPassword() override;

    void btModifyClick();

private:
    std::unique_ptr<Ui::TfrmModifyPassword> ui;
    Database m_db;
    int m_wrongOldCount = 0;
};

} // namespace kdd::ui
