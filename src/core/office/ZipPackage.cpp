/*
 * Opens .xlsx and .ods packages through libzip and hands out their parts. kindOf probes a file
 * without throwing, while the constructor throws when the file will not open. Every read goes
 * through stream: it finds the part by name ignoring case, rejects a stated size above the limit
 * before unpacking, then unpacks in 64 KiB pieces and counts the real bytes against the same
 * limit. read only joins those pieces, so a missing part reads as empty.
 */
#include "ZipPackage.h"

#include "SheetBuilder.h"

#include <QFile>

#include <zip.h>

namespace kdd {

ZipPackage::Kind ZipPackage::kindOf(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return Kind::Broken;
    Kind kind = Kind::Other;
    // The workbook part marks xlsx whatever the case of its name, while content.xml must match
    // exactly.
    if (zip_name_locate(z, "xl/workbook.xml", ZIP_FL_NOCASE) >= 0)
        kind = Kind::Xlsx;
    else if (zip_name_locate(z, "content.xml", 0) >= 0) {
        zip_file_t *f = zip_fopen(z, "mimetype", 0);
        // Zeroed and read one byte short, so the buffer always ends in a NUL and the QByteArray
        // below stops there.
        char buf[64] = {};
        if (f) {
            zip_fread(f, buf, sizeof buf - 1);
            zip_fclose(f);
        }
        const QByteArray mime(buf);
        // A package without mimetype but with content.xml is read as ODS
        // too; an OpenDocument text or drawing is not a table.
        if (mime.isEmpty() || mime.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            kind = Kind::Ods;
    }
    zip_discard(z);
    return kind;
}

ZipPackage::ZipPackage(const QString &path)
    : m_path(path)
{
    int err = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!m_zip)
        SheetErrors::damaged(path);
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipPackage::indexOf(const QString &name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
}

bool ZipPackage::has(const QString &name) const
{
    return indexOf(name) >= 0;
}

qint64 ZipPackage::statedSize(const QString &name) const
{
    const qint64 index = indexOf(name);
    if (index < 0)
        return -1;
    zip_stat_t st;
    zip_stat_init(&st);
    // A part whose stat fails or gives no size counts as unknown (-1), which the limit check in
    // stream lets through to the counted read.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

void ZipPackage::stream(const QString &name, qint64 limit, const std::function<void(const QByteArray &)> &consume,
                        const std::function<void(qint64)> &advanced) const
{
    const qint64 index = indexOf(name);
    if (index < 0)
        return;
    // An early refusal: a stated 200 MB against a 32 MB limit stops here, and the message names 32
    // MB, before anything is unpacked.
    if (statedSize(name) > limit)
        SheetErrors::tooLarge(QStringLiteral("%1 解压后超过 %2 MB").arg(name).arg(limit / (1024 * 1024)));
    zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!f)
        SheetErrors::damaged(m_path, name);
    // Closes the part on every way out, including the throws below and any exception thrown from
    // consume.
    struct Closer {
        zip_file_t *f;
        ~Closer() { zip_fclose(f); }
    } closer{f};
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            SheetErrors::damaged(m_path, name);
        if (got == 0)
            break;
        total += got;
        // The stated size can lie; the bytes actually unpacked cannot.
        if (total > limit)
            SheetErrors::tooLarge(QStringLiteral("%1 解压后超过 %2 MB").arg(name).arg(limit / (1024 * 1024)));
        // Each piece is a fresh copy, since buffer is overwritten by the next read.
        consume(QByteArray(buffer.constData(), qsizetype(got)));
        if (advanced)
            advanced(total);
    }
}

QByteArray ZipPackage::read(const QString &name, qint64 limit) const
{
    QByteArray out;
    stream(name, limit, [&](const QByteArray &piece) { out += piece; });
    return out;
}

} // namespace kdd
