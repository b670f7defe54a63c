#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kdd {

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Unbuffered, so a failing write (disk full, size limit) is seen here
    // rather than lost in a flush that commit() does not check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

FileChangeSet::~FileChangeSet()
{
    rollback();
}

bool FileChangeSet::remember(const QString &path)
{
    for (const Saved &saved : m_files)
        if (saved.path == path)
            return true;   // the first content is the one to restore
    Saved saved{path, std::nullopt};
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        saved.content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    m_files.append(saved);
    return true;
}

bool FileChangeSet::write(const QString &path, const QByteArray &bytes)
{
    return remember(path) && writeFileAtomically(path, bytes);
}

bool FileChangeSet::rollback()
{
    bool restored = true;
    while (!m_files.isEmpty()) {
        const Saved saved = m_files.takeLast();
        if (saved.content)
            restored = writeFileAtomically(saved.path, *saved.content) && restored;
        else if (QFileInfo::exists(saved.path))
            restored = QFile::remove(saved.path) && restored;
    }
    return restored;
}

} // namespace kdd
