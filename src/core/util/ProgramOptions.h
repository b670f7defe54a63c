#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

// What the program's command line asks for. Qt's own options (-platform,
// -display, -style …) are left to Qt and count as known.
struct ProgramOptions
{
    bool help = false;          // -h, --help: print the usage and end
    bool checkFolder = true;    // --no-folder-check turns the archive check off
    bool splash = true;         // --no-splash starts without the splash window
    QString dataDir;            // --data-dir DIR: where the data lives (empty: found as usual)
    QStringList unknown;        // options and arguments the program does not take
};

// args without the program name, as the user typed them.
ProgramOptions parseProgramOptions(const QStringList &args);

// The usage text of --help.
QString programUsage();

// The message for options the program does not take.
QString unknownOptionsMessage(const QStringList &unknown);

} // namespace kdd
