#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace kdd {

ProgramFolder::ProgramFolder(const QString &root)
{
    QString r = QDir::fromNativeSeparators(QDir(root).absolutePath());
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    m_root = r;
}

ProgramFolder ProgramFolder::ofExecutable()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

} // namespace kdd
