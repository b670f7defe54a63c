/*
 * Reads the first worksheet of an .xlsx package as text. XlsxParse first finds the sheet's part
 * through xl/workbook.xml and its relationships, then loads the cell styles and shared strings,
 * and only then streams the sheet XML; finishCell needs both of those tables by the time the first
 * cell closes. Small parts are read whole through readSmallXmlPart. The shared strings and the
 * sheet are fed piece by piece through streamXmlPart, with XmlRunGuard capping any stretch of
 * bytes without an angle bracket. sheetToken tracks the current row, cell and child element in
 * member flags, and finishCell turns each finished cell into text for the SheetBuilder.
 */
#include "CellText.h"
#include "SheetBuilder.h"
#include "XmlStream.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

namespace kdd {

// Counts the bytes since the last '<' or '>'. The counter is a member, so a run that spans two
// pieces is still measured as one.
void XmlRunGuard::check(QByteArrayView bytes)
{
    for (const char ch : bytes) {
        if (ch == '<' || ch == '>')
            m_run = 0;
        else if (++m_run > m_limit)
            SheetErrors::tooLarge(QStringLiteral("%1 中有一段超过 %2 MB 的文字").arg(m_part).arg(m_limit / (1024 * 1024)));
    }
}

// Does nothing when the package has no such part, so an optional part such as the shared strings
// may be absent. A part that stops before its document ends is reported as damaged.
void streamXmlPart(const ZipPackage &zip, const QString &path, const QString &part, const ReadLimits &limits,
                   const std::function<void(QXmlStreamReader &)> &onToken, const std::function<void(qint64)> &advanced)
{
    if (!zip.has(part))
        return;
    QXmlStreamReader x;
    XmlRunGuard guard(part, limits.maxXmlRunBytes);
    bool ended = false;
    // Pulls every token the data added so far allows. The reader keeps its position between calls,
    // so each piece carries on where the last one stopped.
    const auto drain = [&] {
        while (!ended) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return;   // more data comes with the next piece
                SheetErrors::damaged(path, part + QLatin1Char(' ') + x.errorString());
            }
            if (token == QXmlStreamReader::EndDocument) {
                ended = true;
                return;
            }
            onToken(x);
        }
    };
    zip.stream(part, limits.maxUnpackedBytes, [&](const QByteArray &piece) {
        guard.check(piece);
        x.addData(piece);
        drain();
    }, advanced);
    // The unpacked data ran out, or hit maxUnpackedBytes, before EndDocument was seen.
    if (!ended)
        SheetErrors::damaged(path, part);
}

// Collects the whole part in memory, up to kSmallXmlPartBytes. It is meant for the workbook,
// relationships and styles parts, which are read in one go.
QByteArray readSmallXmlPart(const ZipPackage &zip, const QString &part, const ReadLimits &limits)
{
    XmlRunGuard guard(part, limits.maxXmlRunBytes);
    QByteArray out;
    zip.stream(part, kSmallXmlPartBytes, [&](const QByteArray &piece) {
        guard.check(piece);
        out += piece;
    });
    return out;
}

namespace {

using X = QXmlStreamReader;

// "B12" → column 1, row 11; false without a row number.
bool parseRef(QStringView ref, int *row, int *column)
{
    // Letters build a base-26 column with A as 1: "AA3" gives 1·26+1 = 27, so column 26 and row 2.
    // The cap stops a long run of letters before it can overflow.
    qsizetype i = 0;
    qint64 col = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 1'000'000)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // A reference with no letters, no digits, a row of 0 or trailing junk after the digits fails,
    // and the caller falls back to the next column.
    if (!ok || col == 0 || r <= 0)
        return false;
    *row = r - 1;
    *column = int(col - 1);
    return true;
}

// A workbook has at most 64,000 cell formats; styles past that are no
// real workbook's and read as plain.
constexpr qsizetype kMaxCellStyles = 65'536;

class XlsxParse
{
public:
    XlsxParse(const QString &path, const ReadLimits &limits, const ReadProgress &progress)
        : m_path(path), m_limits(limits), m_progress(progress), m_zip(path), m_sheet(limits), m_shared(limits) {}

