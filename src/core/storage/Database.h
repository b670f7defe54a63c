#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <stdexcept>

namespace kdd {

class ProgramFolder;

// A failed statement or connection. Callers catch it, close what they hold
// and show their own message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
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

// One connection to an SQLite database file. Every window that touches the
// data owns one under its own name. The file must exist: the program never
// creates or upgrades the main database (package files are the exception
// and ask for it). Values always go into statements as bound parameters.
class Database
{
public:
    // ExistingFile: the main database, shared by several connections (WAL).
    // CreateIfMissing: a package being written; a single file with a
    // rollback journal, so it can be copied as soon as it is closed.
    // ReadOnly: a package being read; the file is never changed, and may
    // lie on read-only media.
    enum class Mode { ExistingFile, CreateIfMissing, ReadOnly };

    // The main database of a program folder.
    Database(const ProgramFolder &folder, const QString &connectionName);
    // Any database file (template packages).
    Database(const QString &filePath, const QString &connectionName, Mode mode);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    static QString connectionStringFor(const ProgramFolder &folder);
    static QString packageConnectionStringFor(const QString &filePath);

    // Why the file cannot serve as a database ("" when it can): missing,
    // unreadable, not a database. Checked without changing the file.
    static QString checkFile(const QString &filePath);

    const QString &filePath() const { return m_filePath; }

    // Opens on first use; throws DbError.
    void open();
    void close();
    bool isOpen() const;

    RowSet openQuery(const QString &sql, const QVariantList &params = {});
    // Returns the number of rows the statement changed.
    int execCommand(const QString &sql, const QVariantList &params = {});
    // The first field of the first row, or an invalid QVariant without rows.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // The real columns of a table, for checking names that come from outside
    // before they go into a statement.
    QStringList columnsOf(const QString &table);
    // The column's real spelling when the table has it (any letter case),
    // otherwise a null string.
    QString realColumn(const QString &table, const QString &column);

    // The Qt connection, for models that bind grids to queries.
    QSqlDatabase connection();

private:
    QSqlQuery run(const QString &sql, const QVariantList &params);

    QString m_filePath;
    QString m_connectionName;
    Mode m_mode;
};

// Registers val(), len() and cdate() on an open SQLite connection.
bool registerSqlFunctions(QSqlDatabase &db);

} // namespace kdd
