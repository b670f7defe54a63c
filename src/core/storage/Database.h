#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "ServerConnection.h"

#include <optional>
#include <stdexcept>

namespace kdd {

class ProgramFolder;

// A failed statement or connection. Callers catch it, close what they hold
// and show their own message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool busy = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_busy(busy) {}
    const QString &message() const { return m_message; }
    // The file was locked by another program for longer than the busy
    // timeout: nothing is wrong with what was to be stored, and the same
    // write may succeed once that program lets go.
    bool busy() const { return m_busy; }

    // What the seller is told when a write found the database busy.
    static QString busyMessage();

private:
    QString m_message;
    bool m_busy = false;
};

// The rows a query returned, read into memory, with a cursor. Fields are
// found by column name without regard to case; NULL reads as an empty text
// or 0.
class RowSet
{
public:
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_pos >= m_rows.size(); }
    void next() { ++m_pos; }
    void first() { m_pos = 0; }
    int position() const { return int(m_pos); }

    const QStringList &columns() const { return m_columns; }
    bool hasColumn(const QString &column) const { return m_index.contains(column.toLower()); }

    // Field of the current row.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    double number(const QString &column) const;

    // Field of any row, by row and column number.
    QVariant at(int row, int column) const { return m_rows.at(row).at(column); }
    // One column of every row as texts, in row order.
    QStringList columnTexts(int column = 0) const;

private:
    friend class Database;
    QStringList m_columns;
    QHash<QString, int> m_index;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
};

// One connection to the data: an SQLite database file, or a database on a
// PostgreSQL server when the data folder's config.ini says so (see
// DatabaseConfig). Every window that touches the data owns one under its
// own name. The file must exist: the program never creates or upgrades the
// main database (package files are the exception and ask for it). Values
// always go into statements as bound parameters. Statements are written as
// SQLite reads them; on the server the few constructs that differ are
// rewritten here (ServerDialect), so nothing outside this folder knows which
// back end runs.
class Database
{
public:
    // ExistingFile: the main database, shared by several connections (WAL).
    // CreateIfMissing: a package being written; a single file with a
    // rollback journal, so it can be copied as soon as it is closed.
    // ReadOnly: a package being read; the file is never changed, and may
    // lie on read-only media.
    enum class Mode { ExistingFile, CreateIfMissing, ReadOnly };

