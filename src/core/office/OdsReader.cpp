/*
 * Reads the first table of an OpenDocument spreadsheet into a SheetBuilder while content.xml
 * streams by. token() follows table depth, rows and cells; inside a cell it passes every token to
 * cellToken(), which gathers the cell's text until the cell element closes. finishCell() then
 * turns the value attributes or that text into one string per repeated column, and the row's end
 * copies these into each repeated row. When the first table closes, token() throws FirstTableRead,
 * and run() catches it to stop the stream early.
 */
#include "CellText.h"
#include "SheetBuilder.h"
#include "XmlStream.h"

#include <QDateTime>

namespace kdd {

namespace {

using X = QXmlStreamReader;

// Elements are matched by namespace URI, so the prefixes a file uses do not matter.
const QString kNsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kNsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kNsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A repeat or blank count: at least 1, at most limit (or 1 when the limit
// leaves no room), whatever the number written.
int repeatCount(QStringView written, int limit)
{
    bool ok = false;
    const qint64 n = written.toLongLong(&ok);
    // Unparsable text counts as 1, so "abc" or "" give 1. "0" gives 1, "5" with limit 10 gives 5,
    // and a huge count with limit 0 gives 1.
    return int(std::clamp<qint64>(ok ? n : 1, 1, std::max(1, limit)));
}

// Thrown past the first table, so the other sheets are never unpacked.
struct FirstTableRead {};

class OdsParse
{
public:
    OdsParse(const QString &path, const ReadLimits &limits, const ReadProgress &progress)
        : m_path(path), m_limits(limits), m_progress(progress), m_zip(path), m_sheet(limits) {}

    SheetText run()
    {
        const QString part = QStringLiteral("content.xml");
        // The part's stated size scales the progress; it is at least 1 so the total is never zero,
        // and done is capped at it.
        const qint64 total = std::max<qint64>(1, m_zip.statedSize(part));
        try {
            streamXmlPart(m_zip, m_path, part, m_limits, [this](X &x) { token(x); },
                          [&](qint64 done) {
                              if (m_progress && !m_progress(std::min(done, total), total))
                                  SheetErrors::cancelled();
                          });
        } catch (const FirstTableRead &) {
        }
        // A content part without any table element is reported as damaged.
        if (!m_sawTable)
            SheetErrors::damaged(m_path, QStringLiteral("找不到工作表"));
        return m_sheet.take();
    }

private:
    void token(X &x)
    {
        const auto type = x.tokenType();
        if (type == X::StartElement && x.namespaceUri() == kNsTable && x.name() == u"table") {
            // Only the outermost table names the sheet. A table nested in a cell only raises the
            // depth; its other tokens still reach cellToken(), so its text joins the enclosing
            // cell.
            if (m_tableDepth++ == 0) {
                m_sawTable = true;
                m_sheet.setName(x.attributes().value(kNsTable, QLatin1String("name")).toString());
            }
            return;
        }
        if (type == X::EndElement && x.namespaceUri() == kNsTable && x.name() == u"table") {
            // The outer table's end throws out of streamXmlPart(), so later sheets are not parsed.
            if (--m_tableDepth == 0)
                throw FirstTableRead{};
            return;
        }
        if (m_tableDepth != 1 && !m_inCell)
            return;
        if (m_inCell) {
            cellToken(x);
            return;
        }
        if (type == X::StartElement && x.namespaceUri() == kNsTable) {
            const auto a = x.attributes();
            // A row start resets the column and the row's collected cells; its repeat count is
            // capped at maxRows.
            if (x.name() == u"table-row") {
                m_rowRepeat = repeatCount(a.value(kNsTable, QLatin1String("number-rows-repeated")), m_limits.maxRows);
                m_rowCells.clear();
                m_col = 0;
            } else if (x.name() == u"table-cell" || x.name() == u"covered-table-cell") {
                m_valueType = a.value(kNsOffice, QLatin1String("value-type")).toString();
                m_value = a.value(kNsOffice, QLatin1String("value")).toString();
                m_dateValue = a.value(kNsOffice, QLatin1String("date-value")).toString();
                m_boolValue = a.value(kNsOffice, QLatin1String("boolean-value")).toString();
                m_colRepeat = repeatCount(a.value(kNsTable, QLatin1String("number-columns-repeated")),
                                          m_limits.maxColumns);
                m_paras.clear();
                m_paraCount = 0;
                m_depth = 0;
                m_annotation = 0;
                // m_depth 0 marks the cell element itself, so its matching end is the first
                // EndElement at that depth.
                m_inCell = true;
            }
        } else if (type == X::EndElement && x.namespaceUri() == kNsTable && x.name() == u"table-row") {
            // Filler rows (a million repeated empty ones) are never expanded.
            if (!m_rowCells.isEmpty())
                for (int i = 0; i < m_rowRepeat; ++i) {
                    // Each copy of a repeated row checks the row limit before writing; only rows
                    // with some text get here.
                    if (qint64(m_row) + i >= m_limits.maxRows)
                        SheetErrors::tooLarge(QStringLiteral("超过 %1 行").arg(m_limits.maxRows));
                    for (const auto &[c, text] : std::as_const(m_rowCells))
                        m_sheet.set(m_row + i, c, text);
                }
            // Past the last row a sheet can have, rows are only counted
            // there: a later non-empty one stops reading, none overflows.
            m_row = int(std::min<qint64>(qint64(m_row) + m_rowRepeat, m_limits.maxRows));
        }
    }

    void cellToken(X &x)
    {
        switch (x.tokenType()) {
        case X::StartElement:
            // Every start inside the cell deepens m_depth, and the matching end brings it back.
            ++m_depth;
            if (m_annotation || x.name() == u"annotation") {
                // Once inside an annotation, every nested start raises the count and every end
                // lowers it, so all of the comment's text is skipped.
                ++m_annotation;   // a cell comment is not the cell's text
            } else if (x.namespaceUri() == kNsText) {
                if (x.name() == u"p" || x.name() == u"h") {
                    // Paragraphs after the first are joined with a line break, so p elements "a"
                    // and "b" give "a\nb".
                    if (m_paraCount++)
                        appendCellText(m_paras, u"\n");
                } else if (x.name() == u"s") {
                    // Never more blanks than a cell can hold.
                    const int room = ReadLimits::MaxCellChars - int(m_paras.size());
                    // The count comes from text:c, at least 1 and at most the room left in the
                    // cell.
                    const int count = repeatCount(x.attributes().value(kNsText, QLatin1String("c")), room);
                    if (room > 0)
                        m_paras += QString(count, QLatin1Char(' '));
                } else if (x.name() == u"tab")
                    appendCellText(m_paras, u"\t");
                else if (x.name() == u"line-break")
                    appendCellText(m_paras, u"\n");
            }
            break;
        case X::EndElement:
            // The check comes before the decrement: an end at depth 0 closes the cell itself, and
            // any deeper end closes a child.
            if (m_depth-- == 0) {   // the cell itself ends
                m_inCell = false;
                finishCell();
            } else if (m_annotation)
                --m_annotation;
            break;
        case X::Characters:
            if (!m_annotation)
                appendCellText(m_paras, x.text());
            break;
        default:
            break;
        }
    }

    QString cellText() const
    {
        const QString &vt = m_valueType;
        // Typed cells show their stored value, not the text the sheet displays.
        if (vt == u"float" || vt == u"currency")
            return CellText::number(m_value.toDouble());
        if (vt == u"percentage")
            return CellText::number(m_value.toDouble() * 100) + QLatin1Char('%');
        if (vt == u"boolean")
            return m_boolValue == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (vt == u"date") {
            // The text the sheet shows; the stored value when it has none.
            if (!m_paras.isEmpty())
                return m_paras;
            // Only the first 19 characters, up to the seconds, are parsed; fractions of a second
            // or a zone suffix are ignored.
            const QDateTime when = QDateTime::fromString(m_dateValue.left(19), Qt::ISODate);
            if (!when.isValid())
                return m_dateValue;
            // A value with a time of day shows it as H:mm after the date; a date-only value or a
            // value at midnight shows the date alone.
            return when.time() == QTime(0, 0) || m_dateValue.size() <= 10
                ? when.toString(QStringLiteral("yyyy-M-d"))
                : when.toString(QStringLiteral("yyyy-M-d H:mm"));
        }
        // Strings and untyped cells use the collected paragraph text.
        return m_paras;
    }

    void finishCell()
    {
        const QString text = cellText();
        if (!text.isEmpty()) {
            // A cell repeated across columns is stored once per column, up to maxColumns: column 2
            // repeated 3 times fills 2, 3 and 4.
            const int last = std::min<qint64>(qint64(m_col) + m_colRepeat, m_limits.maxColumns);
            for (int c = m_col; c < last; ++c)
                m_rowCells.append({c, text});
        }
        // Empty cells still advance the column, so the next cell lands in its right place.
        m_col = int(std::min<qint64>(qint64(m_col) + m_colRepeat, m_limits.maxColumns));
    }

    QString m_path;
    ReadLimits m_limits;
    ReadProgress m_progress;
    ZipPackage m_zip;
    SheetBuilder m_sheet;

    // Number of table elements open; 1 means inside the first table's own rows.
    int m_tableDepth = 0;
    bool m_sawTable = false;
    int m_row = 0, m_col = 0, m_rowRepeat = 1, m_colRepeat = 1;
    // Column and text of the current row's cells, held until the row ends and its repeat count is
    // applied.
    QList<std::pair<int, QString>> m_rowCells;
    bool m_inCell = false;
    // Nesting depth inside the current cell, depth within an annotation, and number of paragraphs
    // seen so far.
    int m_depth = 0, m_annotation = 0, m_paraCount = 0;
    QString m_valueType, m_value, m_dateValue, m_boolValue, m_paras;
};

} // namespace

SheetText OdsReader::readFirstSheet(const ReadProgress &progress)
{
    // Each call builds a new parser and reads the file from the start.
    return OdsParse(m_path, m_limits, progress).run();
}

} // namespace kdd
