/*
 * Reads and updates the single user's row in UserTable; queries use the first row returned, and
 * updates touch every row. login accepts the typed password when it matches the stored hash or an
 * older clear-text value. It then, in one transaction, replaces a clear-text value by its hash and
 * records the login time.
 */
#include "UserAccount.h"

#include "Database.h"
#include "PasswordHash.h"
#include "core/util/TextUtils.h"

namespace kdd {

namespace {
QString storedValue(const QString &password)
{
    // An empty password is stored as an empty value rather than hashed.
    return password.isEmpty() ? QString() : PasswordHash::make(password);
}
} // namespace

UserAccount::UserAccount(Database &db)
    : m_db(db)
{
}

QString UserAccount::timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString UserAccount::lastLoginTime()
{
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from UserTable"));
    return rows.text(QStringLiteral("最近登录时间"));
}

UserAccount::LoginResult UserAccount::login(const QString &typedPassword, const QDateTime &now, QString *lastLogin)
{
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from UserTable"));
    if (lastLogin)
        *lastLogin = rows.text(QStringLiteral("最近登录时间"));
    const QString stored = rows.text(QStringLiteral("密码"));
    const QString typed = trimBlanks(typedPassword);
    // A stored value that is not a hash is treated as clear text and trimmed like the typed one
    // before comparing.
    const bool legacy = !PasswordHash::isHash(stored);
    const QString comparable = legacy ? trimBlanks(stored) : stored;
    if (!PasswordHash::verify(typed, comparable))
        return LoginResult::WrongPassword;

    Database::Transaction transaction(m_db);
    // An empty clear-text password stays empty instead of being hashed.
    if (legacy && !comparable.isEmpty())
        m_db.execCommand(QStringLiteral("update UserTable set 密码=?"), {PasswordHash::make(comparable)});
    m_db.execCommand(QStringLiteral("update UserTable set 最近登录时间=?"), {timeText(now)});
    transaction.commit();
    return LoginResult::Accepted;
}

UserAccount::ChangeResult UserAccount::changePassword(const QString &oldPassword, const QString &newPassword,
                                                      const QString &confirmPassword)
{
    const QString fresh = trimBlanks(newPassword);
    if (fresh != trimBlanks(confirmPassword))
        return ChangeResult::Mismatch;
    const RowSet rows = m_db.openQuery(QStringLiteral("select * from UserTable"));
    // The old password is passed untrimmed, and a table with no row refuses the change.
    if (rows.isEmpty() || !PasswordHash::verify(oldPassword, rows.text(QStringLiteral("密码"))))
        return ChangeResult::WrongOldPassword;
    m_db.execCommand(QStringLiteral("update UserTable set 密码=?"), {storedValue(fresh)});
    return fresh.isEmpty() ? ChangeResult::Cleared : ChangeResult::Changed;
}

} // namespace kdd
