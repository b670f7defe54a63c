#pragma once

#include <QString>

namespace kdd {

// The folder the program runs from, holding Data/EPData.ini, config/ and
// Image/. Everything that touches those files takes one of these, so tests
// can run on a temporary copy.
class ProgramFolder
{
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString &root);

    // The folder of the running executable.
    static ProgramFolder ofExecutable();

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
