#pragma once

// Shared by the tests: a throw-away copy of the delivered program folder.

#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef KDD_DELIVERED_DIR
#error "tests need KDD_DELIVERED_DIR"
#endif

namespace kdd::test {

// A temporary program folder holding a fresh copy of the delivered
// Data/, config/ and Image/; removed when it goes out of scope.
class TempProgramFolder
{
public:
    TempProgramFolder()
    {
        const QString src = QStringLiteral(KDD_DELIVERED_DIR);
        QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(src).relativeFilePath(file);
            if (rel.endsWith(QLatin1String("-wal")) || rel.endsWith(QLatin1String("-shm")))
                continue;
            const QString dst = m_dir.filePath(rel);
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(file, dst);
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        m_folder = ProgramFolder(m_dir.path());
    }

    const ProgramFolder &folder() const { return m_folder; }
    QString path(const QString &rel) const { return m_dir.filePath(rel); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
};

} // namespace kdd::test
