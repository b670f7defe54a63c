#pragma once

#include "core/util/IniFile.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kdd {

class ProgramFolder;

// ImportLog.txt in the program folder: an INI file with the sections LOG
// (skipped rows), ERR (rows that could not be saved) and INFO (the
// summary). Entries are keyed "N" + a running number shared by LOG and ERR.
// Entries are kept in memory and written whole by flush(), so a log of
// thousands of rows costs a few writes rather than one per row.
class ImportLog
{
public:
    static QString pathIn(const ProgramFolder &folder);

    explicit ImportLog(const QString &path);

    const QString &path() const { return m_ini.path(); }
    // Erases the three sections and restarts the numbering.
    bool begin();
    void skipped(const QString &text);
    void failed(const QString &text);
    // Writes the entries so far; false when the file could not be written.
    bool flush();
    // Writes the entries and the summary.
    bool finish(const QString &summary);

    int entries() const { return m_number; }

private:
    bool write(const QString *summary);

    IniFile m_ini;
    QList<QPair<QString, QString>> m_log;
    QList<QPair<QString, QString>> m_err;
    int m_number = 0;
    bool m_dirty = false;
};

} // namespace kdd
