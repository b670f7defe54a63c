/*
 * Chooses the reader for a file from its leading bytes and turns every failure into a
 * SpreadsheetError carrying a message for the user; it also holds the storage that all readers
 * fill. SheetBuilder takes cells in any order and checks the ReadLimits on each set. Its take()
 * sorts the cells and drops duplicates once, so SheetText::cell can binary-search them.
 * SharedStrings packs a string table into one buffer plus start offsets. read() is the entry
 * point: forFile inspects the content, the chosen reader's readFirstSheet builds the sheet, and
 * the catch blocks map any other exception into the same error type.
 */
#include "SpreadsheetReader.h"

#include "SheetBuilder.h"
#include "ZipPackage.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace kdd {

namespace SheetErrors {

// The message names only the file's name, not its folder; a non-empty detail is appended in
// full-width parentheses.
void damaged(const QString &path, const QString &detail)
{
    throw SpreadsheetError(SpreadsheetError::Kind::Damaged,
                           QStringLiteral("文件已损坏或格式不完整，无法读取：%1%2")
                               .arg(QFileInfo(path).fileName(),
                                    detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(detail)));
}

void tooLarge(const QString &what)
{
    throw SpreadsheetError(SpreadsheetError::Kind::TooLarge,
                           QStringLiteral("表格太大，无法读取：%1。请把数据分成几个较小的文件再导入。").arg(what));
}

void cancelled()
{
    throw SpreadsheetError(SpreadsheetError::Kind::Cancelled, QStringLiteral("已停止读取表格文件。"));
}

// The message lists the readable formats, so the user learns what to convert the file to.
void notASpreadsheet(const QString &path)
{
    throw SpreadsheetError(SpreadsheetError::Kind::NotASpreadsheet,
                           QStringLiteral("“%1”不是可以读取的表格文件。支持的格式：Excel 工作簿（.xlsx、.xls）、"
                                          "OpenDocument 表格（.ods）和逗号分隔的文本（.csv）。")
                               .arg(QFileInfo(path).fileName()));
}

void passwordProtected()
{
    throw SpreadsheetError(SpreadsheetError::Kind::PasswordProtected,
                           QStringLiteral("该工作簿设有打开密码，无法读取。请在电子表格软件中取消密码并另存后再导入。"));
}

void empty(const QString &path)
{
    throw SpreadsheetError(SpreadsheetError::Kind::Empty,
                           QStringLiteral("“%1”是空文件，里面没有可以导入的数据。").arg(QFileInfo(path).fileName()));
}

} // namespace SheetErrors

// The key puts the row in the high 32 bits and the column, taken as unsigned, in the low bits, so
// key order equals (row, column) order; for example (2, 5) gives 2<<32|5. The binary search relies
// on m_cells being sorted, as SheetBuilder::take leaves it. A cell that is not held reads as an
// empty string, the same as an empty cell.
QString SheetText::cell(int row, int column) const
{
    const auto key = [](qint32 r, qint32 c) { return (qint64(r) << 32) | quint32(c); };
    const qint64 wanted = key(row, column);
    const auto it = std::lower_bound(m_cells.cbegin(), m_cells.cend(), wanted,
                                     [&](const Cell &c, qint64 k) { return key(c.row, c.column) < k; });
    if (it == m_cells.cend() || it->row != row || it->column != column)
        return {};
    return m_chars.mid(it->start, it->length);
}

SheetText SheetText::fromRows(const QList<QStringList> &rows)
{
    // Every limit is raised to its type's maximum so the given rows never throw for size. maxChars
    // at the quint32 maximum still keeps each start offset inside Cell's 32-bit field. set still
    // cuts each text to MaxCellChars.
    ReadLimits unbounded;
    unbounded.maxCells = std::numeric_limits<qint64>::max();
    unbounded.maxChars = std::numeric_limits<quint32>::max();
    unbounded.maxRows = std::numeric_limits<int>::max();
    unbounded.maxColumns = std::numeric_limits<int>::max();
    SheetBuilder b(unbounded);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            b.set(r, c, rows.at(r).at(c));
    return b.take();
}

