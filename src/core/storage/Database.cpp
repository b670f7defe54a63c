#include "Database.h"

#include "DatabaseCheck.h"
#include "DatabaseConfig.h"
#include "ServerDialect.h"
#include "MainDatabaseAccess.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <functional>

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
// (on the server: text, character varying and citext)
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

// A statement the server refused because another station changed the same
// rows at the same moment: nothing is wrong with it, and it may succeed now.
QString serverBusyMessage()
{
    return QStringLiteral("另一个打包台正在同时修改同样的数据，这次没有保存。\n"
                          "已填写的内容仍在窗口中，请再保存一次。");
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

Database::Database(const ProgramFolder &folder, const QString &connectionName, Mode mode)
    : Database(connectionStringFor(folder), connectionName, mode)
{
    const DatabaseConfig config = DatabaseConfig::read(folder);
    if (config.usesServer()) {
        m_server = ServerConnection(config.connection);
        m_configProblem = config.problem;
        m_station = DatabaseConfig::stationOf(folder);
    }
}

Database::Database(const ServerConnection &server, const QString &connectionName)
    : m_filePath(server.text()), m_server(server), m_connectionName(uniqueConnectionName(connectionName)),
      m_mode(Mode::ExistingFile)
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
    if (m_server) {
        QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
            ? QSqlDatabase::database(m_connectionName, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        openServer(db);
        ++m_session;
        m_transactionDepth = 0;
        return;
    }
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

void Database::openServer(QSqlDatabase &db)
{
    if (!m_configProblem.isEmpty())
        throw DbError(m_configProblem);
    if (!m_server->isValid())
        throw DbError(m_server->problem());
    if (!db.isValid())
        throw DbError(QStringLiteral("缺少 PostgreSQL 数据库驱动（QPSQL）：请安装 libqt6sql6-psql"));
    // A server that does not answer is reported after ten seconds, not
    // after the system's TCP timeout of minutes.
    db.setConnectOptions(m_server->options() + QStringLiteral(" connect_timeout=10 application_name=kddprint"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        qCWarning(lcDb).noquote() << "server connection failed:" << m_server->description() << e.databaseText()
                                  << e.driverText();
        throw DbError(ServerDialect::connectMessage(m_server->description(), e));
    }
    // A schema from a newer program is read, never written (SchemaUpgrade).
    if (MainDatabaseAccess::readOnly() || m_mode == Mode::ReadOnly) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET default_transaction_read_only = on"));
    }
}

QString Database::dialect(const QString &sql) const
{
    return m_server ? ServerDialect::translate(sql) : sql;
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
    if (m_server) {
        // The seller is never shown a raw lock or serialization error: the
        // same write may simply be made again.
        if (ServerDialect::isRetryable(e))
            throw DbError(serverBusyMessage(), true);
        if (ServerDialect::isConnectionLost(e)) {
            // The next statement connects afresh, so the station carries on
            // as soon as the server is back.
            close();
            throw DbError(ServerDialect::lostMessage(m_server->description()));
        }
        throw DbError(queryError(q, sql));
    }
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xFF;
    throw DbError(queryError(q, sql), ok && (code == 5 || code == 6));
}

// On the server a failed statement inside a transaction would spoil the
// whole transaction; SQLite undoes only the statement. Each statement in a
// transaction on the server runs under a savepoint of its own, so a refused
// row is undone alone as on SQLite, and a deadlock undone that way may be
// tried once more.
class StatementSavepoint
{
public:
    StatementSavepoint(bool active, const std::function<void(const QString &)> &control)
        : m_active(active), m_control(control)
    {
        if (m_active)
            m_control(QStringLiteral("SAVEPOINT kdd_statement"));
    }
    void succeeded()
    {
        if (m_active)
            m_control(QStringLiteral("RELEASE SAVEPOINT kdd_statement"));
        m_active = false;
    }
    void failed()
    {
        if (m_active) {
            try {
                m_control(QStringLiteral("ROLLBACK TO SAVEPOINT kdd_statement"));
                m_control(QStringLiteral("RELEASE SAVEPOINT kdd_statement"));
            } catch (const DbError &) {
                // The connection is gone; the transaction with it.
            }
        }
        m_active = false;
    }

private:
    bool m_active;
    std::function<void(const QString &)> m_control;
};

QSqlQuery Database::run(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    const QString text = dialect(sql);
    const auto control = [this](const QString &statement) { this->control(statement); };
    for (int attempt = 0;; ++attempt) {
        StatementSavepoint savepoint(m_server && m_transactionDepth > 0, control);
        const bool retryable = m_server && attempt < 5;
        QSqlQuery q(connection());
        // A forward-only query of the server's driver streams its rows and
        // loses them as soon as another statement runs on the connection
        // (a savepoint, a nested read while rows are walked), which SQLite
        // allows: on the server a result is read whole.
        q.setForwardOnly(forwardOnly && !m_server);
        // The server prepares only plain statements: one without values
        // (schema changes, SET, LOCK) is sent as it is.
        const bool plain = m_server && params.isEmpty();
        if (!plain) {
            if (!q.prepare(text)) {
                savepoint.failed();
                // A connection the server dropped (restarted, network back)
                // fails before the statement ran: connect afresh and run it.
                if (m_server && attempt == 0 && m_transactionDepth == 0
                    && ServerDialect::isConnectionLost(q.lastError())) {
                    close();
                    continue;
                }
                fail(q, text);
            }
            for (const QVariant &p : params)
                q.addBindValue(p);
        }
        if (plain ? q.exec(text) : q.exec()) {
            savepoint.succeeded();
            return q;
        }
        savepoint.failed();
        // The server's "try again" (a deadlock, a lock not granted) is
        // answered here: the statement, or its savepoint, was undone.
        if (retryable && ServerDialect::isRetryable(q.lastError())) {
            QThread::msleep(20 * (attempt + 1));
            continue;
        }
        fail(q, text);
    }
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
    // The server's stand-in for the rowid is a column of its own: "select *"
    // shows it only where SQLite would, when the statement names it.
    QVector<int> fields;
    const bool hideRowId = m_server && !sql.contains(ServerDialect::RowIdColumn, Qt::CaseInsensitive);
    for (int c = 0; c < rec.count(); ++c) {
        if (hideRowId && rec.fieldName(c) == ServerDialect::RowIdColumn)
            continue;
        rows.m_index.insert(rec.fieldName(c).toLower(), int(fields.size()));
        rows.m_columns << rec.fieldName(c);
        fields << c;
    }
    while (q.next()) {
        QVector<QVariant> row(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            row[c] = q.value(fields.at(c));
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
    return lastInsertId(q, sql);
}

qint64 Database::lastInsertId(const QSqlQuery &q, const QString &sql)
{
    QVariant id;
    if (m_server) {
        // The last value this connection drew from a sequence: the identity of
        // the row just inserted (every table has one on the server), never
        // another station's.
        if (q.numRowsAffected() > 0) {
            QSqlQuery last(connection());
            if (last.exec(QStringLiteral("select lastval()")) && last.next())
                id = last.value(0);
        }
    } else {
        // sqlite3_last_insert_rowid of this connection.
        id = q.lastInsertId();
    }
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
    // On the server the quoted name is folded to lower case with the rest of
    // the statement (ServerDialect), as SQLite's names ignore letter case.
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
    : m_db(db), m_sql(db.dialect(sql)), m_query(db.connection())
{
    m_query.setForwardOnly(!db.m_server);
    if (!m_query.prepare(m_sql))
        m_db.fail(m_query, m_sql);
}

int Database::Statement::exec(const QVariantList &params)
{
    const auto control = [this](const QString &statement) { m_db.control(statement); };
    for (int attempt = 0;; ++attempt) {
        StatementSavepoint savepoint(m_db.m_server && m_db.m_transactionDepth > 0, control);
        for (int i = 0; i < params.size(); ++i)
            m_query.bindValue(i, params.at(i));
        if (m_query.exec()) {
            savepoint.succeeded();
            return m_query.numRowsAffected();
        }
        savepoint.failed();
        if (m_db.m_server && attempt < 5 && ServerDialect::isRetryable(m_query.lastError())) {
            QThread::msleep(20 * (attempt + 1));
            continue;
        }
        m_db.fail(m_query, m_sql);
    }
}

qint64 Database::Statement::insert(const QVariantList &params)
{
    exec(params);
    return m_db.lastInsertId(m_query, m_sql);
}

qint64 Database::dataVersion()
{
    // On the server: the position in the write-ahead log, which moves on
    // with every change any station commits.
    if (m_server)
        return scalar(QStringLiteral("select (pg_current_wal_lsn() - '0/0'::pg_lsn)::bigint")).toLongLong();
    return scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

namespace {
// The table's columns on the server, in order, with their types.
// The server keeps unquoted names in lower case; the schema notes each
// column's own spelling ("CheckTypeID") as its comment (ServerSchema).
const QString kServerColumns = QStringLiteral(
    "select coalesce(col_description(a.attrelid, a.attnum), a.attname::text), format_type(a.atttypid, a.atttypmod)"
    " from pg_attribute a where a.attrelid = to_regclass(lower(?)) and a.attnum > 0 and not a.attisdropped"
    " and a.attname <> 'rowid' order by a.attnum");
} // namespace

QStringList Database::columnsOf(const QString &table)
{
    if (m_server)
        return openQuery(kServerColumns, {table}).columnTexts();
    // The table name goes through a bound parameter of the table-valued
    // pragma, so it can never change the statement.
    return openQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}).columnTexts();
}

QString Database::sortTerm(const QString &table, const QString &column)
{
    const RowSet rows = m_server ? openQuery(kServerColumns, {table})
                                 : openQuery(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.at(r, 0).toString();
        if (name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return isTextType(rows.at(r, 1).toString()) ? gbkOrder(name) : name;
    }
    return {};
}

bool Database::schemaHas(const QStringList &names)
{
    for (const QString &name : names) {
        const QVariant found = m_server
            ? scalar(QStringLiteral("select to_regclass(lower(?)) is not null"), {name})
            : scalar(QStringLiteral("select count(*) > 0 from sqlite_master where name=?"), {name});
        if (!found.toBool())
            return false;
    }
    return true;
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

Database::Transaction::Transaction(Database &db, bool snapshot)
    : m_db(db)
{
    m_db.open();
    m_level = m_db.m_transactionDepth + 1;
    // The write lock at once: SQLite's of the file; on the server the one
    // lock of the shop's data that every station's write transaction takes
    // first, so two stations' transactions follow each other as two
    // programs' do on the file (no "find no row, insert" twice, no
    // deadlock). Waiting for it ends after ten seconds as "busy".
    const QString begin = !m_db.m_server ? QStringLiteral("BEGIN IMMEDIATE")
                        : snapshot   ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                                     : QStringLiteral("BEGIN");
    m_db.control(m_level == 1 ? begin
                              : QStringLiteral("SAVEPOINT kdd_nested_%1").arg(m_level));
    if (m_level == 1 && m_db.m_server && !snapshot) {
        try {
            m_db.control(QStringLiteral("SET LOCAL lock_timeout = '10s'"));
            m_db.control(QStringLiteral("SELECT pg_advisory_xact_lock(7412001)"));
        } catch (const DbError &) {
            try {
                m_db.control(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
                // The connection is gone, and the transaction with it.
            }
            throw;
        }
    }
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
