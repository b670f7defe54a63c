/*
 * Recovers the stored results of formula cells in the first worksheet of a compound-document
 * workbook. The whole file is read. CompoundFile follows the sector tables to pull out the stream
 * named Workbook or Book, and ofWorkbookStream walks its records. It first reads the global
 * records to find where the first sheet's records start, then reads that sheet's FORMULA records,
 * pairing each string result with the STRING record after it. Structure it cannot follow yields an
 * empty or partial result, never an error.
 */
#include "XlsFormulas.h"

#include "CellText.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace kdd {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;

// Each reader gives 0 when the value would run past the buffer, so a truncated record reads as
// zeros instead of reading out of bounds.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint8 u8(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at < b.size() ? quint8(b.at(at)) : 0;
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// The one stream of a compound document that holds the workbook.
class CompoundFile
{
public:
    explicit CompoundFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QByteArray workbookStream()
    {
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return {};
        // A shift of 9 or 12 gives sectors of 512 or 4096 bytes; any other value rejects the file.
        const int shift = u16(m_bytes, 30);
        if (shift != 9 && shift != 12)
            return {};
        m_sectorSize = 1 << shift;
        readFat();
        const QByteArray dir = chain(u32(m_bytes, 48), m_fat, m_sectorSize, m_bytes, true);
        quint32 rootStart = kEndOfChain;
        quint32 rootSize = 0;
        // Directory entries are 128 bytes each. The name length is capped at 64 bytes, and its
        // last character, the terminator, is dropped.
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const int nameBytes = std::min<int>(u16(dir, at + 64), 64);
            const int type = quint8(dir.at(at + 66));
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                                    std::max(0, nameBytes / 2 - 1));
            const quint32 start = u32(dir, at + 116);
            const quint32 size = u32(dir, at + 120);
            if (type == 5) {
                rootStart = start;
                rootSize = size;
            } else if (type == 2 && (name == u"Workbook" || name == u"Book")) {
                QByteArray out;
                // A stream at least as large as the header's cutoff lives in regular sectors; a
                // smaller one lives in 64-byte mini sectors inside the root entry's stream. If no
                // type-5 entry has been met yet, rootStart is still kEndOfChain, which chain
                // treats as past its table, so a small stream then comes back empty.
                if (size >= u32(m_bytes, 56)) {
                    out = chain(start, m_fat, m_sectorSize, m_bytes, true);
                } else {
                    const QByteArray mini = chain(rootStart, m_fat, m_sectorSize, m_bytes, true).left(rootSize);
                    const QByteArray miniFatBytes = chain(u32(m_bytes, 60), m_fat, m_sectorSize, m_bytes, true);
                    QList<quint32> miniFat;
                    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                        miniFat << u32(miniFatBytes, i);
                    out = chain(start, miniFat, 64, mini, false);
                }
                // Chains come back whole sectors long, so the stream is cut to its recorded size.
                return out.left(size);
            }
        }
        return {};
    }

private:
    void readFat()
    {
        QList<quint32> fatSectors;
        const quint32 fatCount = u32(m_bytes, 44);
        // The header holds up to 109 sector numbers of the allocation table; further ones come
        // from a linked chain of extra sectors.
        for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(m_bytes, 76 + 4 * i);
        quint32 difat = u32(m_bytes, 68);
        for (int guard = 0; difat != kEndOfChain && difat != kFree && guard < 100000; ++guard) {
            const qsizetype at = qsizetype(difat + 1) * m_sectorSize;
            if (at + m_sectorSize > m_bytes.size())
                break;
            // Each extra sector holds sectorSize/4 - 1 entries and a last word pointing to the
            // next sector; for 512-byte sectors that is 127 entries. The guard ends a looping
            // chain after 100000 sectors.
            const int entries = m_sectorSize / 4 - 1;
            for (int i = 0; i < entries && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << u32(m_bytes, at + 4 * i);
            difat = u32(m_bytes, at + 4 * entries);
        }
        for (quint32 s : std::as_const(fatSectors)) {
            const qsizetype at = qsizetype(s + 1) * m_sectorSize;
            if (at + m_sectorSize > m_bytes.size())
                break;
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << u32(m_bytes, at + 4 * i);
        }
    }

    // The sectors of a chain joined; stops at a broken or looping chain.
    static QByteArray chain(quint32 start, const QList<quint32> &table, int sectorSize, const QByteArray &bytes,
                            bool skipHeader)
    {
        QByteArray out;
        quint32 s = start;
        // The walk stops at a number past the table, such as the end or free markers, and after
        // table.size() + 1 steps, so a looping chain still ends.
        for (qsizetype steps = 0; s < quint32(table.size()) && steps <= table.size(); ++steps) {
            // With skipHeader, sector s starts at (s + 1) * sectorSize, because the header fills
            // the first sector; for example, sector 3 of 512 bytes starts at 2048. Mini sectors
            // start at s * 64 within the mini stream.
            const qsizetype at = (qsizetype(s) + (skipHeader ? 1 : 0)) * sectorSize;
            if (at + sectorSize > bytes.size())
                break;
            out.append(bytes.constData() + at, sectorSize);
            s = table.at(s);
        }
        return out;
    }

    QByteArray m_bytes;
    int m_sectorSize = 512;
    QList<quint32> m_fat;
};

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    // Any code not listed reads as #N/A.
    default: return QStringLiteral("#N/A");
    }
}

