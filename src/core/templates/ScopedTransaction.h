#pragma once

#include "storage/Database.h"

#include <QSqlDatabase>

namespace kdd {

// One transaction on a connection: commit() makes the work lasting; leaving
// the scope without it rolls everything back.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Database &db)
        : m_conn(db.connection())
    {
        if (!m_conn.transaction())
            throw DbError(QStringLiteral("transaction could not start: ") + db.filePath());
    }
    ~ScopedTransaction()
    {
        if (m_open)
            m_conn.rollback();
    }
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    // False when the commit failed; the work is then rolled back.
    bool commit()
    {
        m_open = false;
        if (m_conn.commit())
            return true;
        m_conn.rollback();
        return false;
    }

private:
    QSqlDatabase m_conn;
    bool m_open = true;
};

} // namespace kdd
