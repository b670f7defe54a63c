#include "CellText.h"
#include "SheetBuilder.h"
#include "XmlStream.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

namespace kdd {

void streamXmlPart(const ZipPackage &zip, const QString &path, const QString &part, qint64 limit,
                   const std::function<void(QXmlStreamReader &)> &onToken, const std::function<void(qint64)> &advanced)
{
    if (!zip.has(part))
        return;
    QXmlStreamReader x;
    bool ended = false;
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
    zip.stream(part, limit, [&](const QByteArray &piece) {
        x.addData(piece);
        drain();
    }, advanced);
    if (!ended)
        SheetErrors::damaged(path, part);
}

namespace {

using X = QXmlStreamReader;

// Display codes of the built-in number formats that are dates or times and
// do not read as plain yyyy-m-d.
QString builtinDateCode(int id)
{
    switch (id) {
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: case 46: return QStringLiteral("h:mm:ss");
    case 45: return QStringLiteral("mm:ss");
    case 27: case 28: case 31: case 36: case 50: case 51: case 54:
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 58: return QStringLiteral("m\"月\"d\"日\"");
    default: return {};
    }
}

struct CellStyle
{
    enum Kind { Plain, Date, Percent } kind = Plain;
    QString code;
};

// "B12" → column 1, row 11; false without a row number.
bool parseRef(QStringView ref, int *row, int *column)
{
    qsizetype i = 0;
    qint64 col = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 1'000'000)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || col == 0 || r <= 0)
        return false;
    *row = r - 1;
    *column = int(col - 1);
    return true;
}

class XlsxParse
{
public:
    XlsxParse(const QString &path, const ReadLimits &limits, const ReadProgress &progress)
        : m_path(path), m_limits(limits), m_progress(progress), m_zip(path), m_sheet(limits) {}

    SheetText run()
    {
        const QString part = firstSheetPart();
        if (part.isEmpty() || !m_zip.has(part))
            SheetErrors::damaged(m_path, QStringLiteral("找不到第一个工作表"));
        readStyles();
        readSharedStrings();
        const qint64 total = std::max<qint64>(1, m_zip.statedSize(part));
        streamXmlPart(m_zip, m_path, part, m_limits.maxUnpackedBytes,
                      [this](X &x) { sheetToken(x); },
                      [&](qint64 done) {
                          if (m_progress && !m_progress(std::min(done, total), total))
                              SheetErrors::cancelled();
                      });
        return m_sheet.take();
    }

private:
    static constexpr qint64 kSmallPart = 256 * 1024 * 1024;

    QString firstSheetPart()
    {
        QString rid;
        X wb(m_zip.read(QStringLiteral("xl/workbook.xml"), kSmallPart));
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
        X rels(m_zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), kSmallPart));
        while (!rels.atEnd() && target.isEmpty())
            if (rels.readNext() == X::StartElement && rels.name() == u"Relationship"
                && rels.attributes().value(QLatin1String("Id")) == rid)
                target = rels.attributes().value(QLatin1String("Target")).toString();
        if (target.isEmpty())
            return {};
        // Relative to xl/, or absolute within the package ("/xl/...").
        const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        return QDir::cleanPath(full);
    }

    void readStyles()
    {
        QHash<int, QString> custom;
        bool inXfs = false;
        X x(m_zip.read(QStringLiteral("xl/styles.xml"), kSmallPart));
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == X::EndElement && x.name() == u"cellXfs")
                inXfs = false;
            if (token != X::StartElement)
                continue;
            const auto a = x.attributes();
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            if (x.name() == u"numFmt")
                custom.insert(id, a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == u"cellXfs")
                inXfs = true;
            else if (inXfs && x.name() == u"xf") {
                CellStyle style;
                const QString code = custom.value(id);
                if (isDateFormat(id, code)) {
                    style.kind = CellStyle::Date;
                    style.code = code.isEmpty() ? builtinDateCode(id) : code;
                } else if (id == 9 || id == 10 || (!code.isEmpty() && code.endsWith(QLatin1Char('%')))) {
                    style.kind = CellStyle::Percent;
                }
                m_styles.append(style);
            }
        }
    }

    static bool isDateFormat(int id, const QString &code) { return CellText::isDateFormat(id, code); }

    void readSharedStrings()
    {
        bool inSi = false, inT = false;
        int skip = 0;   // depth inside phonetic runs
        QString current;
        streamXmlPart(m_zip, m_path, QStringLiteral("xl/sharedStrings.xml"), m_limits.maxUnpackedBytes, [&](X &x) {
            switch (x.tokenType()) {
            case X::StartElement:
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
                    m_shared.append(current);
                }
                break;
            case X::Characters:
                if (inT && !skip)
                    current += x.text();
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
            if (name == u"row") {
                bool ok = false;
                const int r = a.value(QLatin1String("r")).toInt(&ok);
                m_row = ok && r > 0 ? r - 1 : m_row + 1;
                m_col = -1;
            } else if (name == u"c") {
                int r = 0, c = 0;
                if (parseRef(a.value(QLatin1String("r")), &r, &c)) {
                    m_cellRow = r;
                    m_col = c;
                } else {   // the reference may be left out: next column of the row
                    m_cellRow = m_row;
                    ++m_col;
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
                m_value += x.text();
            else if (m_inIs && m_inT && !m_skip)
                m_inline += x.text();
            break;
        default:
            break;
        }
    }

    void finishCell()
    {
        QString text;
        if (m_type == u"inlineStr")
            text = m_inline;
        else if (m_hasValue && !m_value.isEmpty()) {
            if (m_type == u"s")
                text = m_shared.value(m_value.toInt());
            else if (m_type == u"b")
                text = m_value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (m_type == u"str" || m_type == u"e")
                text = m_value;
            else if (m_type == u"d") {
                const QDateTime when = QDateTime::fromString(m_value.left(19), Qt::ISODate);
                text = when.isValid() ? (when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-M-d"))
                                                                     : when.toString(QStringLiteral("yyyy-M-d H:mm")))
                                      : m_value;
            } else {
                bool ok = false;
                const double v = m_value.toDouble(&ok);
                const CellStyle style = m_styles.value(m_style);
                if (!ok)
                    text = m_value;
                else if (style.kind == CellStyle::Date)
                    text = CellText::date(v + (m_date1904 ? 1462 : 0), style.code);
                else if (style.kind == CellStyle::Percent)
                    text = CellText::number(v * 100) + QLatin1Char('%');
                else
                    text = CellText::number(v);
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
    QList<CellStyle> m_styles;
    QStringList m_shared;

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