    // The main database of a program folder, on the back end its config.ini
    // names; ReadOnly opens it for reading only (on the server: every
    // transaction read-only).
    Database(const ProgramFolder &folder, const QString &connectionName, Mode mode = Mode::ExistingFile);
    // Any database file (template packages).
    Database(const QString &filePath, const QString &connectionName, Mode mode);
    // A database on a server.
    Database(const ServerConnection &server, const QString &connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    static QString connectionStringFor(const ProgramFolder &folder);
    static QString packageConnectionStringFor(const QString &filePath);

    // Why the file cannot serve as a database ("" when it can): missing,
    // unreadable, not a database, damaged. Read through SQLite only, so it
    // may run while connections are open (see DatabaseCheck).
    static QString checkFile(const QString &filePath);

    const QString &filePath() const { return m_filePath; }
    // Whether the data lies on a database server.
    bool isServer() const { return m_server.has_value(); }
    // This station's name when the data lie on a server (settings of the
    // station's own printer are kept under it), "" for the file.
    const QString &station() const { return m_station; }
    // The file, or the server as the seller reads it in a message.
    QString location() const { return m_server ? m_server->description() : m_filePath; }

    // Opens on first use; throws DbError.
    void open();
    void close();
    bool isOpen() const;

    RowSet openQuery(const QString &sql, const QVariantList &params = {});
    // Returns the number of rows the statement changed.
    int execCommand(const QString &sql, const QVariantList &params = {});
    // Runs an INSERT and returns the new row's rowid (the counter column),
    // taken from this connection: another connection's insert at the same
    // moment cannot change it.
    qint64 insertRow(const QString &sql, const QVariantList &params = {});
    // The first field of the first row, or an invalid QVariant without rows.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // A number that changes whenever another connection (another program,
    // or another connection of this one) commits a change to the file:
    // rows this connection read stay current while it stays the same.
    qint64 dataVersion();
    // Runs a statement and hands over the live query, for models that
    // fetch rows as they are shown and for exports read once.
    QSqlQuery exec(const QString &sql, const QVariantList &params, bool forwardOnly);

    // One statement prepared once and run for many rows (imports, lists
    // added at once). A failure goes through the connection's failure path:
    // logged without the bound values, then thrown as DbError.
    class Statement
    {
    public:
        Statement(Database &db, const QString &sql);
        // Runs with the values bound in order; returns the rows changed.
        int exec(const QVariantList &params);
        // Runs an INSERT; returns the new row's rowid on this connection.
        qint64 insert(const QVariantList &params);

    private:
        Database &m_db;
        QString m_sql;
        QSqlQuery m_query;
    };

    // All of a many-row write or none of it. Begins on construction,
    // commit() makes it final, and the destructor rolls back whatever was
    // not committed (an exception on the way leaves the file as it was).
    // The outermost transaction takes the write lock at once (BEGIN
    // IMMEDIATE), so two programs writing at the same moment wait for each
    // other instead of failing half-way. A transaction begun while another
    // is open on the same Database nests as a savepoint: rolling it back
    // undoes its own statements only, and nothing is final until the
    // outermost one commits. Transactions end in the reverse order they
    // began; committing an outer one while an inner one is open throws.
    class Transaction
    {
    public:
        // snapshot: every read sees the data as they were at the start, also
        // on the server (where reads otherwise see each statement's moment).
        explicit Transaction(Database &db, bool snapshot = false);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        void commit();

    private:
        void rollback() noexcept;

        Database &m_db;
        int m_level;
        quint64 m_session;
        bool m_finished = false;
    };
    // How many transactions are open on this connection.
    int transactionDepth() const { return m_transactionDepth; }

    // Whether every named table, index or trigger exists. On the server the
    // SQLite file's full-text index and its triggers never do: its trigram
    // index serves the same searches without them.
    bool schemaHas(const QStringList &names);

    // The real columns of a table, for checking names that come from outside
    // before they go into a statement.
    QStringList columnsOf(const QString &table);
    // The column's real spelling when the table has it (any letter case),
    // otherwise a null string.
    QString realColumn(const QString &table, const QString &column);
    // A table or column name as it goes into a statement: in double quotes,
    // quotes inside doubled, so no name can end the quotes early. Throws
    // DbError for a name holding a NUL character, which SQLite would cut.
    static QString quoteName(const QString &name);
    // The table's real column (any letter case), quoted for a statement;
    // throws DbError when the table has no such column. Names that come from
    // the grid or the user go through here, never straight into SQL.
    QString quotedColumn(const QString &table, const QString &column);
    // The real column as an ORDER BY term: text columns sort by the GBK
    // collation (Chinese in pinyin order), others as they are. Null when
    // the table has no such column.
    QString sortTerm(const QString &table, const QString &column);

    // The Qt connection, for models that bind grids to queries.
    QSqlDatabase connection();

private:
    QSqlQuery run(const QString &sql, const QVariantList &params, bool forwardOnly = true);
    void openServer(QSqlDatabase &db);
    // The statement as the back end reads it.
    QString dialect(const QString &sql) const;
    // The new row's id on this connection after an INSERT ran on q.
    qint64 lastInsertId(const QSqlQuery &q, const QString &sql);
    // Runs a transaction control statement; throws DbError.
    void control(const QString &sql);
    [[noreturn]] void fail(const QSqlQuery &q, const QString &sql);

    QString m_filePath;
    std::optional<ServerConnection> m_server;
    // Why the data folder's [Database] section cannot be used.
    QString m_configProblem;
    QString m_station;
    QString m_connectionName;
    Mode m_mode;
    int m_transactionDepth = 0;
    // Counts connections opened, so a transaction outliving its connection
    // (closed after a failure) leaves the next one alone.
    quint64 m_session = 0;
};

// Sorts texts as the Chinese code page does: by their GB18030 (GBK) bytes,
// which puts common Chinese characters in pinyin order and Latin letters
// before them; ASCII letters compare without regard to case. Registered on
// every connection; used in ORDER BY only, never in the schema, so other
// SQLite programs can still read and write the file.
inline const QString kGbkCollation = QStringLiteral("GBK");
// column + " collate GBK".
inline QString gbkOrder(const QString &column)
{
    return column + QStringLiteral(" collate ") + kGbkCollation;
}

// Registers val(), feeamount(), contains(), len(), cdate() and the GBK
// collation on an open SQLite connection.
bool registerSqlFunctions(QSqlDatabase &db);
// Compares two texts as the GBK collation does (<0, 0, >0).
int compareGbk(const QString &a, const QString &b);
// A text's place in the GBK collation as bytes: keys compare (as bytes) the
// way the texts compare in the collation, so a list is sorted with one key
// per text instead of a collation call per comparison.
QByteArray gbkSortKey(const QString &text);

} // namespace kdd
