#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

typedef struct zip zip_t;

namespace kdd {

// A zip package (.xlsx, .ods) opened for reading its parts. Parts are read
// in pieces and never past a byte limit, so a package whose parts unpack
// to far more than they claim (a zip bomb) stops with a clear error
// instead of filling memory.
class ZipPackage
{
public:
    enum class Kind { Xlsx, Ods, Other, Broken };
    static Kind kindOf(const QString &path);

    // Throws SpreadsheetError (damaged) when the package cannot be opened.
    explicit ZipPackage(const QString &path);
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    bool has(const QString &name) const;
    // The unpacked size the package states, -1 for a missing part.
    qint64 statedSize(const QString &name) const;

    // Hands the part to consume piece by piece; advanced is told the bytes
    // unpacked so far. Throws SpreadsheetError past limit or on a read error.
    // A missing part hands nothing.
    void stream(const QString &name, qint64 limit, const std::function<void(const QByteArray &)> &consume,
                const std::function<void(qint64)> &advanced = {}) const;
    // A small part whole (workbook, relations, styles).
    QByteArray read(const QString &name, qint64 limit) const;

private:
    qint64 indexOf(const QString &name) const;

    QString m_path;
    zip_t *m_zip = nullptr;
};

} // namespace kdd
