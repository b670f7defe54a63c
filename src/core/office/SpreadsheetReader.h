#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kdd {

// The first worksheet of a workbook as the texts a spreadsheet shows: a
// telephone stored as a number reads "13800001111", a date as the sheet
// formats it, a boolean or a formula by its stored value, a text cell with
// its leading zeros. Rows and columns count from 0 here; row 0 is the
// sheet's first row, whatever the used range starts with.
struct SheetText
{
    QString name;
    int rowCount = 0;   // last non-empty row + 1
    int colCount = 0;   // last non-empty column + 1
    // Formula cells whose stored result this format's reader cannot give;
    // they read as empty.
    int unreadFormulaCells = 0;

    QString cell(int row, int column) const;
    // Non-empty cells held.
    qsizetype cellCount() const { return m_cells.size(); }

    // A sheet of the given rows (row 0 first); empty texts are not held.
    static SheetText fromRows(const QList<QStringList> &rows);

private:
    friend class SheetBuilder;

    // Stored sparsely: only non-empty cells, sorted by row and column, all
    // texts in one buffer. A cell far to the right or a million rows apart
    // costs one entry, not the empty cells before it.
    struct Cell
    {
        qint32 row;
        qint32 column;
        quint32 start;    // in m_chars
        quint32 length;
    };
    QList<Cell> m_cells;
    QString m_chars;
};

// Why a file could not be read. message() is the Chinese text for the user.
class SpreadsheetError : public std::runtime_error
{
public:
    enum class Kind { Unreadable, NotASpreadsheet, PasswordProtected, Damaged, TooLarge, Cancelled, Empty };

    SpreadsheetError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}
    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// Bounds that keep a hostile or broken file (a zip bomb, a sheet claiming
// millions of rows) from exhausting memory. The defaults hold any sheet a
// spreadsheet program can save.
struct ReadLimits
{
    // A spreadsheet cell holds at most this many characters; longer text
    // (only a broken or hostile file has it) is cut there.
    static constexpr int MaxCellChars = 32'767;

    qint64 maxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;   // one XML part, uncompressed
    qint64 maxTextFileBytes = qint64(512) * 1024 * 1024;        // a .csv
    qint64 maxBinaryFileBytes = qint64(256) * 1024 * 1024;      // an .xls
    // Non-empty cells, and all their characters together: with the sparse
    // storage (16 bytes a cell, 2 a character) a sheet stays under 200 MB,
    // and an import with its duplicate keys under 500 MB. A million rows
    // of six columns fit.
    qint64 maxCells = 6'000'000;
    qint64 maxChars = 48 * 1024 * 1024;
    // A run of XML text, or one tag with its attributes, in bytes: far
    // above any cell's (entities and all), far below memory trouble.
    qint64 maxXmlRunBytes = 4 * 1024 * 1024;
    int maxRows = 1'048'576;
    int maxColumns = 16'384;
};

// Told how far reading has come (done of total, in any unit); returning
// false stops reading with SpreadsheetError::Kind::Cancelled.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the first worksheet of one file. One reader per format; forFile
// picks it from what the file holds.
class SpreadsheetReader
{
public:
    enum class Format { Xlsx, Ods, Xls, Csv };

    virtual ~SpreadsheetReader() = default;
    SpreadsheetReader(const SpreadsheetReader &) = delete;
    SpreadsheetReader &operator=(const SpreadsheetReader &) = delete;

    virtual Format format() const = 0;
    // Throws SpreadsheetError.
    virtual SheetText readFirstSheet(const ReadProgress &progress = {}) = 0;

    const QString &path() const { return m_path; }

    // The reader for the file, chosen by its content (zip package, compound
    // document or plain text); the name's extension only tells a text file
    // meant as a table from anything else. Throws SpreadsheetError for a
    // missing file, an unknown format or a password-protected workbook.
    static std::unique_ptr<SpreadsheetReader> forFile(const QString &path, const ReadLimits &limits = {});
    // forFile + readFirstSheet; every failure, memory refused included,
    // comes as a SpreadsheetError.
    static SheetText read(const QString &path, const ReadProgress &progress = {}, const ReadLimits &limits = {});

    // The file dialog's filter: all readable formats first, then each.
    static QString fileDialogFilter();

protected:
    SpreadsheetReader(QString path, const ReadLimits &limits) : m_path(std::move(path)), m_limits(limits) {}

    QString m_path;
    ReadLimits m_limits;
};

} // namespace kdd
