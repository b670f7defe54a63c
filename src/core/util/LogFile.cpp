/*
 * Sends the program's own warnings and errors to a size-capped file. It installs a Qt message
 * handler that writes through the one installed LogFile and then passes every message on to the
 * handler it replaced. The constructor and destructor swap the handler and the installed pointer
 * under one mutex. write formats one line, renames the file to the .1 name when the line would
 * pass the limit, and appends.
 */
#include "LogFile.h"

#include "Log.h"
#include "ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstring>

namespace kdd {

namespace {

// The installed log file and the handler it replaced. Statements can fail
// on any thread that owns a connection, so the pair is guarded.
QMutex logMutex;
// The most recently constructed instance. A second constructor replaces it without installing the
// handler again, so previousHandler still holds the first one replaced.
LogFile *installed = nullptr;
QtMessageHandler previousHandler = nullptr;

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

bool isOwnCategory(const char *category)
{
    // Matches only names that start with "kdd.": "kdd.db" passes, Qt's own "qt.*" categories do
    // not.
    return category && std::strncmp(category, "kdd.", 4) == 0;
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&logMutex);
        if (installed && isOwnCategory(context.category) && type != QtDebugMsg)
            installed->write(type, context.category, text);
        // Read under the lock but called after it is released, so the next handler runs outside
        // logMutex.
        next = previousHandler;
    }
    if (next)
        next(type, context, text);
}

} // namespace

LogFile::LogFile(const ProgramFolder &folder, qint64 limitBytes)
    : m_path(folder.runPath() + QStringLiteral("log/kddprint.log")), m_limit(limitBytes)
{
    QMutexLocker lock(&logMutex);
    if (!installed)
        previousHandler = qInstallMessageHandler(handleMessage);
    installed = this;
}

LogFile::~LogFile()
{
    QMutexLocker lock(&logMutex);
    // Only the installed instance restores the handler; an instance that a later one replaced does
    // nothing here.
    if (installed != this)
        return;
    installed = nullptr;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void LogFile::write(QtMsgType type, const char *category, const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                             + QLatin1Char(' ') + QLatin1Char(levelLetter(type)) + QLatin1Char(' ')
                             + QString::fromLatin1(category) + QStringLiteral(": ") + flat + QLatin1Char('\n'))
                                .toUtf8();

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QFileInfo info(m_path);
    // With the 512 KiB default (524,288 bytes), a 524,000-byte file and a 400-byte line give
    // 524,400, so the file becomes the .1 file before the line is appended to a new one.
    if (info.exists() && info.size() + line.size() > m_limit) {
        QFile::remove(olderPath());
        QFile::rename(m_path, olderPath());
    }
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

} // namespace kdd