    SheetText run()
    {
        // The first sheet part has to be known before anything else is read, and it also sets
        // m_date1904 and the sheet name.
        const QString part = firstSheetPart();
        if (part.isEmpty() || !m_zip.has(part))
            SheetErrors::damaged(m_path, QStringLiteral("找不到第一个工作表"));
        readStyles();
        readSharedStrings();
        // At least 1, so the progress callback never gets a zero total. done is clamped below
        // because the stated size may be smaller than the bytes actually unpacked.
        const qint64 total = std::max<qint64>(1, m_zip.statedSize(part));
        streamXmlPart(m_zip, m_path, part, m_limits,
                      [this](X &x) { sheetToken(x); },
                      [&](qint64 done) {
                          if (m_progress && !m_progress(std::min(done, total), total))
                              SheetErrors::cancelled();
                      });
        return m_sheet.take();
    }

private:
    QString firstSheetPart()
    {
        QString rid;
        X wb(readSmallXmlPart(m_zip, QStringLiteral("xl/workbook.xml"), m_limits));
        // Stops at the first sheet element that has an id attribute; the prefixed r:id matches
        // because only the local name is compared. The name set last is therefore that sheet's.
        while (!wb.atEnd() && rid.isEmpty()) {
            if (wb.readNext() != X::StartElement)
                continue;
            const auto a = wb.attributes();
            if (wb.name() == u"workbookPr")
                m_date1904 = a.value(QLatin1String("date1904")) == u"1" || a.value(QLatin1String("date1904")) == u"true";
            else if (wb.name() == u"sheet") {
                m_sheet.setName(a.value(QLatin1String("name")).toString());
                for (const auto &attr : a)
                    if (attr.name() == u"id")
                        rid = attr.value().toString();
            }
        }
        QString target;
        X rels(readSmallXmlPart(m_zip, QStringLiteral("xl/_rels/workbook.xml.rels"), m_limits));
        while (!rels.atEnd() && target.isEmpty())
            if (rels.readNext() == X::StartElement && rels.name() == u"Relationship"
                && rels.attributes().value(QLatin1String("Id")) == rid)
                target = rels.attributes().value(QLatin1String("Target")).toString();
        if (target.isEmpty())
            return {};
        // Relative to xl/, or absolute within the package ("/xl/...").
        const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and cleanPath folds any
        // "../" in the target.
        return QDir::cleanPath(full);
    }

