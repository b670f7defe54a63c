#include "SpreadsheetReader.h"

#include "SheetBuilder.h"
#include "ZipPackage.h"

#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace SheetErrors {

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

} // namespace SheetErrors

void SheetBuilder::set(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    if (row < 0 || column < 0)
        return;
    if (row >= m_limits.maxRows)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 行").arg(m_limits.maxRows));
    if (column >= m_limits.maxColumns)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 列").arg(m_limits.maxColumns));
    if (row >= m_sheet.rows.size())
        m_sheet.rows.resize(row + 1);
    QStringList &r = m_sheet.rows[row];
    if (column >= r.size())
        r.resize(column + 1);
    if (r.at(column).isEmpty() && ++m_cells > m_limits.maxCells)
        SheetErrors::tooLarge(QStringLiteral("超过 %1 个单元格").arg(m_limits.maxCells));
    r[column] = text;
    m_sheet.rowCount = std::max(m_sheet.rowCount, row + 1);
    m_sheet.colCount = std::max(m_sheet.colCount, column + 1);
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
    file.seek(0);
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(needle))
            return true;
        carry = chunk.right(needle.size());
    }
    return false;
}

bool looksLikeText(const QByteArray &head)
{
    return !head.contains('\0');
}

} // namespace

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::forFile(const QString &path, const ReadLimits &limits)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(SpreadsheetError::Kind::Unreadable,
                               QStringLiteral("文件不存在或无法读取：%1").arg(path));
    const QByteArray head = file.read(4096);
    const QString suffix = QFileInfo(path).suffix().toLower();

    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        file.close();
        switch (ZipPackage::kindOf(path)) {
        case ZipPackage::Kind::Xlsx:
            return std::make_unique<XlsxReader>(path, limits);
        case ZipPackage::Kind::Ods:
            return std::make_unique<OdsReader>(path, limits);
        case ZipPackage::Kind::Broken:
            SheetErrors::damaged(path);
        case ZipPackage::Kind::Other:
            break;
        }
        SheetErrors::notASpreadsheet(path);
    }
    if (head.startsWith(kCompoundMagic)) {
        if (holdsEncryptedPackage(file))
            SheetErrors::passwordProtected();
        return std::make_unique<XlsReader>(path, limits);
    }
    // Text: a .csv (or .txt); shop back-ends also hand out tab-separated
    // text under an .xls name.
    const bool textName = suffix == QLatin1String("csv") || suffix == QLatin1String("txt")
        || suffix == QLatin1String("tsv") || suffix == QLatin1String("xls");
    if (textName && looksLikeText(head) && !head.trimmed().startsWith('<'))
        return std::make_unique<CsvReader>(path, limits);
    SheetErrors::notASpreadsheet(path);
}

SheetText SpreadsheetReader::read(const QString &path, const ReadProgress &progress, const ReadLimits &limits)
{
    return forFile(path, limits)->readFirstSheet(progress);
}

QString SpreadsheetReader::fileDialogFilter()
{
    return QStringLiteral("电子表格(*.xlsx *.xls *.ods *.csv);;Excel(*.xls);;Excel(*.xlsx);;"
                          "OpenDocument(*.ods);;CSV(*.csv);;所有文件(*)");
}

} // namespace kdd