// A STRING record's text (BIFF8: character count, option flags, characters).
QString stringRecordText(const QByteArray &data)
{
    const int count = u16(data, 0);
    const quint8 flags = u8(data, 2);
    qsizetype at = 3;
    if (flags & 0x08)
        at += 2;   // rich-text run count
    if (flags & 0x04)
        at += 4;   // phonetic block size
    // Flag bit 0x01 means two-byte characters, capped at what the record still holds. Otherwise
    // each byte is one Latin-1 character; for example, count 3 with flags 0 reads three bytes from
    // offset 3.
    if (flags & 0x01) {
        const qsizetype n = std::min<qsizetype>(count, (data.size() - at) / 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + at), n);
    }
    return QString::fromLatin1(data.mid(at, count));
}

} // namespace

XlsFormulas XlsFormulas::ofFirstSheet(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty result; failures here are never reported.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ofWorkbookStream(CompoundFile(file.readAll()).workbookStream());
}

XlsFormulas XlsFormulas::ofWorkbookStream(const QByteArray &stream)
{
    XlsFormulas out;
    // Globals: the first worksheet's BOUNDSHEET tells where its records start.
    qsizetype sheetAt = -1;
    bool biff8 = true;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 len = u16(stream, at + 2);
        // Only the record at offset 0 sets biff8, from its first data word. STRING records are
        // read only when it is set, because stringRecordText parses that layout.
        if (type == 0x0809 && at == 0)
            biff8 = u16(stream, at + 4) == 0x0600;
        // The first BOUNDSHEET whose byte at data offset 5 is zero gives, in its first four bytes,
        // the stream offset of that sheet's records.
        if (type == 0x0085 && u8(stream, at + 4 + 5) == 0) {
            sheetAt = u32(stream, at + 4);
            break;
        }
        if (type == 0x000A)
            break;
        at += 4 + len;
    }
    // An offset of zero or one past the stream leaves no sheet to read, so the result stays empty.
    if (sheetAt <= 0 || sheetAt >= stream.size())
        return out;
    quint32 pendingString = kFree;   // the cell whose text the next STRING record holds
    for (qsizetype at = sheetAt; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 len = u16(stream, at + 2);
        const QByteArray data = stream.mid(at + 4, len);
        at += 4 + len;
        if (type == 0x000A)
            break;
        if (type == 0x0006 && data.size() >= 14) {   // FORMULA
            const quint32 k = key(u16(data, 0), u16(data, 2));
            out.m_cells.insert(k);
            // Each FORMULA cell is recorded even without a result, and any string still awaited is
            // dropped, so a STRING record can only pair with the formula just before it.
            pendingString = kFree;
            // When data bytes 12 and 13 are not both 0xFF, the eight bytes at offset 6 are a
            // little-endian double result. Otherwise the byte at 6 picks the kind: a string
            // arriving in the next STRING record, a boolean, or an error code.
            if (u16(data, 12) != 0xFFFF) {
                double v;
                std::memcpy(&v, data.constData() + 6, sizeof v);
                v = qFromLittleEndian(v);
                out.m_results.insert(k, CellText::number(v));
            } else {
                switch (quint8(data.at(6))) {
                case 0:
                    pendingString = k;
                    break;
                case 1:
                    out.m_results.insert(k, data.at(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case 2:
                    out.m_results.insert(k, errorText(quint8(data.at(8))));
                    break;
                default:
                    // An empty result is also what writers that never
                    // calculate leave: counted as unread, not as a value.
                    break;
                }
            }
        } else if (type == 0x0207 && pendingString != kFree && biff8) {   // STRING
            out.m_results.insert(pendingString, stringRecordText(data));
            pendingString = kFree;
        }
    }
    return out;
}

} // namespace kdd
