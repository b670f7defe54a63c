#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QSqlQuery;

namespace kdd {

// Writes one worksheet of texts as an .xlsx workbook: a bold header row,
// then data rows whose cells are text-formatted ("@") and hold the field
// texts as they are, so numbers with leading zeros and long waybill numbers
// stay exactly as typed. The workbook goes to a temporary file beside the
// target and is renamed over it only when complete, so a failed export never
// leaves a half-written file under the chosen name.
class XlsxWriter
{
public:
    explicit XlsxWriter(QString targetPath);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Starts the workbook with one sheet; title goes into the document
    // properties. False (see errorString) when the file cannot be started.
    bool begin(const QString &sheetName, const QString &title);
    bool writeHeader(const QStringList &names);
    // Rows follow the header in order (the writer streams them to disk).
    bool writeRow(const QStringList &fields);
    // Completes the file and puts it in place.
    bool commit();

    QString errorString() const { return m_error; }
    int rowsWritten() const { return m_nextRow > 0 ? m_nextRow - 1 : 0; }

    // A worksheet name the format accepts: at most 31 characters, none of
    // []:*?/\ and not empty.
    static QString safeSheetName(const QString &name);

private:
    bool fail(const QString &why);
    void discard();

    struct Book;
    QString m_target;
    QString m_tempPath;
    std::unique_ptr<Book> m_book;
    int m_nextRow = 0;
    int m_columns = 0;
    QString m_error;
};

// The exports of the program's lists, one call each.
namespace SpreadsheetExport {

// Every row of an executed query: header = the result's column names.
// NULL fields become empty cells.
// progress, when given, is told the rows written so far every
// kProgressRows rows; false from it stops the export: no file is left and
// error says kStopped.
using RowProgress = std::function<bool(int rowsWritten)>;
inline constexpr int kProgressRows = 500;
inline const QString kStopped = QStringLiteral("导出已取消");
bool fromQuery(QSqlQuery &query, const QString &path, const QString &sheetName, const QString &title,
               QString *error = nullptr, const RowProgress &progress = {});
// Every row of a model (fetching the rest first): header = the horizontal
// header texts, fields = the display texts.
bool fromModel(QAbstractItemModel &model, const QString &path, const QString &sheetName, const QString &title,
               QString *error = nullptr);

} // namespace SpreadsheetExport
} // namespace kdd
