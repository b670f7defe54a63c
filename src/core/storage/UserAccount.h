#pragma once

#include <QDateTime>
#include <QString>

namespace kdd {

class Database;

// The one user of UserTable: its last login and its password. The password
// is stored only as a hash (see PasswordHash); a clear-text value left by an
// older installation is accepted once and replaced by its hash.
class UserAccount
{
public:
    explicit UserAccount(Database &db);

    // The stored time of the last successful login; throws DbError.
    QString lastLoginTime();

    enum class LoginResult { Accepted, WrongPassword };
    // Compares the typed password with the stored one, both trimmed of
    // blanks at both ends, letter case exact. On success records the login
    // time. lastLogin receives the time stored before this login.
    // Throws DbError.
    LoginResult login(const QString &typedPassword, const QDateTime &now, QString *lastLogin = nullptr);

    enum class ChangeResult { Changed, Cleared, Mismatch, WrongOldPassword };
    // The two new passwords must agree once trimmed; the old one is compared
    // exactly as typed. Stores the trimmed new password's hash, or the empty
    // value for an empty new password. Throws DbError.
    ChangeResult changePassword(const QString &oldPassword, const QString &newPassword,
                                const QString &confirmPassword);

    static QString timeText(const QDateTime &t);

private:
    Database &m_db;
};

} // namespace kdd
