/*
 * Runs the password-change dialog. The three password boxes go to UserAccount::changePassword, and
 * each of its four results shows its own message; a DbError shows an error message instead. The
 * dialog owns its own Database, closed after every attempt and again when the dialog is destroyed.
 * Wrong old passwords are counted for the dialog's whole lifetime, not per attempt.
 */
#include "ModifyPassword.h"

#include "ui/services/Messages.h"
#include "core/storage/UserAccount.h"
#include "ui_ModifyPassword.h"
#include "core/util/ProgramFolder.h"

#include <QPushButton>

namespace kdd::ui {

TfrmModifyPassword::TfrmModifyPassword(const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmModifyPassword>())
    , m_db(folder, QStringLiteral("TfrmModifyPassword"))
{
    ui->setupUi(this);
    connect(ui->btModify, &QPushButton::clicked, this, &TfrmModifyPassword::btModifyClick);
    // Cancel and Close both end the dialog with reject, so neither is told apart from the other by
    // the caller.
    connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtOldPassword->setFocus();
}

TfrmModifyPassword::~TfrmModifyPassword()
{
    m_db.close();
}

void TfrmModifyPassword::btModifyClick()
{
    try {
        UserAccount account(m_db);
        switch (account.changePassword(ui->edtOldPassword->text(), ui->edtNewPassword->text(),
                                       ui->edtConfirmPassword->text())) {
        case UserAccount::ChangeResult::Mismatch:
            Messages::inform(QStringLiteral("密码两次输入不一致！"), QStringLiteral("提示"), this);
            break;
        case UserAccount::ChangeResult::WrongOldPassword:
            Messages::inform(QStringLiteral("旧密码不正确，请重新输入！"), QStringLiteral("提示"), this);
            ui->edtOldPassword->setFocus();
            // Pre-increment: the count is 1, 2, 3 on the first three wrong old passwords, so the
            // first two only warn and the third also rejects the dialog.
            if (++m_wrongOldCount > 2) {
                Messages::inform(QStringLiteral("多次旧密码不正确，请稍候再试！"), QStringLiteral("提示"), this);
                reject();
            }
            break;
        case UserAccount::ChangeResult::Changed:
            Messages::inform(QStringLiteral("新密码修改成功！"), QStringLiteral("提示"), this);
            break;
        case UserAccount::ChangeResult::Cleared:
            Messages::inform(QStringLiteral("密码已经置空！"), QStringLiteral("提示"), this);
            break;
        }
    } catch (const DbError &) {
        Messages::error(QStringLiteral("密码修改失败！数据库连接异常！"), QStringLiteral("错误"), this);
    }
    // Runs after both the switch and the catch, so the connection is closed after every attempt,
    // whether it changed the password, refused it or threw.
    m_db.close();
}

} // namespace kdd::ui
