#include "ImportLog.h"

#include "core/util/ProgramFolder.h"

#include <QRegularExpression>

namespace kdd {

namespace {

const QString kLog = QStringLiteral("LOG");
const QString kErr = QStringLiteral("ERR");
const QString kInfo = QStringLiteral("INFO");

// An INI value is one line: line breaks from multi-line cells become blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The summary as one line: its lines joined as they read, with no blank
// where a line break was ("成功！ 其中跳过了" would read as a gap).
QString summaryLine(const QString &text)
{
    QString out;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))))
        out += line.trimmed();
    return out;
}

} // namespace

QString ImportLog::pathIn(const ProgramFolder &folder)
{
    return folder.runPath() + QStringLiteral("ImportLog.txt");
}

ImportLog::ImportLog(const QString &path)
    : m_ini(path)
{
}

bool ImportLog::begin()
{
    m_log.clear();
    m_err.clear();
    m_number = 0;
    m_dirty = false;
    return m_ini.replaceSections({{kLog, {}}, {kErr, {}}, {kInfo, {}}});
}

void ImportLog::skipped(const QString &text)
{
    m_log.append({QStringLiteral("N%1").arg(++m_number), oneLine(text)});
    m_dirty = true;
}

void ImportLog::failed(const QString &text)
{
    m_err.append({QStringLiteral("N%1").arg(++m_number), oneLine(text)});
    m_dirty = true;
}

bool ImportLog::flush()
{
    return !m_dirty || write(nullptr);
}

bool ImportLog::finish(const QString &summary)
{
    return write(&summary);
}

bool ImportLog::write(const QString *summary)
{
    QList<IniFile::SectionValues> sections{{kLog, m_log}, {kErr, m_err}};
    if (summary)
        sections.append({kInfo, {{QStringLiteral("MessageInfo"), summaryLine(*summary)}}});
    if (!m_ini.replaceSections(sections))
        return false;
    m_dirty = false;
    return true;
}

} // namespace kdd
