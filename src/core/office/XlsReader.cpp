#include "CellText.h"
#include "CompoundFile.h"
#include "SheetBuilder.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

// The workbook's own records, read here rather than through a library: the
// record walk checks every length against the bytes it has, so a damaged
// or hostile file ends in a message, never in a crash or a memory grab,
// and numbers, dates, percentages and booleans read as the .xlsx reader
// reads them.

namespace kdd {

namespace {

namespace Rec {
constexpr quint16 Formula = 0x0006, Eof = 0x000A, DateMode = 0x0022, FilePass = 0x002F, Continue = 0x003C,
                  CodePage = 0x0042, BoundSheet = 0x0085, MulRk = 0x00BD, RString = 0x00D6, Xf = 0x00E0,
                  Sst = 0x00FC, LabelSst = 0x00FD, Number = 0x0203, Label = 0x0204, BoolErr = 0x0205,
                  String = 0x0207, Rk = 0x027E, Format = 0x041E, Bof = 0x0809, Xf5 = 0x0443;
}

quint8 u8(QByteArrayView b, qsizetype at)
{
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}

quint16 u16(QByteArrayView b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.data() + at) : 0;
}

quint32 u32(QByteArrayView b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.data() + at) : 0;
}

double f64(QByteArrayView b, qsizetype at)
{
    if (at < 0 || at + 8 > b.size())
        return 0;
    quint64 bits = qFromLittleEndian<quint64>(b.data() + at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Up to count bytes from at, within data.
QByteArrayView slice(QByteArrayView data, qsizetype at, qsizetype count)
{
    if (at < 0 || at >= data.size() || count <= 0)
        return {};
    return data.sliced(at, std::min(count, data.size() - at));
}

// An RK number: a 30-bit integer or the top of a double, maybe over 100.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

struct Record
{
    quint16 type;
    QByteArrayView data;
};

// The records of a stream from an offset; a record longer than the bytes
// left ends the walk.
class Records
{
public:
    Records(QByteArrayView stream, qsizetype at) : m_stream(stream), m_at(at) {}

    bool next(Record *r)
    {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        const quint16 len = u16(m_stream, m_at + 2);
        if (m_at + 4 + len > m_stream.size())
            return false;
        *r = {u16(m_stream, m_at), m_stream.sliced(m_at + 4, len)};
        m_at += 4 + len;
        return true;
    }
    qsizetype position() const { return m_at; }
    // The type of the record next() gives, 0 at the end.
    quint16 peekType() const { return m_at + 4 <= m_stream.size() ? u16(m_stream, m_at) : 0; }

private:
    QByteArrayView m_stream;
    qsizetype m_at;
};

// Reads across a record and its CONTINUE records. In BIFF8 a string whose
// characters run past a record boundary goes on after one option byte
// that says whether the rest is stored one or two bytes a character.
class SpanReader
{
public:
    explicit SpanReader(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    quint8 byte()
    {
        settle();
        if (m_part >= m_parts.size())
            return 0;
        return quint8(m_parts.at(m_part)[m_pos++]);
    }
    quint16 word() { const quint16 lo = byte(); return quint16(lo | (byte() << 8)); }
    quint32 dword() { const quint32 lo = word(); return lo | (quint32(word()) << 16); }
    void skip(quint64 n)
    {
        while (n > 0 && !atEnd()) {
            const qsizetype left = m_parts.at(m_part).size() - m_pos;
            const qsizetype step = qsizetype(std::min<quint64>(n, quint64(left)));
            m_pos += step;
            n -= quint64(step);
        }
    }
    // count characters, two bytes each when wide; at a part boundary a new
    // option byte decides for the rest.
    QString chars(int count, bool wide)
    {
        QString out;
        out.reserve(std::min(count, 4096));
        // No settle() here: characters that start in the next part start
        // with its option byte, read below.
        while (count > 0 && m_part < m_parts.size()) {
            QByteArrayView part = m_parts.at(m_part);
            while (count > 0 && m_pos < part.size()) {
                if (wide) {
                    if (m_pos + 2 > part.size()) {
                        m_pos = part.size();
                        break;
                    }
                    out += QChar(qFromLittleEndian<quint16>(part.data() + m_pos));
                    m_pos += 2;
                } else {
                    out += QChar(quint8(part[m_pos++]));
                }
                --count;
            }
            if (count > 0) {
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size())
                    break;
                wide = byte() & 0x01;
            }
        }
        return out;
    }

private:
    void settle()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts.at(m_part).size()) {
            ++m_part;
            m_pos = 0;
        }
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
};

class XlsParse
{
public:
    XlsParse(const QString &path, const ReadLimits &limits, const ReadProgress &progress)
        : m_path(path), m_limits(limits), m_progress(progress), m_sheet(limits), m_shared(limits) {}

    SheetText run(const QByteArray &stream)
    {
        if (stream.isEmpty())
            SheetErrors::notASpreadsheet(m_path);
        const qsizetype sheetAt = readGlobals(stream);
        if (sheetAt < 0)
            SheetErrors::damaged(m_path, QStringLiteral("找不到工作表"));
        readSheet(stream, sheetAt);
        return m_sheet.take();
    }

private:
    // A BIFF8 string with a 16-bit (or 8-bit) length: option byte, the
    // rich-text and phonetic sizes it announces, the characters, then the
    // runs and phonetic block skipped.
    QString unicodeString(SpanReader &in, bool shortLength)
    {
        const int count = shortLength ? in.byte() : in.word();
        const quint8 flags = in.byte();
        const quint16 runs = flags & 0x08 ? in.word() : 0;
        const quint32 phonetic = flags & 0x04 ? in.dword() : 0;
        const QString text = in.chars(count, flags & 0x01);
        in.skip(quint64(runs) * 4 + phonetic);
        return text;
    }

    // A BIFF5 string: a length and bytes in the workbook's code page.
    QString byteString(QByteArrayView data, qsizetype at, bool shortLength)
    {
        const int count = shortLength ? u8(data, at) : u16(data, at);
        const qsizetype from = at + (shortLength ? 1 : 2);
        const QByteArrayView bytes = slice(data, from, count);
        return m_codec.isValid() ? QString(m_codec.decode(bytes)) : QString::fromLatin1(bytes);
    }

    QString stringAt(QByteArrayView data, qsizetype at, bool shortLength)
    {
        if (!m_biff8)
            return byteString(data, at, shortLength);
        SpanReader in(QList<QByteArrayView>{slice(data, at, data.size())});
        return unicodeString(in, shortLength);
    }

    void setCodePage(int page)
    {
        // 1200 is UTF-16 (BIFF8 always is); 8-bit pages name their codec.
        if (page == 1200 || page == 367)
            return;
        const QByteArray name = page == 936 ? QByteArray("GB18030")
            : page == 1252 || page == 32769 ? QByteArray("windows-1252")
            : "windows-" + QByteArray::number(page);
        QStringDecoder codec(name.constData());
        if (page == 950)
            codec = QStringDecoder("Big5");
        if (codec.isValid())
            m_codec = std::move(codec);
    }

    qsizetype readGlobals(const QByteArray &stream)
    {
        Records records(stream, 0);
        Record r;
        if (!records.next(&r) || (r.type != Rec::Bof && r.type != 0x0409 && r.type != 0x0209))
            SheetErrors::notASpreadsheet(m_path);
        m_biff8 = u16(r.data, 0) == 0x0600;
        if (!m_biff8)
            setCodePage(1252);
        QHash<int, QString> formats;
        qsizetype sheetAt = -1;
        while (records.next(&r) && r.type != Rec::Eof) {
            switch (r.type) {
            case Rec::FilePass:
                SheetErrors::passwordProtected();
            case Rec::CodePage:
                setCodePage(u16(r.data, 0));
                break;
            case Rec::DateMode:
                m_date1904 = u16(r.data, 0) == 1;
                break;
            case Rec::Format:
            case 0x001E:   // BIFF5 FORMAT
                if (formats.size() < 65'536)
                    formats.insert(u16(r.data, 0), stringAt(r.data, 2, !m_biff8));
                break;
            case Rec::Xf:
            case Rec::Xf5:
                if (m_xfFormats.size() < 65'536)
                    m_xfFormats.append(u16(r.data, 2));
                break;
            case Rec::BoundSheet:
                // The first worksheet (not a chart or macro sheet).
                if (sheetAt < 0 && u8(r.data, 5) == 0) {
                    sheetAt = u32(r.data, 0);
                    m_sheet.setName(m_biff8 ? stringAt(r.data, 6, true) : byteString(r.data, 6, true));
                }
                break;
            case Rec::Sst: {
                QList<QByteArrayView> parts{r.data};
                while (records.peekType() == Rec::Continue && records.next(&r))
                    parts.append(r.data);
                readSst(parts);
                break;
            }
            default:
                break;
            }
        }
        m_formats.reserve(m_xfFormats.size());
        for (const quint16 id : std::as_const(m_xfFormats))
            m_formats.append(CellText::NumberFormat::of(id, formats.value(id)));
        return sheetAt > 0 && sheetAt < stream.size() ? sheetAt : -1;
    }

    void readSst(const QList<QByteArrayView> &parts)
    {
        SpanReader in(parts);
        in.skip(4);   // total references
        const quint32 unique = in.dword();
        for (quint32 i = 0; i < unique && !in.atEnd(); ++i)
            m_shared.add(unicodeString(in, false));
    }

    QString numberText(double value, int xf) const
    {
        return m_formats.value(xf).show(value, m_date1904);
    }

    void put(int row, int column, const QString &text) { m_sheet.set(row, column, text); }

    void readSheet(const QByteArray &stream, qsizetype at)
    {
        Records records(stream, at);
        Record r;
        if (!records.next(&r) || r.type != Rec::Bof)
            SheetErrors::damaged(m_path, QStringLiteral("找不到工作表"));
        int pendingRow = -1, pendingColumn = -1;   // the formula whose text the next STRING holds
        qint64 done = 0;
        while (records.next(&r) && r.type != Rec::Eof) {
            const QByteArrayView d = r.data;
            const int row = u16(d, 0), column = u16(d, 2), xf = u16(d, 4);
            switch (r.type) {
            case Rec::LabelSst:
                if (d.size() >= 10)
                    put(row, column, m_shared.at(u32(d, 6)));
                break;
            case Rec::Label:
            case Rec::RString:
                if (d.size() >= 8)
                    put(row, column, stringAt(d, 6, false));
                break;
            case Rec::Number:
                if (d.size() >= 14)
                    put(row, column, numberText(f64(d, 6), xf));
                break;
            case Rec::Rk:
                if (d.size() >= 10)
                    put(row, column, numberText(rkValue(u32(d, 6)), xf));
                break;
            case Rec::MulRk:
                // row, first column, then (xf, rk) six bytes each, last column.
                for (qsizetype i = 0; 4 + i * 6 + 6 <= d.size() - 2; ++i)
                    put(row, column + int(i), numberText(rkValue(u32(d, 4 + i * 6 + 2)), u16(d, 4 + i * 6)));
                break;
            case Rec::BoolErr:
                if (d.size() >= 8)
                    put(row, column, u8(d, 7) ? errorText(u8(d, 6))
                                              : (u8(d, 6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
                break;
            case Rec::Formula:
                if (d.size() < 14)
                    break;
                pendingRow = -1;
                if (u16(d, 12) != 0xFFFF) {
                    put(row, column, numberText(f64(d, 6), xf));
                } else {
                    switch (u8(d, 6)) {
                    case 0:   // a text result in the STRING record that follows
                        pendingRow = row;
                        pendingColumn = column;
                        break;
                    case 1:
                        put(row, column, u8(d, 8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                        break;
                    case 2:
                        put(row, column, errorText(u8(d, 8)));
                        break;
                    default:
                        // An empty result is also what writers that never
                        // calculate leave: counted as unread, not as a value.
                        m_sheet.noteUnreadFormula();
                        break;
                    }
                }
                break;
            case Rec::String:
                if (pendingRow >= 0) {
                    if (m_biff8) {
                        QList<QByteArrayView> parts{d};
                        while (records.peekType() == Rec::Continue && records.next(&r))
                            parts.append(r.data);
                        SpanReader in(parts);
                        put(pendingRow, pendingColumn, unicodeString(in, false));
                    } else {
                        put(pendingRow, pendingColumn, byteString(d, 0, false));
                    }
                    pendingRow = -1;
                }
                break;
            default:
                break;
            }
            if (m_progress && (++done & 0x3fff) == 0 && !m_progress(records.position(), stream.size()))
                SheetErrors::cancelled();
        }
    }

    QString m_path;
    ReadLimits m_limits;
    ReadProgress m_progress;
    SheetBuilder m_sheet;
    SharedStrings m_shared;
    bool m_biff8 = true;
    bool m_date1904 = false;
    QStringDecoder m_codec;
    QList<quint16> m_xfFormats;
    QList<CellText::NumberFormat> m_formats;
};

} // namespace

SheetText XlsReader::readFirstSheet(const ReadProgress &progress)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetError(SpreadsheetError::Kind::Unreadable,
                               QStringLiteral("文件不存在或无法读取：%1").arg(m_path));
    if (file.size() > m_limits.maxBinaryFileBytes)
        SheetErrors::tooLarge(QStringLiteral("文件超过 %1 MB").arg(m_limits.maxBinaryFileBytes / (1024 * 1024)));
    QByteArray stream;
    {
        const CompoundFile compound(file.readAll());
        if (!compound.isValid())
            SheetErrors::damaged(m_path);
        if (compound.hasStream(QStringLiteral("EncryptedPackage")))
            SheetErrors::passwordProtected();
        stream = compound.workbookStream();
    }
    return XlsParse(m_path, m_limits, progress).run(stream);
}

} // namespace kdd
