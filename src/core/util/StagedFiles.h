#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

namespace kdd {

// Files that change together with database rows (a template import writes
// a picture and a layout next to its rows), so that a program killed at any
// moment leaves either all of the change or none of it:
//
//  1. stage() writes each new file under a temporary name beside its target;
//  2. writeJournal() notes the staged files and a token in a journal file;
//  3. the caller stores the token in the database in the same transaction
//     as its rows and commits;
//  4. moveIntoPlace() renames every staged file over its target; the caller
//     removes the token, then finish() removes the journal.
//
// At the next start recover() reads the journals a killed program left: when
// the database holds the token the rows went in, and the staged files are
// moved into place; otherwise they are removed. Targets that are symbolic
// links are replaced, never written through.
class StagedFiles
{
public:
    // journalFolder: where the journal lies (a folder of the program).
    explicit StagedFiles(QString journalFolder);
    // Before moveIntoPlace(): removes the staged files and the journal (the
    // change is taken back). After it without finish(): the journal stays
    // for the next start to settle.
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // Unique for this change: what the database keeps while it is pending.
    const QString &token() const { return m_token; }

    bool stage(const QString &target, const QByteArray &bytes);
    bool writeJournal();
    // False when a file could not be moved; the journal then stays.
    bool moveIntoPlace();
    void finish();

    // Completes or takes back the changes of programs that ended without
    // finishing them. committed(token) tells whether the rows went in (it
    // may throw to leave a journal for later); forget(token) removes the
    // token once the files are in place. Targets must lie in one of
    // allowedFolders. Returns how many journals were settled.
    using Committed = std::function<bool(const QString &token)>;
    using Forget = std::function<void(const QString &token)>;
    static int recover(const QString &journalFolder, const QStringList &allowedFolders, const Committed &committed,
                       const Forget &forget);

private:
    struct Staged
    {
        QString target;
        QString temporary;
    };
    void discard();

    QString m_folder;
    QString m_token;
    QString m_journal;
    std::unique_ptr<QLockFile> m_lock;   // held while the change runs: recover() leaves it alone
    QList<Staged> m_files;
    bool m_moved = false;
    bool m_moveFailed = false;
};

} // namespace kdd
