/*
 * Writes one worksheet of text cells to an .xlsx file through libxlsxwriter, building it in a
 * hidden temporary file beside the target and renaming it over the target only on commit. A writer
 * is used as begin, then optionally writeHeader before any row, then writeRow for each row, then
 * commit. Because the workbook runs in constant-memory mode, rows must arrive in increasing order,
 * which m_nextRow keeps. Any failing step records the first error and discards the book and the
 * temporary file, as the destructor does. The SpreadsheetExport functions drive one writer from an
 * SQL query or an item model.
 */
#include "XlsxWriter.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <cstdio>

#include <xlsxwriter.h>

namespace kdd {

namespace {

// The format's limit on one cell's text.
constexpr int kMaxCellChars = 32767;
constexpr double kColumnWidth = 14;

} // namespace

// The sheet and the formats belong to the workbook and go away when it is closed; only the
// workbook handle is ever closed here.
struct XlsxWriter::Book
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *bold = nullptr;
    lxw_format *text = nullptr;
    QByteArray title;   // must live until the workbook is closed
};

XlsxWriter::XlsxWriter(QString targetPath)
    : m_target(std::move(targetPath))
{
}

XlsxWriter::~XlsxWriter()
{
    discard();
}

// Drops the characters a sheet name may not hold, trims, and cuts to 31 UTF-16 units. "Q1/Q2:
// 'sales'" becomes "Q1Q2 'sales": both the slash and the colon go, and then the closing
// apostrophe. A name left empty becomes "Sheet1".
QString XlsxWriter::safeSheetName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            out += c;
    out = out.trimmed().left(31);
    // A leading or trailing apostrophe is not allowed either.
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

// Keeps only the first error, so a failure during cleanup or a later call cannot hide the cause.
// It returns false so callers can write return fail(...).
bool XlsxWriter::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    discard();
    return false;
}

