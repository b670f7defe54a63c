#include "SheetBuilder.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <optional>

namespace kdd {

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

// The encoding a text file's first bytes mark: UTF-16 (what spreadsheet
// programs save as "Unicode text") or UTF-8 by their byte order mark.
std::optional<QStringConverter::Encoding> encodingByMark(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    if (head.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    return std::nullopt;
}

// RFC 4180 fields fed piece by piece, so a file of any size is parsed
// without holding its whole text: separators and line breaks inside
// quotes, "" for a quote; a blank line is an empty row.
class CsvParser
{
public:
    CsvParser(QChar separator, SheetBuilder &sheet) : m_separator(separator), m_sheet(sheet) {}

    void feed(QStringView text)
    {
        for (const QChar ch : text)
            take(ch);
    }

    void finish()
    {
        // An unclosed quote ends with the file.
        m_quoted = false;
        m_quoteInQuotes = false;
        if (!m_cell.isEmpty() || m_column > 0)
            endRow();
    }

    int rows() const { return m_row; }

private:
    void take(QChar ch)
    {
        if (m_afterCr) {
            m_afterCr = false;
            if (ch == u'\n')
                return;
        }
        if (m_quoteInQuotes) {
            m_quoteInQuotes = false;
            if (ch == u'"') {
                appendCellText(m_cell, QStringView(&ch, 1));
                return;
            }
            m_quoted = false;   // the closing quote; ch is read as usual
        }
        if (m_quoted) {
            if (ch == u'"')
                m_quoteInQuotes = true;
            else
                appendCellText(m_cell, QStringView(&ch, 1));
        } else if (ch == u'"' && m_cell.isEmpty()) {
            m_quoted = true;
        } else if (ch == m_separator) {
            m_sheet.set(m_row, m_column, m_cell);
            m_cell.clear();
            if (m_column < std::numeric_limits<int>::max())
                ++m_column;
        } else if (ch == u'\r' || ch == u'\n') {
            m_afterCr = ch == u'\r';
            endRow();
        } else {
            appendCellText(m_cell, QStringView(&ch, 1));
        }
    }

    void endRow()
    {
        m_sheet.set(m_row, m_column, m_cell);
        m_cell.clear();
        m_column = 0;
        if (m_row < std::numeric_limits<int>::max())
            ++m_row;
    }

    QChar m_separator;
    SheetBuilder &m_sheet;
    QString m_cell;
    int m_row = 0;
    int m_column = 0;
    bool m_quoted = false;
    bool m_quoteInQuotes = false;
    bool m_afterCr = false;
};

} // namespace

QString CsvReader::decode(const QByteArray &bytes)
{
    if (const auto marked = encodingByMark(bytes)) {
        QStringDecoder dec(*marked);
        return dec.decode(bytes);   // the decoder drops the mark
    }
    // Strict UTF-8 first; GBK files from shop back-ends fail it and are
    // read as GB18030, which holds all of GBK.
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
    // Tabs and commas outside quotes, counted on the first lines: a
    // tab-separated file may have commas in its header ("地址(省,市,区)"),
    // but its rows keep the same number of tabs. The separator found the
    // same number of times on every line wins; with both or neither so,
    // the one found more often on the first line; a tie is a comma.
    constexpr int kLines = 20;
    QList<int> tabs, commas;
    int tab = 0, comma = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= text.size() && tabs.size() < kLines; ++i) {
        const QChar ch = i < text.size() ? text.at(i) : QChar(u'\n');
        if (ch == u'"')
            quoted = !quoted;
        else if (quoted && i < text.size())
            continue;
        else if (ch == u'\t')
            ++tab;
        else if (ch == u',')
            ++comma;
        else if (ch == u'\n' || ch == u'\r') {
            if (tab || comma || i == text.size()) {
                if (tab || comma) {
                    tabs << tab;
                    commas << comma;
                }
                tab = comma = 0;
            }
        }
    }
    if (tabs.isEmpty())
        return QChar(u',');
    const auto steady = [](const QList<int> &counts) {
        return counts.first() > 0 && std::all_of(counts.cbegin(), counts.cend(), [&](int n) { return n == counts.first(); });
    };
    const bool tabSteady = steady(tabs), commaSteady = steady(commas);
    if (tabSteady != commaSteady)
        return tabSteady ? QChar(u'\t') : QChar(u',');
    return tabs.first() > commas.first() ? QChar(u'\t') : QChar(u',');
}

void CsvReader::parse(const QString &text, QChar separator, SheetBuilder &sheet, const ReadProgress &progress)
{
    CsvParser parser(separator, sheet);
    constexpr qsizetype kPiece = 1 << 16;
    for (qsizetype at = 0; at < text.size(); at += kPiece) {
        parser.feed(QStringView(text).mid(at, kPiece));
        if (progress && !progress(at, text.size()))
            SheetErrors::cancelled();
    }
    parser.finish();
}

SheetText CsvReader::readFirstSheet(const ReadProgress &progress)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(SpreadsheetError::Kind::Unreadable,
                               QStringLiteral("文件不存在或无法读取：%1").arg(m_path));
    const qint64 size = file.size();
    if (size > m_limits.maxTextFileBytes)
        SheetErrors::tooLarge(QStringLiteral("文件超过 %1 MB").arg(m_limits.maxTextFileBytes / (1024 * 1024)));

    // The encoding: a byte order mark, else strict UTF-8 over the whole
    // file, else GB18030. The file is read in pieces, twice at most, so
    // its text is never held whole.
    const QByteArray head = file.peek(4);
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool gb18030 = false;
    if (const auto marked = encodingByMark(head)) {
        encoding = *marked;
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        while (!file.atEnd() && !utf8.hasError()) {
            const QString piece = utf8.decode(file.read(kChunkBytes));
            Q_UNUSED(piece);
        }
        const QString tail = utf8.decode(QByteArray());
        Q_UNUSED(tail);
        gb18030 = utf8.hasError();
        file.seek(0);
    }
    QStringDecoder decoder = gb18030 ? QStringDecoder("GB18030") : QStringDecoder(encoding);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);

    SheetBuilder sheet(m_limits);
    std::optional<CsvParser> parser;
    bool first = true;
    while (!file.atEnd()) {
        QString text = decoder.decode(file.read(kChunkBytes));
        if (first) {
            first = false;
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        }
        if (!parser)   // the first megabyte's lines tell the separator
            parser.emplace(separatorOf(text), sheet);
        parser->feed(text);
        if (progress && !progress(file.pos(), std::max<qint64>(1, size)))
            SheetErrors::cancelled();
    }
    if (parser)
        parser->finish();
    SheetText out = sheet.take();
    if (out.cellCount() == 0)
        SheetErrors::empty(m_path);
    return out;
}

} // namespace kdd
