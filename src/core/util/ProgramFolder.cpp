/*
 * Finds the data folder the program runs on and prepares it: a --data-dir value wins, then the
 * executable's folder if it holds the database, then the per-user XDG folder. When a delivered
 * folder exists elsewhere, locateDataDir creates the chosen folder, and fillMissing copies in each
 * delivered file it lacks through a temporary .part name, leaving existing files untouched. On
 * failure problem gets a Chinese message and a null ProgramFolder is returned.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kdd {

namespace {

const QString kDataDirOption = QStringLiteral("--data-dir");
const QString kDatabase = QStringLiteral("Data/EPData.ini");

} // namespace

ProgramFolder::ProgramFolder(const QString &root)
{
    // Stored absolute, with forward slashes and one trailing slash, so the path helpers can append
    // names directly: "data" run from /home/u becomes "/home/u/data/".
    QString r = QDir::fromNativeSeparators(QDir(root).absolutePath());
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    m_root = r;
}

ProgramFolder ProgramFolder::ofExecutable()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::dataDirArgument(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Both spellings are accepted and the first match wins; a final "--data-dir" without a
        // value matches neither test, so the result is empty.
        if (a == kDataDirOption && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(kDataDirOption + QLatin1Char('=')))
            return a.mid(kDataDirOption.size() + 1);
    }
    return {};
}

QString ProgramFolder::userDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules require.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/kddprint"));
}

QString ProgramFolder::deliveredFolder()
{
    const QDir exe(QCoreApplication::applicationDirPath());
    // The installed layout is tried before the build layout, and a candidate counts only if it
    // holds Data/EPData.ini.
    for (const QString &rel : {QStringLiteral("../share/kddprint/delivered"), QStringLiteral("../delivered")}) {
        const QString candidate = QDir::cleanPath(exe.filePath(rel));
        if (QFileInfo::exists(candidate + QLatin1Char('/') + kDatabase))
            return candidate;
    }
    return {};
}

bool ProgramFolder::fillMissing(const QString &from, const QString &to, QString *problem)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = source.relativeFilePath(file);
        const QString target = QDir(to).filePath(rel);
        // Existing files are never overwritten, so the user's changes survive each start.
        if (QFileInfo::exists(target))
            continue;
        const QString part = target + QStringLiteral(".part");
        QFile::remove(part);
        // Each step runs only if the one before succeeded; the copy gets owner read-write,
        // read-only for others, before it takes the target name.
        const bool ok = QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(file, part)
            && QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
            && QFile::rename(part, target);
        if (!ok) {
            QFile::remove(part);
            if (problem)
                *problem = QStringLiteral("无法建立数据文件：%1").arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    return true;
}

ProgramFolder ProgramFolder::locate(const QStringList &arguments, QString *problem)
{
    return locateDataDir(dataDirArgument(arguments), problem);
}

ProgramFolder ProgramFolder::locateDataDir(const QString &dataDir, QString *problem)
{
    QString root = dataDir;
    if (root.isEmpty()) {
        const QString exe = QCoreApplication::applicationDirPath();
        // Without --data-dir, a database beside the executable means a build or a copy in its own
        // folder, used as it is without filling.
        if (QFileInfo::exists(exe + QLatin1Char('/') + kDatabase))
            return ProgramFolder(exe);
        root = userDataFolder();
    }
    const QString delivered = deliveredFolder();
    // Skipped when the data folder is the delivered folder itself: there would be nothing to fill.
    if (!delivered.isEmpty() && QDir(delivered) != QDir(root)) {
        if (!QDir().mkpath(root)) {
            if (problem)
                *problem = QStringLiteral("无法建立数据文件夹：%1").arg(QDir::toNativeSeparators(root));
            return {};
        }
        if (!fillMissing(delivered, root, problem))
            return {};
    }
    return ProgramFolder(root);
}

} // namespace kdd
