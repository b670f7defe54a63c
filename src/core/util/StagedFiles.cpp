#include "StagedFiles.h"

#include "AtomicFile.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

namespace kdd {

namespace {

const QString kJournalPrefix = QStringLiteral(".staged-");
const QString kJournalSuffix = QStringLiteral(".kddjournal");
// A journal lists a handful of files: anything larger is not ours.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

QString lockPathOf(const QString &journal)
{
    return journal + QStringLiteral(".lock");
}

bool insideOneOf(const QString &path, const QStringList &folders)
{
    const QString dir = QDir::cleanPath(QFileInfo(path).absolutePath());
    for (const QString &folder : folders)
        if (dir == QDir::cleanPath(QDir(folder).absolutePath()))
            return true;
    return false;
}

struct Journal
{
    QString token;
    QList<QPair<QString, QString>> files;   // target, temporary: absolute
    bool valid = false;
};

Journal readJournal(const QString &path, const QStringList &allowedFolders)
{
    Journal journal;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes)
        return journal;
    const QDir base = QFileInfo(path).absoluteDir();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("token=")))
        return journal;
    journal.token = lines.first().mid(6).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char('\t'));
        if (parts.size() != 2)
            return journal;
        const QString target = QDir::cleanPath(base.absoluteFilePath(parts.at(0)));
        const QString temporary = QDir::cleanPath(base.absoluteFilePath(parts.at(1)));
        // Only our own temporary files, beside targets in the program's
        // folders: a damaged journal moves nothing anywhere else.
        if (!insideOneOf(target, allowedFolders) || QFileInfo(temporary).absolutePath() != QFileInfo(target).absolutePath()
            || !isInterruptedWrite(QFileInfo(temporary).fileName()))
            return journal;
        journal.files.append({target, temporary});
    }
    journal.valid = !journal.token.isEmpty();
    return journal;
}

} // namespace

StagedFiles::StagedFiles(QString journalFolder)
    : m_folder(std::move(journalFolder))
    , m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_journal = QDir(m_folder).filePath(kJournalPrefix + m_token + kJournalSuffix);
}

StagedFiles::~StagedFiles()
{
    if (!m_moved) {
        discard();
    } else if (m_lock) {
        // Moved but not finished (the token could not be removed): the
        // journal stays for the next start to settle.
        m_lock->unlock();
    }
}

bool StagedFiles::stage(const QString &target, const QByteArray &bytes)
{
    // A folder in the file's place could not be replaced after the commit:
    // refused now, while the change can still be taken back. (A link, to a
    // folder or not, is replaced.)
    const QFileInfo existing(target);
    if (!existing.isSymLink() && existing.isDir())
        return false;
    const QString temporary = writeTemporaryBeside(target, bytes);
    if (temporary.isEmpty())
        return false;
    m_files.append({QFileInfo(target).absoluteFilePath(), temporary});
    return true;
}

bool StagedFiles::writeJournal()
{
    if (!QDir().mkpath(m_folder))
        return false;
    m_lock = std::make_unique<QLockFile>(lockPathOf(m_journal));
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    const QDir base(m_folder);
    QByteArray text = "token=" + m_token.toUtf8() + '\n';
    for (const Staged &file : m_files)
        text += base.relativeFilePath(file.target).toUtf8() + '\t' + base.relativeFilePath(file.temporary).toUtf8() + '\n';
    return writeFileAtomically(m_journal, text);
}

bool StagedFiles::moveIntoPlace()
{
    m_moved = true;
    for (const Staged &file : std::as_const(m_files))
        if (QFileInfo::exists(file.temporary) && !replaceFile(file.temporary, file.target))
            m_moveFailed = true;
    return !m_moveFailed;
}

void StagedFiles::finish()
{
    QFile::remove(m_journal);
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

void StagedFiles::discard()
{
    for (const Staged &file : std::as_const(m_files))
        QFile::remove(file.temporary);
    m_files.clear();
    finish();
}

int StagedFiles::recover(const QString &journalFolder, const QStringList &allowedFolders, const Committed &committed,
                         const Forget &forget)
{
    int settled = 0;
    const QDir dir(journalFolder);
    const QStringList names = dir.entryList({kJournalPrefix + QLatin1Char('*') + kJournalSuffix},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // A change still running in another copy of the program holds
        // the lock; one whose program died left a stale lock, taken over.
        QLockFile lock(lockPathOf(path));
        if (!lock.tryLock(0))
            continue;
        const Journal journal = readJournal(path, allowedFolders);
        if (!journal.valid) {
            qCWarning(lcFiles).noquote() << "unreadable journal removed:" << path;
            QFile::remove(path);
            ++settled;
            continue;
        }
        bool done = false;
        try {
            done = committed(journal.token);
        } catch (...) {
            qCWarning(lcFiles).noquote() << "journal left for later, the database cannot tell:" << path;
            continue;
        }
        bool moved = true;
        for (const auto &[target, temporary] : journal.files) {
            if (!QFileInfo::exists(temporary))
                continue;   // moved before the program ended, or never written
            if (done)
                moved = replaceFile(temporary, target) && moved;
            else
                QFile::remove(temporary);
        }
        if (!moved)
            continue;
        if (done) {
            try {
                forget(journal.token);
            } catch (...) {
                continue;   // the files are in place; the next start forgets the token
            }
        }
        qCInfo(lcFiles).noquote() << (done ? "interrupted change completed:" : "interrupted change taken back:")
                                  << path;
        QFile::remove(path);
        ++settled;
    }
    return settled;
}

} // namespace kdd