    // Builds m_styles in cellXfs order, so a cell's s attribute indexes it directly. Custom codes
    // are looked up when each xf is met, so only numFmt elements that come before cellXfs are
    // applied. An xf under cellStyleXfs is skipped because inXfs is false there.
    void readStyles()
    {
        QHash<int, QString> custom;
        bool inXfs = false;
        X x(readSmallXmlPart(m_zip, QStringLiteral("xl/styles.xml"), m_limits));
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == X::EndElement && x.name() == u"cellXfs")
                inXfs = false;
            if (token != X::StartElement)
                continue;
            const auto a = x.attributes();
            // An element without numFmtId gives 0, the General format id.
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            if (x.name() == u"numFmt")
                custom.insert(id, a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == u"cellXfs")
                inXfs = true;
            else if (inXfs && x.name() == u"xf" && m_styles.size() < kMaxCellStyles)
                m_styles.append(CellText::NumberFormat::of(id, custom.value(id)));
        }
    }

    // Each si element adds one entry in document order, so the entry's position is the index a
    // cell of type "s" refers to. Rich text splits an entry into several t elements, and all of
    // them are appended to one string.
    void readSharedStrings()
    {
        bool inSi = false, inT = false;
        int skip = 0;   // depth inside phonetic runs
        QString current;
        streamXmlPart(m_zip, m_path, QStringLiteral("xl/sharedStrings.xml"), m_limits, [&](X &x) {
            switch (x.tokenType()) {
            case X::StartElement:
                // Once inside rPh or phoneticPr, every nested start raises the depth and every end
                // lowers it. The phonetic reading is left out of the text.
                if (skip || x.name() == u"rPh" || x.name() == u"phoneticPr")
                    ++skip;
                else if (x.name() == u"si") {
                    inSi = true;
                    current.clear();
                } else if (x.name() == u"t")
                    inT = inSi;
                break;
            case X::EndElement:
                if (skip)
                    --skip;
                else if (x.name() == u"t")
                    inT = false;
                else if (x.name() == u"si") {
                    inSi = false;
                    m_shared.add(current);
                }
                break;
            case X::Characters:
                if (inT && !skip)
                    appendCellText(current, x.text());
                break;
            default:
                break;
            }
        });
    }

    void sheetToken(X &x)
    {
        switch (x.tokenType()) {
        case X::StartElement: {
            const auto name = x.name();
            const auto a = x.attributes();
            // Rows may omit r, so m_row starts at -1: a first row without r becomes row 0, and
            // later ones follow the previous row. m_col resets so a cell without a reference
            // starts at column 0.
            if (name == u"row") {
                bool ok = false;
                const qint64 r = a.value(QLatin1String("r")).toLongLong(&ok);
                // Past the last row a sheet can have, the row is noted as
                // such (and a cell in it stops reading) without overflow.
                const qint64 next = ok && r > 0 ? r - 1 : qint64(m_row) + 1;
                m_row = int(std::min<qint64>(next, m_limits.maxRows));
                m_col = -1;
            } else if (name == u"c") {
                int r = 0, c = 0;
                if (parseRef(a.value(QLatin1String("r")), &r, &c)) {
                    m_cellRow = r;
                    m_col = c;
                } else {   // the reference may be left out: next column of the row
                    m_cellRow = m_row;
                    m_col = std::min(m_col + 1, m_limits.maxColumns);
                }
                m_type = a.value(QLatin1String("t")).toString();
                m_style = a.value(QLatin1String("s")).toInt();
                m_value.clear();
                m_inline.clear();
                m_hasFormula = false;
                m_hasValue = false;
                m_inCell = true;
            } else if (m_inCell && name == u"v") {
                m_inV = true;
                m_hasValue = true;
            } else if (m_inCell && name == u"f") {
                m_hasFormula = true;
            } else if (m_inCell && name == u"is") {
                m_inIs = true;
            } else if (m_inIs && (name == u"rPh" || m_skip)) {
                ++m_skip;
            } else if (m_inIs && name == u"t") {
                m_inT = true;
            }
            break;
        }
        case X::EndElement: {
            const auto name = x.name();
            // The is element is never counted in m_skip, so its end always closes the inline
            // string, even if the depth is off.
            if (m_skip && name != u"is")
                --m_skip;
            else if (name == u"v")
                m_inV = false;
            else if (name == u"t")
                m_inT = false;
            else if (name == u"is")
                m_inIs = false;
            else if (name == u"c" && m_inCell) {
                m_inCell = false;
                finishCell();
            }
            break;
        }
        case X::Characters:
            if (m_inV)
                appendCellText(m_value, x.text());
            else if (m_inIs && m_inT && !m_skip)
                appendCellText(m_inline, x.text());
            break;
        default:
            break;
        }
    }

    // A cell with neither a value nor a formula is still passed on, with empty text.
    void finishCell()
    {
        QString text;
        if (m_type == u"inlineStr")
            text = m_inline;
        else if (m_hasValue && !m_value.isEmpty()) {
            // The index is whatever m_value.trimmed().toLongLong() yields, so one that does not
            // parse reaches m_shared.at as 0.
            if (m_type == u"s")
                text = m_shared.at(m_value.trimmed().toLongLong());
            else if (m_type == u"b")
                text = m_value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (m_type == u"str" || m_type == u"e")
                text = m_value;
            else if (m_type == u"d") {
                // Only the first 19 characters are parsed, which drops any fraction or zone. A
                // midnight time shows as the date alone in yyyy-M-d form; text that does not parse
                // is shown as stored.
                const QDateTime when = QDateTime::fromString(m_value.left(19), Qt::ISODate);
                text = when.isValid() ? (when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-M-d"))
                                                                     : when.toString(QStringLiteral("yyyy-M-d H:mm")))
                                      : m_value;
            } else {
                bool ok = false;
                const double v = m_value.toDouble(&ok);
                // QList::value gives a default NumberFormat when s is past the styles read. A
                // value that is not a number is shown as stored.
                text = ok ? m_styles.value(m_style).show(v, m_date1904) : m_value;
            }
        } else if (m_hasFormula) {
            // Saved without its result (written by a program that does not
            // calculate): nothing to show.
            m_sheet.noteUnreadFormula();
        }
        m_sheet.set(m_cellRow, m_col, text);
    }

    QString m_path;
    ReadLimits m_limits;
    ReadProgress m_progress;
    ZipPackage m_zip;
    SheetBuilder m_sheet;
    bool m_date1904 = false;
    QList<CellText::NumberFormat> m_styles;
    SharedStrings m_shared;

    // m_row is the current row element, m_cellRow and m_col the current cell, and m_skip the
    // phonetic depth inside an inline string.
    int m_row = -1, m_col = -1, m_cellRow = 0, m_style = 0, m_skip = 0;
    QString m_type, m_value, m_inline;
    bool m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_hasFormula = false, m_hasValue = false;
};

} // namespace

SheetText XlsxReader::readFirstSheet(const ReadProgress &progress)
{
    return XlsxParse(m_path, m_limits, progress).run();
}

} // namespace kdd
