#pragma once

// Shared by the fuzz targets: the readers take paths, so each input is
// written to a file in a private folder (in memory where the system has
// /dev/shm) and read from there.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdint>

namespace fuzz {

inline const QString &scratchDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kddfuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/kddfuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline QString writeInput(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// The input cut at a separator line into parts (sheet, shared strings,
// styles …), so the fuzzer mutates the XML, not the zip around it.
inline QList<QByteArray> parts(const uint8_t *data, size_t size, int count)
{
    QList<QByteArray> out = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\x01');
    while (out.size() < count)
        out.append(QByteArray());
    return out;
}

// A zip of the given parts, stored without compression.
inline QString writeZip(const QString &name, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return path;
    for (const auto &[entry, content] : entries) {
        zip_source_t *src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = src ? zip_file_add(z, entry.constData(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            continue;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(z);
    return path;
}

} // namespace fuzz
