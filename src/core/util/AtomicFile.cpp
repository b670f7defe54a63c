#include "AtomicFile.h"

#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kdd {

namespace {

// ".<name>.<random>.kddtmp": hidden, and recognisable when a kill left it.
const QString kTempSuffix = QStringLiteral(".kddtmp");

QString tempTemplateFor(const QFileInfo &target)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX") + kTempSuffix;
}

// The permissions a new file gets: those of the regular file it replaces,
// else readable by all and writable by the owner.
QFile::Permissions permissionsFor(const QFileInfo &target)
{
    if (target.exists() && !target.isSymLink() && target.isFile())
        return target.permissions();
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
        | QFile::ReadOther;
}

} // namespace

QString writeTemporaryBeside(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return {};
    QTemporaryFile file(tempTemplateFor(target));
    if (!file.open())
        return {};
    bool ok = file.write(bytes) == bytes.size() && file.flush();
    // On the disk before it takes the old file's place: a power cut after
    // the rename must not leave an empty file.
    ok = ok && ::fsync(file.handle()) == 0;
    ok = ok && file.setPermissions(permissionsFor(target));
    if (!ok) {
        qCWarning(lcFiles).noquote() << "temporary file not written:" << file.fileName();
        return {};   // removed by the destructor
    }
    file.setAutoRemove(false);
    return file.fileName();
}

bool replaceFile(const QString &from, const QString &to)
{
    // rename(2) replaces a link at to by the file itself and never writes
    // where the link points.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    qCWarning(lcFiles).noquote() << "file not moved into place:" << to << std::strerror(errno);
    return false;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString temporary = writeTemporaryBeside(path, bytes);
    if (temporary.isEmpty())
        return false;
    if (replaceFile(temporary, QFileInfo(path).absoluteFilePath()))
        return true;
    QFile::remove(temporary);
    return false;
}

bool isInterruptedWrite(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(kTempSuffix);
}

int clearInterruptedWrites(const QString &folder, int minAgeSeconds)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    const QFileInfoList found = dir.entryInfoList({QStringLiteral(".*") + kTempSuffix},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : found) {
        if (!isInterruptedWrite(file.fileName()) || file.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace kdd
