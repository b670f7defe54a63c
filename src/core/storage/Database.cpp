#include "Database.h"

#include "util/ProgramFolder.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace kdd {

namespace {

QAtomicInt connectionCounter;

QString uniqueConnectionName(const QString &base)
{
    return base + QLatin1Char('#') + QString::number(connectionCounter.fetchAndAddRelaxed(1));
}

QString queryError(const QSqlQuery &q, const QString &sql)
{
    return q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
}

} // namespace

// ---- RowSet ---------------------------------------------------------------

QVariant RowSet::value(const QString &column) const
{
    if (eof())
        return {};
    const auto it = m_index.constFind(column.toLower());
    if (it == m_index.constEnd())
        return {};
    return m_rows.at(m_pos).at(it.value());
}

QStringList RowSet::columnTexts(int column) const
{
    QStringList out;
    for (const QVector<QVariant> &row : m_rows)
        out << row.at(column).toString();
    return out;
}

QString RowSet::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int RowSet::integer(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0 : v.toInt();
}

double RowSet::number(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

// ---- Database -------------------------------------------------------------

Database::Database(const ProgramFolder &folder, const QString &connectionName)
    : Database(connectionStringFor(folder), connectionName, Mode::ExistingFile)
{
}

Database::Database(const QString &filePath, const QString &connectionName, Mode mode)
    : m_filePath(filePath), m_connectionName(uniqueConnectionName(connectionName)), m_mode(mode)
{
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString Database::connectionStringFor(const ProgramFolder &folder)
{
    return folder.dataFile();
}

QString Database::packageConnectionStringFor(const QString &filePath)
{
    return filePath;
}

QString Database::checkFile(const QString &filePath)
{
    QFileInfo info(filePath);
    if (!info.exists())
        return QStringLiteral("找不到数据库文件：%1").arg(filePath);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("无法读取数据库文件：%1").arg(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库文件：%1").arg(filePath);
    const QByteArray head = file.read(16);
    if (head != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("数据库文件已损坏或不是本软件的数据库：%1").arg(filePath);
    return {};
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void Database::open()
{
    if (isOpen())
        return;
    if (m_mode != Mode::CreateIfMissing) {
        const QString problem = checkFile(m_filePath);
        if (!problem.isEmpty())
            throw DbError(problem);
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        throw DbError(QStringLiteral("缺少 SQLite 数据库驱动（QSQLITE）"));

    // A URI with mode=rw keeps SQLite from creating a missing file.
    const QString mode = m_mode == Mode::ExistingFile ? QStringLiteral("rw")
                       : m_mode == Mode::ReadOnly     ? QStringLiteral("ro")
                                                      : QStringLiteral("rwc");
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_filePath).absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=") + mode);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DbError(QStringLiteral("无法打开数据库文件：%1（%2）").arg(m_filePath, db.lastError().text()));

    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA schema_version"))) {
        const QString why = check.lastError().text();
        check.finish();
        db.close();
        throw DbError(QStringLiteral("数据库文件已损坏或不是本软件的数据库：%1（%2）").arg(m_filePath, why));
    }
    check.finish();
    if (m_mode != Mode::ReadOnly) {
        QSqlQuery pragma(db);
        pragma.exec(m_mode == Mode::ExistingFile ? QStringLiteral("PRAGMA journal_mode=WAL")
                                                 : QStringLiteral("PRAGMA journal_mode=DELETE"));
        pragma.finish();
    }
    if (!registerSqlFunctions(db)) {
        db.close();
        throw DbError(QStringLiteral("无法在数据库连接上注册函数：%1").arg(m_filePath));
    }
}

void Database::close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
}

QSqlDatabase Database::connection()
{
    open();
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(queryError(q, sql));
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw DbError(queryError(q, sql));
    return q;
}

RowSet Database::openQuery(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    RowSet rows;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c) {
        rows.m_columns << rec.fieldName(c);
        rows.m_index.insert(rec.fieldName(c).toLower(), c);
    }
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row[c] = q.value(c);
        rows.m_rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError(queryError(q, sql));
    return rows;
}

int Database::execCommand(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    if (!q.next())
        return {};
    return q.value(0);
}

QStringList Database::columnsOf(const QString &table)
{
    // The table name goes through a bound parameter of the table-valued
    // pragma, so it can never change the statement.
    return openQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}).columnTexts();
}

QString Database::realColumn(const QString &table, const QString &column)
{
    const QStringList cols = columnsOf(table);
    for (const QString &c : cols)
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

} // namespace kdd
