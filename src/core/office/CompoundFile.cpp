/*
 * Reads streams out of a compound document held in memory. The constructor checks the header,
 * builds the sector allocation table from the header's list and the DIFAT chain, and reads the
 * directory into entries. stream() then looks a name up and follows its chain, either through
 * regular sectors or, for small streams, through 64-byte sectors inside the root entry's data.
 * Header fields are read through u16() and u32(), which give 0 past the end, and chain() stops at
 * loops, at the end of its table or at the end of the file.
 */
#include "CompoundFile.h"

#include <QSet>
#include <QtEndian>

#include <vector>

namespace kdd {

namespace {

// Markers a sector chain can hold in place of a sector number; the DIFAT walk ends on either of
// them.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
const QByteArray kMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Little-endian reads that return 0 when the field lies outside the buffer, so a short header or
// directory reads as zeros.
quint16 u16(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

} // namespace

CompoundFile::CompoundFile(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    // Too short for a header, or not starting with the signature: m_valid stays false and every
    // stream() call returns empty.
    if (m_bytes.size() < 512 || !m_bytes.startsWith(kMagic))
        return;
    // The sector size is 2^shift, so 9 gives 512 and 12 gives 4096; any other shift leaves the
    // file invalid.
    const int shift = u16(m_bytes, 30);
    if (shift != 9 && shift != 12)
        return;
    m_sectorSize = 1 << shift;
    readFat();
    // The directory chain starts at the sector named at header offset 48. Its wanted size is the
    // whole file, so only its own end or a loop stops it.
    const QByteArray dir = chain(u32(m_bytes, 48), m_fat, m_sectorSize, m_bytes, true, quint64(m_bytes.size()));
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        Entry e;
        // The byte count includes the terminating zero and is capped at the 64-byte name field, so
        // 12 bytes give 5 characters.
        const int nameBytes = std::min<int>(u16(dir, at + 64), 64);
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                    std::max(0, nameBytes / 2 - 1));
        e.type = quint8(dir.at(at + 66));
        e.start = u32(dir, at + 116);
        // Version 3 files keep only the low 32 bits of a stream's size.
        e.size = m_sectorSize == 512 ? u32(dir, at + 120) : qFromLittleEndian<quint64>(dir.constData() + at + 120);
        m_entries.append(e);
    }
    // The first entry must have type 5. stream() takes that entry as the root whose chain holds
    // the mini stream.
    m_valid = !m_entries.isEmpty() && m_entries.first().type == 5;
}

qint64 CompoundFile::sectorCount() const
{
    // Counts the sectors after the header, rounding a partial last one up: 512 + 3 × 4096 bytes
    // gives 3.
    return (qint64(m_bytes.size()) - 512 + m_sectorSize - 1) / m_sectorSize;
}

void CompoundFile::readFat()
{
    // The header's FAT sector count is capped by the sectors the file has;
    // the DIFAT chain stops at a sector already seen.
    const qint64 sectors = sectorCount();
    const qint64 fatCount = std::min<qint64>(u32(m_bytes, 44), sectors);
    QList<quint32> fatSectors;
    // The header holds at most 109 FAT sector numbers, starting at offset 76; any more come from
    // the DIFAT chain.
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors << u32(m_bytes, 76 + 4 * i);
    QSet<quint32> seen;
    for (quint32 difat = u32(m_bytes, 68); difat != kEndOfChain && difat != kFree && fatSectors.size() < fatCount;) {
        if (qint64(difat) >= sectors || seen.contains(difat))
            break;
        seen.insert(difat);
        // Sector s starts at (s + 1) × sector size, because the header takes the first
        // sector-sized block.
        const qint64 at = (qint64(difat) + 1) * m_sectorSize;
        // The last four bytes of a DIFAT sector name the next one, so a 512-byte sector holds 127
        // FAT sector numbers.
        const int entries = m_sectorSize / 4 - 1;
        for (int i = 0; i < entries && fatSectors.size() < fatCount; ++i)
            fatSectors << u32(m_bytes, at + 4 * i);
        difat = u32(m_bytes, at + 4 * entries);
    }
    for (quint32 s : std::as_const(fatSectors)) {
        const qint64 at = (qint64(s) + 1) * m_sectorSize;
        // Each FAT sector adds sectorSize/4 entries; reading stops at the first FAT sector that
        // lies outside the file.
        if (qint64(s) >= sectors || at + m_sectorSize > m_bytes.size())
            break;
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat << u32(m_bytes, at + 4 * i);
    }
}

QByteArray CompoundFile::chain(quint32 start, const QList<quint32> &table, int sectorSize, const QByteArray &bytes,
                               bool skipHeader, quint64 wanted) const
{
    QByteArray out;
    std::vector<bool> seen(size_t(table.size()), false);
    // Follows the table from start. It stops when the next number is past the table (the
    // end-of-chain and free markers included), repeats a sector, or enough bytes have been read.
    for (quint32 s = start; s < quint32(table.size()) && !seen[s] && quint64(out.size()) < wanted; s = table.at(s)) {
        seen[s] = true;
        const qint64 at = (qint64(s) + (skipHeader ? 1 : 0)) * sectorSize;
        if (at + sectorSize > bytes.size())
            break;
        // Whole sectors are appended, so callers trim to the stream's size with left(): 1000 bytes
        // in 512-byte sectors reads 1024.
        out.append(bytes.constData() + at, sectorSize);
    }
    return out;
}

bool CompoundFile::hasStream(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray CompoundFile::stream(const QString &name) const
{
    if (!m_valid)
        return {};
    for (const Entry &e : m_entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint64 size = std::min<quint64>(e.size, quint64(m_bytes.size()));
        // Streams at least as large as the cutoff at header offset 56 live in regular sectors;
        // smaller ones live in the mini stream.
        if (e.size >= u32(m_bytes, 56))
            return chain(e.start, m_fat, m_sectorSize, m_bytes, true, size).left(qsizetype(size));
        // A small stream lives in the mini stream (the root entry's chain)
        // in 64-byte sectors.
        const Entry &root = m_entries.first();
        const QByteArray mini = chain(root.start, m_fat, m_sectorSize, m_bytes, true, root.size)
                                    .left(qsizetype(std::min<quint64>(root.size, quint64(m_bytes.size()))));
        // The mini FAT's chain starts at header offset 60; it and the mini stream are rebuilt on
        // every call.
        const QByteArray miniFatBytes = chain(u32(m_bytes, 60), m_fat, m_sectorSize, m_bytes, true,
                                              quint64(m_bytes.size()));
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat << u32(miniFatBytes, i);
        // Mini sectors are numbered from the start of the mini stream, with no header block to
        // skip.
        return chain(e.start, miniFat, 64, mini, false, size).left(qsizetype(size));
    }
    return {};
}

QByteArray CompoundFile::workbookStream() const
{
    // Returns empty when neither name is present or the file is invalid.
    const QByteArray book = stream(QStringLiteral("Workbook"));
    return book.isEmpty() ? stream(QStringLiteral("Book")) : book;
}

} // namespace kdd
