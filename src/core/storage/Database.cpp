#include "Database.h"

#include "DatabaseCheck.h"
#include "MainDatabaseAccess.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace kdd {

namespace {

QAtomicInt connectionCounter;
QAtomicInt mainReadOnly;

QString uniqueConnectionName(const QString &base)
{
    return base + QLatin1Char('#') + QString::number(connectionCounter.fetchAndAddRelaxed(1));
}

QString queryError(const QSqlQuery &q, const QString &sql)
{
    return q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
}

// SQLite's declared types with text affinity.
bool isTextType(const QString &declared)
{
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"));
}

} // namespace

void MainDatabaseAccess::setReadOnly(bool readOnly)
{
    mainReadOnly.storeRelaxed(readOnly ? 1 : 0);
}

bool MainDatabaseAccess::readOnly()
{
    return mainReadOnly.loadRelaxed() != 0;
}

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
    const DatabaseCheck check = DatabaseCheck::run(filePath);
    return check.usable() ? QString() : check.message();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void Database::open()
{
    if (isOpen())
        return;
    // Only what stat tells: the file itself is opened by SQLite alone.
    if (m_mode != Mode::CreateIfMissing) {
        const QFileInfo info(m_filePath);
        QString why;
        if (!info.exists())
            why = QStringLiteral("找不到数据库文件：%1").arg(m_filePath);
        else if (!info.isFile() || !info.isReadable())
            why = QStringLiteral("无法读取数据库文件：%1").arg(m_filePath);
        if (!why.isEmpty()) {
            qCWarning(lcDb).noquote() << "open failed:" << why;
            throw DbError(why);
        }
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        throw DbError(QStringLiteral("缺少 SQLite 数据库驱动（QSQLITE）"));

    // A URI with mode=rw keeps SQLite from creating a missing file.
    const bool readOnly = m_mode == Mode::ReadOnly || (m_mode == Mode::ExistingFile && MainDatabaseAccess::readOnly());
    const QString mode = readOnly                      ? QStringLiteral("ro")
                       : m_mode == Mode::ExistingFile ? QStringLiteral("rw")
                                                      : QStringLiteral("rwc");
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_filePath).absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=") + mode);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    // Reading the schema is the first read: it shows a file that is not a
    // database, is damaged or cannot be opened from its folder.
    QString why;
    if (!db.open()) {
        why = db.lastError().text();
    } else {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA schema_version")))
            why = check.lastError().text();
        check.finish();
    }
    if (!why.isEmpty()) {
        db.close();
        qCWarning(lcDb).noquote() << "open failed:" << m_filePath << why;
        // The main database's cause in the seller's words (read-only,
        // damaged); a package file is only ever "not a package".
        if (m_mode == Mode::ExistingFile) {
            const DatabaseCheck found = DatabaseCheck::run(m_filePath);
            if (!found.usable())
                throw DbError(found.message() + QStringLiteral("（") + why + QStringLiteral("）"));
        }
        throw DbError(QStringLiteral("数据库文件已损坏或不是本软件的数据库：%1（%2）").arg(m_filePath, why));
    }
    if (!readOnly) {
        QSqlQuery pragma(db);
        pragma.exec(m_mode == Mode::ExistingFile ? QStringLiteral("PRAGMA journal_mode=WAL")
                                                 : QStringLiteral("PRAGMA journal_mode=DELETE"));
        pragma.finish();
    }
    if (!registerSqlFunctions(db)) {
        db.close();
        throw DbError(QStringLiteral("无法在数据库连接上注册函数：%1").arg(m_filePath));
    }
    ++m_session;
    m_transactionDepth = 0;
}

void Database::close()
{
    // Closing ends any open transaction without committing it.
    m_transactionDepth = 0;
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

void Database::fail(const QSqlQuery &q, const QString &sql)
{
    // The statement's text holds placeholders only; bound values (names,
    // addresses, telephones) never reach the log.
    const QSqlError e = q.lastError();
    qCWarning(lcDb).noquote() << "statement failed:" << e.databaseText() << "|" << e.driverText()
                              << "| code" << e.nativeErrorCode() << "|" << sql;
    throw DbError(queryError(q, sql));
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    QSqlQuery q(connection());
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        fail(q, sql);
    return q;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    return run(sql, params, forwardOnly);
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
        fail(q, sql);
    return rows;
}

int Database::execCommand(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

qint64 Database::insertRow(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    // sqlite3_last_insert_rowid of this connection.
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        throw DbError(QStringLiteral("no row inserted [") + sql + QLatin1Char(']'));
    return id.toLongLong();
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

QString Database::sortTerm(const QString &table, const QString &column)
{
    const RowSet rows = openQuery(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.at(r, 0).toString();
        if (name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return isTextType(rows.at(r, 1).toString()) ? gbkOrder(name) : name;
    }
    return {};
}

QString Database::realColumn(const QString &table, const QString &column)
{
    const QStringList cols = columnsOf(table);
    for (const QString &c : cols)
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// ---- transactions -----------------------------------------------------------

void Database::control(const QString &sql)
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        fail(q, sql);
}

Database::Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.open();
    m_level = m_db.m_transactionDepth + 1;
    m_db.control(m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE")
                              : QStringLiteral("SAVEPOINT kdd_nested_%1").arg(m_level));
    m_db.m_transactionDepth = m_level;
    m_session = m_db.m_session;
}

Database::Transaction::~Transaction()
{
    if (!m_finished)
        rollback();
}

void Database::Transaction::commit()
{
    if (m_finished)
        throw DbError(QStringLiteral("transaction already ended"));
    if (m_session != m_db.m_session || !m_db.isOpen()) {
        m_finished = true;
        throw DbError(QStringLiteral("connection closed before commit: nothing was saved"));
    }
    if (m_db.m_transactionDepth != m_level)
        throw DbError(QStringLiteral("transaction committed while a nested one is still open"));
    m_db.control(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kdd_nested_%1").arg(m_level));
    m_finished = true;
    m_db.m_transactionDepth = m_level - 1;
}

void Database::Transaction::rollback() noexcept
{
    m_finished = true;
    if (m_session != m_db.m_session || !m_db.isOpen() || m_db.m_transactionDepth < m_level)
        return;
    try {
        if (m_level == 1) {
            m_db.control(QStringLiteral("ROLLBACK"));
        } else {
            m_db.control(QStringLiteral("ROLLBACK TO kdd_nested_%1").arg(m_level));
            m_db.control(QStringLiteral("RELEASE kdd_nested_%1").arg(m_level));
        }
    } catch (const DbError &) {
        // Logged by control(). SQLite has ended the transaction itself when
        // a rollback cannot run.
    }
    m_db.m_transactionDepth = m_level - 1;
}

} // namespace kdd
