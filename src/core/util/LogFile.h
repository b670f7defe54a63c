#pragma once

#include <QString>
#include <QtGlobal>

namespace kdd {

class ProgramFolder;

// Writes the program's log lines (categories "kdd.*", see Log.h) to
// log/kddprint.log in the program folder, so that a failed save at a
// seller's desk can be diagnosed afterwards. The file is kept small: past
// the size limit it becomes kddprint.log.1 (replacing the older one) and a
// new file starts. Messages also go on to the handler that was installed
// before (standard error). One instance is installed at a time, by the
// program and the command-line programs at start; the destructor restores
// the previous handler. A folder that cannot be written loses the lines,
// never the program.
class LogFile
{
public:
    static constexpr qint64 DefaultLimit = 512 * 1024;

    explicit LogFile(const ProgramFolder &folder, qint64 limitBytes = DefaultLimit);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    const QString &path() const { return m_path; }
    // The file the previous lines went to after rotation.
    QString olderPath() const { return m_path + QStringLiteral(".1"); }

    // Appends one line "time level category: text" (line breaks in the
    // text become blanks), rotating first when the file would grow past
    // the limit.
    void write(QtMsgType type, const char *category, const QString &text);

private:
    QString m_path;
    qint64 m_limit;
};

} // namespace kdd
