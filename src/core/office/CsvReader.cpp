#include "SheetBuilder.h"

#include <QFile>
#include <QStringDecoder>

namespace kdd {

QString CsvReader::decode(const QByteArray &bytes)
{
    // Strict UTF-8 first (a leading BOM is dropped by the decoder); GBK
    // files from shop back-ends fail it and are read as GB18030, which
    // holds all of GBK.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);   // converted here, so hasError() is set
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        return text;
    QString out = gb.decode(bytes);
    if (out.startsWith(QChar(0xFEFF)))
        out.remove(0, 1);
    return out;
}

QChar CsvReader::separatorOf(const QString &text)
{
    // The first line decides: tabs and no commas mean tab-separated text.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QStringView first = QStringView(text).left(end < 0 ? text.size() : end);
    return first.contains(u'\t') && !first.contains(u',') ? QChar(u'\t') : QChar(u',');
}

void CsvReader::parse(const QString &text, QChar separator, SheetBuilder &sheet, const ReadProgress &progress)
{
    QString cell;
    bool quoted = false;
    int row = 0;
    int column = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        const QChar ch = i < size ? text.at(i) : QChar(u'\n');
        if (quoted) {
            if (i == size) {   // an unclosed quote ends with the file
                quoted = false;
                --i;
                continue;
            }
            if (ch != u'"')
                cell += ch;
            else if (i + 1 < size && text.at(i + 1) == u'"') {
                cell += ch;
                ++i;
            } else
                quoted = false;
        } else if (ch == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (ch == separator) {
            sheet.set(row, column++, cell);
            cell.clear();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            // A blank line is an empty row, as a spreadsheet opens it.
            sheet.set(row, column, cell);
            ++row;
            cell.clear();
            column = 0;
            if (progress && (row & 0x3ff) == 0 && !progress(i, size))
                SheetErrors::cancelled();
        } else {
            cell += ch;
        }
    }
}

SheetText CsvReader::readFirstSheet(const ReadProgress &progress)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(SpreadsheetError::Kind::Unreadable,
                               QStringLiteral("文件不存在或无法读取：%1").arg(m_path));
    if (file.size() > m_limits.maxTextFileBytes)
        SheetErrors::tooLarge(QStringLiteral("文件超过 %1 MB").arg(m_limits.maxTextFileBytes / (1024 * 1024)));
    const QString text = decode(file.readAll());
    SheetBuilder sheet(m_limits);
    parse(text, separatorOf(text), sheet, progress);
    return sheet.take();
}

} // namespace kdd