// Safe to call more than once: the workbook pointer is nulled, the book is reset and the temporary
// path is cleared. This lets the destructor run after a commit or a failed call.
void XlsxWriter::discard()
{
    if (m_book && m_book->workbook) {
        // Closing is the only way to free the workbook; its file is removed below.
        workbook_close(m_book->workbook);
        m_book->workbook = nullptr;
    }
    m_book.reset();
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

bool XlsxWriter::begin(const QString &sheetName, const QString &title)
{
    if (m_book)
        return fail(QStringLiteral("工作簿已经开始写入"));
    const QFileInfo target(m_target);
    if (target.fileName().isEmpty())
        return fail(QStringLiteral("没有指定文件名"));
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        return fail(QStringLiteral("文件夹不存在：%1").arg(dir.path()));

    // Reserve a unique name beside the target, so the final rename stays
    // within one file system and is atomic.
    QTemporaryFile reserve(dir.filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    // The file must outlive this QTemporaryFile object; it is closed only so the library can open
    // the same path and write over it.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return fail(QStringLiteral("无法在文件夹中写入文件：%1（%2）").arg(dir.path(), reserve.errorString()));
    m_tempPath = reserve.fileName();
    reserve.close();

    m_book = std::make_unique<Book>();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go to disk as they come: large lists stay small in memory
    const QByteArray path = QFile::encodeName(m_tempPath);
    m_book->workbook = workbook_new_opt(path.constData(), &options);
    if (!m_book->workbook)
        return fail(QStringLiteral("无法创建工作簿：%1").arg(m_target));
    // The sheet name is cleaned first, since the library refuses names holding characters such as
    // '/' or ':'.
    m_book->sheet = workbook_add_worksheet(m_book->workbook, safeSheetName(sheetName).toUtf8().constData());
    if (!m_book->sheet)
        return fail(QStringLiteral("无法创建工作表：%1").arg(sheetName));
    m_book->bold = workbook_add_format(m_book->workbook);
    format_set_bold(m_book->bold);
    m_book->text = workbook_add_format(m_book->workbook);
    format_set_num_format_index(m_book->text, 49);   // the built-in text format "@"
    if (!title.isEmpty()) {
        m_book->title = title.toUtf8();
        lxw_doc_properties props{};
        props.title = m_book->title.data();
        workbook_set_properties(m_book->workbook, &props);
    }
    m_nextRow = 0;
    return true;
}

bool XlsxWriter::writeHeader(const QStringList &names)
{
    if (!m_book || m_nextRow != 0)
        return fail(QStringLiteral("表头必须先于数据写入"));
    m_columns = int(names.size());
    // The whole header span defaults to the text format at a fixed width, so cells left empty
    // there stay text.
    if (m_columns > 0)
        worksheet_set_column(m_book->sheet, 0, lxw_col_t(m_columns - 1), kColumnWidth, m_book->text);
    for (int c = 0; c < m_columns; ++c) {
        const lxw_error e = worksheet_write_string(m_book->sheet, 0, lxw_col_t(c),
                                                   names.at(c).left(kMaxCellChars).toUtf8().constData(), m_book->bold);
        if (e != LXW_NO_ERROR)
            return fail(QString::fromUtf8(lxw_strerror(e)));
    }
    // Set even when names is empty, so a second call fails and data rows start on the second row
    // either way.
    m_nextRow = 1;
    return true;
}

bool XlsxWriter::writeRow(const QStringList &fields)
{
    if (!m_book)
        return fail(QStringLiteral("工作簿没有开始写入"));
    if (m_nextRow == 0)
        m_nextRow = 1;   // no header: data still start on the second row
    for (int c = 0; c < fields.size(); ++c) {
        const QString &field = fields.at(c);
        lxw_error e;
        // An empty field is written as a blank cell in the text format, rather than skipped, so
        // the cell keeps that format.
        if (field.isEmpty())
            e = worksheet_write_blank(m_book->sheet, lxw_row_t(m_nextRow), lxw_col_t(c), m_book->text);
        else
            e = worksheet_write_string(m_book->sheet, lxw_row_t(m_nextRow), lxw_col_t(c),
                                       field.left(kMaxCellChars).toUtf8().constData(), m_book->text);
        if (e != LXW_NO_ERROR)
            return fail(QString::fromUtf8(lxw_strerror(e)));
    }
    ++m_nextRow;
    return true;
}

bool XlsxWriter::commit()
{
    if (!m_book || !m_book->workbook)
        return fail(QStringLiteral("工作簿没有开始写入"));
    const lxw_error e = workbook_close(m_book->workbook);
    // Nulled whether or not the close succeeded, so a following discard never closes the workbook
    // a second time.
    m_book->workbook = nullptr;
    if (e != LXW_NO_ERROR)
        return fail(QStringLiteral("写入工作簿失败：%1（%2）").arg(m_target, QString::fromUtf8(lxw_strerror(e))));
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(QStringLiteral("无法保存文件：%1").arg(m_target));
    m_tempPath.clear();
    m_book.reset();
    return true;
}

// ---- SpreadsheetExport ------------------------------------------------------------

namespace SpreadsheetExport {

namespace {

// commit runs only when every earlier step succeeded. On failure the writer's first recorded error
// is copied out.
bool finish(XlsxWriter &writer, bool ok, QString *error)
{
    ok = ok && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

} // namespace

bool fromQuery(QSqlQuery &query, const QString &path, const QString &sheetName, const QString &title, QString *error,
               const RowProgress &progress)
{
    XlsxWriter writer(path);
    const QSqlRecord rec = query.record();
    QStringList header;
    for (int c = 0; c < rec.count(); ++c)
        header << rec.fieldName(c);
    bool ok = writer.begin(sheetName, title) && writer.writeHeader(header);
    QStringList fields;
    // A null value becomes an empty string and so a blank text cell; every other value is written
    // as its toString text.
    while (ok && query.next()) {
        fields.clear();
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = query.value(c);
            fields << (v.isNull() ? QString() : v.toString());
        }
        ok = writer.writeRow(fields);
        // The callback is checked every kProgressRows rows, and a false answer stops the export
        // with kStopped.
        if (ok && progress && writer.rowsWritten() % kProgressRows == 0 && !progress(writer.rowsWritten())) {
            if (error)
                *error = kStopped;
            return false;   // the writer discards its file when it goes
        }
    }
    // next() also returns false when the query fails partway, so the error is checked before the
    // partial file can be committed.
    if (ok && query.lastError().isValid()) {
        if (error)
            *error = query.lastError().text();
        return false;   // the writer discards its file when it goes
    }
    return finish(writer, ok, error);
}

bool fromModel(QAbstractItemModel &model, const QString &path, const QString &sheetName, const QString &title,
               QString *error)
{
    // Loads every lazily fetched row first, so the rowCount below covers the whole model.
    while (model.canFetchMore({}))
        model.fetchMore({});
    XlsxWriter writer(path);
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    bool ok = writer.begin(sheetName, title) && writer.writeHeader(header);
    QStringList fields;
    for (int r = 0; ok && r < model.rowCount(); ++r) {
        fields.clear();
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant v = model.data(model.index(r, c), Qt::DisplayRole);
            fields << (v.isNull() ? QString() : v.toString());
        }
        ok = writer.writeRow(fields);
    }
    return finish(writer, ok, error);
}

} // namespace SpreadsheetExport
} // namespace kdd
