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

QString DbError::busyMessage()
{
    return QStringLiteral("数据库正被其他程序占用，暂时无法保存。\n"
                          "已填写的内容仍在窗口中，请稍后再保存；如果一直如此，请关闭其他正在使用本软件数据库的程序。");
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
    QString mode = readOnly                      ? QStringLiteral("ro")
                 : m_mode == Mode::ExistingFile ? QStringLiteral("rw")
                                                : QStringLiteral("rwc");
    // A file read only is never changed, and nothing is left beside it:
    // a reader of a file in WAL mode would make "-wal" and "-shm" files
    // that stay next to the user's file. Opened as immutable, SQLite makes
    // none. Only while no other program writes it: with a journal or WAL
    // file beside it, its content is read through that file as usual.
    const QString absolute = QFileInfo(m_filePath).absoluteFilePath();
    if (m_mode == Mode::ReadOnly && !QFileInfo::exists(absolute + QStringLiteral("-wal"))
        && !QFileInfo::exists(absolute + QStringLiteral("-journal")))
        mode += QStringLiteral("&immutable=1");
    db.setDatabaseName(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + mode);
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
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xFF;
    throw DbError(queryError(q, sql), ok && (code == 5 || code == 6));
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

QString Database::quoteName(const QString &name)
{
    if (name.contains(QChar(0)))
        throw DbError(QStringLiteral("invalid name in a statement: \"%1\"").arg(name));
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString Database::quotedColumn(const QString &table, const QString &column)
{
    const QString real = realColumn(table, column);
    if (real.isEmpty()) {
        qCWarning(lcDb).noquote() << "no such column:" << table << column;
        throw DbError(QStringLiteral("%1 中没有列 %2").arg(table, column));
    }
    return quoteName(real);
}

// ---- prepared statements ------------------------------------------------------

Database::Statement::Statement(Database &db, const QString &sql)
    : m_db(db), m_sql(sql), m_query(db.connection())
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        m_db.fail(m_query, sql);
}

int Database::Statement::exec(const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, params.at(i));
    if (!m_query.exec())
        m_db.fail(m_query, m_sql);
    return m_query.numRowsAffected();
}

qint64 Database::Statement::insert(const QVariantList &params)
{
    exec(params);
    const QVariant id = m_query.lastInsertId();
    if (!id.isValid())
        throw DbError(QStringLiteral("no row inserted [") + m_sql + QLatin1Char(']'));
    return id.toLongLong();
}

qint64 Database::dataVersion()
{
    return scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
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
