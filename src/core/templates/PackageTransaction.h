#pragma once

#include "storage/Database.h"

#include <QSqlDatabase>

namespace kdd {

// One transaction on a connection: commit() makes the work lasting; leaving
// the scope without it rolls everything back.
class PackageTransaction
{
public:
    explicit PackageTransaction(Database &db)
        : m_conn(db.connection())
    {
        if (!m_conn.transaction())
            throw DbError(QStringLiteral("transaction could not start: ") + db.filePath());
    }
    ~PackageTransaction()
    {
        if (m_open)
            m_conn.rollback();
    }
    PackageTransaction(const PackageTransaction &) = delete;
    PackageTransaction &operator=(const PackageTransaction &) = delete;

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
