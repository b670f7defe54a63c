#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kdd {

// Replaces the file's content in one step: a new file is written beside it
// and renamed over it, so a failed write (disk full, no permission) leaves
// the old file as it was. Creates the folder when it is missing.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// The files one larger change rewrites (a template import writes a picture
// and a layout file next to its database rows). Each file's content is
// remembered before it is replaced, so the whole change can be taken back
// when a later step fails: rollback() puts every old content back and
// removes files that did not exist before. Destroying the set without
// commit() rolls back.
class FileChangeSet
{
public:
    FileChangeSet() = default;
    ~FileChangeSet();
    FileChangeSet(const FileChangeSet &) = delete;
    FileChangeSet &operator=(const FileChangeSet &) = delete;

    // Remembers the file's present content (or that it is missing); call
    // before replacing it. False when an existing file cannot be read.
    bool remember(const QString &path);
    // remember() and writeFileAtomically() together.
    bool write(const QString &path, const QByteArray &bytes);

    // Keeps the new contents.
    void commit() { m_files.clear(); }
    // Restores every remembered file, last first; false when one could not
    // be restored.
    bool rollback();

private:
    struct Saved
    {
        QString path;
        std::optional<QByteArray> content;   // nullopt: the file did not exist
    };
    QList<Saved> m_files;
};

} // namespace kdd