void SheetBuilder::set(int row, int column, QStringView text)
{
    // Empty and negative positions are dropped quietly and before the limit checks, so they can
    // never make a file too large.
    if (text.isEmpty())
        return;
    if (row < 0 || column < 0)
        return;
    if (row >= m_limits.maxRows)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 行").arg(m_limits.maxRows));
    if (column >= m_limits.maxColumns)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 列").arg(m_limits.maxColumns));
    // The count is checked before the append, so the number of cells held never exceeds maxCells.
    if (m_sheet.m_cells.size() >= m_limits.maxCells)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 个单元格").arg(m_limits.maxCells));
    // The text is cut before the character check, so an over-long text counts only the part that
    // is kept.
    text = text.left(ReadLimits::MaxCellChars);
    if (m_sheet.m_chars.size() + text.size() > m_limits.maxChars)
        SheetErrors::tooLarge(QStringLiteral("文字超过 %1 万字").arg(m_limits.maxChars / 10000));
    // Any cell that does not strictly follow the last one marks the sheet unsorted, a repeat of
    // the same position included; for example (0,3) after (0,3), or (0,1) after (0,3).
    if (!m_sheet.m_cells.isEmpty()) {
        const SheetText::Cell &last = m_sheet.m_cells.constLast();
        if (row < last.row || (row == last.row && column <= last.column))
            m_sorted = false;
    }
    // The new cell's start is the buffer length before the append, so its text sits at the end of
    // m_chars.
    m_sheet.m_cells.append({row, column, quint32(m_sheet.m_chars.size()), quint32(text.size())});
    m_sheet.m_chars += text;
    // The row and column counts grow only with non-empty texts, so trailing empty cells never
    // widen the used range.
    m_sheet.rowCount = std::max(m_sheet.rowCount, row + 1);
    m_sheet.colCount = std::max(m_sheet.colCount, column + 1);
}

