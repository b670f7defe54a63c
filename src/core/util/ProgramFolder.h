#pragma once

#include <QString>
#include <QStringList>

namespace kdd {

// The folder the program's data lives in, holding Data/EPData.ini, config/
// and Image/. Everything that touches those files takes one of these, so
// tests can run on a temporary copy.
class ProgramFolder
{
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString &root);

    // The folder of the running executable.
    static ProgramFolder ofExecutable();

    // Where the running program keeps its data: the folder given with
    // --data-dir DIR; else the executable's own folder when it holds the
    // database (a build, or a copy run from a folder of its own); else, for
    // an installed program, the user's data folder. A data folder is filled
    // from the delivered files, file by file, never replacing one that
    // exists. On failure problem gets a Chinese text and the result is null.
    static ProgramFolder locate(const QStringList &arguments, QString *problem = nullptr);
    // The same with the --data-dir value already read (empty: none given).
    static ProgramFolder locateDataDir(const QString &dataDir, QString *problem = nullptr);
    // The value of --data-dir DIR or --data-dir=DIR, empty without one.
    static QString dataDirArgument(const QStringList &arguments);
    // $XDG_DATA_HOME/kddprint, by default ~/.local/share/kddprint.
    static QString userDataFolder();
    // The pristine delivered folder beside the executable: share/kddprint/
    // delivered of an installed program, delivered/ of a build; empty when
    // there is none.
    static QString deliveredFolder();
    // Copies every file under from to the same place under to unless it is
    // there already; each copy is written under a temporary name and
    // renamed, so an interrupted first start never leaves half a database.
    static bool fillMissing(const QString &from, const QString &to, QString *problem = nullptr);

    bool isNull() const { return m_root.isEmpty(); }
    // The folder with a trailing separator.
    QString runPath() const { return m_root; }
    QString dataFile() const { return m_root + QStringLiteral("Data/EPData.ini"); }
    QString configDir() const { return m_root + QStringLiteral("config/"); }
    QString imageDir() const { return m_root + QStringLiteral("Image/"); }
    QString configFile(const QString &name) const { return configDir() + name; }
    QString imageFile(const QString &name) const { return imageDir() + name; }

private:
    QString m_root;
};

} // namespace kdd