SheetText SheetBuilder::take()
{
    if (!m_sorted) {
        // Out of order (a hand-made file): sort, and of two texts for one
        // cell keep the later, as reading it twice in order would.
        auto &cells = m_sheet.m_cells;
        // A stable sort keeps the append order among cells at one position, so the loop below
        // overwrites earlier texts with later ones. Trace: (1,0)"a", (0,0)"b", (1,0)"c" sorts to
        // b, a, c and keeps b and c.
        std::stable_sort(cells.begin(), cells.end(), [](const SheetText::Cell &a, const SheetText::Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        qsizetype kept = 0;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (kept > 0 && cells[kept - 1].row == cells[i].row && cells[kept - 1].column == cells[i].column)
                cells[kept - 1] = cells[i];
            else
                cells[kept++] = cells[i];
        }
        cells.resize(kept);
        m_sorted = true;
    }
    m_sheet.m_cells.squeeze();
    return std::move(m_sheet);
}

void SharedStrings::add(QStringView text)
{
    // A string is cut to one cell's length before it counts against maxChars, so a huge entry
    // costs at most one cell.
    text = text.left(ReadLimits::MaxCellChars);
    if (m_starts.size() >= m_limits.maxCells)
        SheetErrors::tooLarge(QStringLiteral("共享文字超过 %1 条").arg(m_limits.maxCells));
    if (m_chars.size() + text.size() > m_limits.maxChars)
        SheetErrors::tooLarge(QStringLiteral("共享文字超过 %1 万字").arg(m_limits.maxChars / 10000));
    m_starts.append(quint32(m_chars.size()));
    m_chars += text;
}

QString SharedStrings::at(qint64 index) const
{
    if (index < 0 || index >= m_starts.size())
        return {};
    const qsizetype start = m_starts.at(index);
    // A string ends where the next one starts, or at the buffer's end for the last. With starts
    // [0,3,3] and chars "abcxy", at(1) gives "" and at(2) gives "xy".
    const qsizetype end = index + 1 < m_starts.size() ? qsizetype(m_starts.at(index + 1)) : m_chars.size();
    return m_chars.mid(start, end - start);
}

namespace {

// A compound document (old .xls, and any password-protected Office file).
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Office keeps the encrypted package of a protected .xlsx in a stream of
// this name inside a compound document; directory entry names are UTF-16.
bool holdsEncryptedPackage(QFile &file)
{
    const QString name = QStringLiteral("EncryptedPackage");
    const QByteArray needle(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    // forFile has already read the first 4096 bytes, so the search starts again from the
    // beginning.
    file.seek(0);
    QByteArray carry;
    while (!file.atEnd()) {
        // The file is read in 1 MiB chunks. The carried tail of the last chunk, as long as the
        // needle, finds a name split across two reads.
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(needle))
            return true;
        carry = chunk.right(needle.size());
    }
    return false;
}

bool looksLikeText(const QByteArray &head)
{
    // UTF-16 text ("Unicode 文本" from a spreadsheet program) is full of
    // zero bytes but starts with its byte order mark.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    // Any zero byte in the head rules out text, unless the file starts with a UTF-16 byte order
    // mark.
    return !head.contains('\0');
}

bool startsWithMarkup(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false;
    // A head that opens with '<', after whitespace or a UTF-8 byte order mark, is markup and is
    // not read as a table. UTF-16 text is never judged to be markup.
    return head.trimmed().startsWith('<') || head.startsWith("\xEF\xBB\xBF<");
}

} // namespace

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::forFile(const QString &path, const ReadLimits &limits)
{
    QFile file(path);
    // isFile turns away directories and other non-files before the open is attempted.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(SpreadsheetError::Kind::Unreadable,
                               QStringLiteral("文件不存在或无法读取：%1").arg(path));
    const QByteArray head = file.read(4096);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // An empty file gets its own error before any format test, because its empty head would
    // otherwise fall through to notASpreadsheet.
    if (file.size() == 0)
        SheetErrors::empty(path);

    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        file.close();
        switch (ZipPackage::kindOf(path)) {
        case ZipPackage::Kind::Xlsx:
            return std::make_unique<XlsxReader>(path, limits);
        case ZipPackage::Kind::Ods:
            return std::make_unique<OdsReader>(path, limits);
        case ZipPackage::Kind::Broken:
            // damaged never returns, so a broken package cannot fall through to the Other case.
            SheetErrors::damaged(path);
        case ZipPackage::Kind::Other:
            break;
        }
        // This is reached for a zip package that is neither a workbook nor an OpenDocument sheet.
        SheetErrors::notASpreadsheet(path);
    }
    if (head.startsWith(kCompoundMagic)) {
        // A compound document is taken as a password error only when it holds the encrypted stream
        // name; any other compound document goes to the .xls reader.
        if (holdsEncryptedPackage(file))
            SheetErrors::passwordProtected();
        return std::make_unique<XlsReader>(path, limits);
    }
    // Text: a .csv (or .txt); shop back-ends also hand out tab-separated
    // text under an .xls name.
    const bool textName = suffix == QLatin1String("csv") || suffix == QLatin1String("txt")
        || suffix == QLatin1String("tsv") || suffix == QLatin1String("xls");
    // All three tests must pass. For example, report.xls holding tab-separated text with no zero
    // bytes goes to CsvReader, while report.xls holding markup is refused.
    if (textName && looksLikeText(head) && !startsWithMarkup(head))
        return std::make_unique<CsvReader>(path, limits);
    SheetErrors::notASpreadsheet(path);
}

SheetText SpreadsheetReader::read(const QString &path, const ReadProgress &progress, const ReadLimits &limits)
{
    // Whatever a file does to a reader ends as a SpreadsheetError: memory
    // refused, or a fault no check foresaw, never ends the program.
    try {
        return forFile(path, limits)->readFirstSheet(progress);
    } catch (const SpreadsheetError &) {
        // A SpreadsheetError is rethrown as it is, keeping its kind and message.
        throw;
    } catch (const std::bad_alloc &) {
        // Refused memory is shown to the user as the file being too large.
        SheetErrors::tooLarge(QStringLiteral("内存不足"));
    } catch (const std::exception &e) {
        // Any other standard exception becomes Damaged, with its what() text as the detail.
        SheetErrors::damaged(path, QString::fromLocal8Bit(e.what()));
    }
}

QString SpreadsheetReader::fileDialogFilter()
{
    // ";;" separates the entries; the first entry joins every readable suffix.
    return QStringLiteral("电子表格(*.xlsx *.xls *.ods *.csv);;Excel(*.xls);;Excel(*.xlsx);;"
                          "OpenDocument(*.ods);;CSV(*.csv);;所有文件(*)");
}

} // namespace kdd
