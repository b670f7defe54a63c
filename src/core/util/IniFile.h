#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>

#include <functional>

namespace kdd {

// A Windows-style INI file: [section] headers and key=value lines.
// Sections and keys compare without regard to case; lines the class does not
// understand (comments, garbage) are kept as they are. Every write goes to
// disk at once and atomically (a new file is written, then renamed over the
// old one), in UTF-8, under a lock file beside it: the write reads the file
// afresh, so keys another program wrote meanwhile are kept. A file older
// installations wrote in GBK is read as GBK (see decodeUtf8OrGbk).
class IniFile
{
public:
    // Reads the file; a missing or unreadable file reads as a file without keys.
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    bool wasGbk() const { return m_wasGbk; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Each returns false when the file could not be written; the file on
    // disk is then unchanged and so is this object.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeValues(const QString &section, const QList<QPair<QString, QString>> &values);
    bool removeKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);
    // Gives each named section exactly the keys listed, in order (an empty
    // list removes the section), in one write: logs with thousands of
    // entries are written whole instead of key by key.
    using SectionValues = QPair<QString, QList<QPair<QString, QString>>>;
    bool replaceSections(const QList<SectionValues> &sections);

    // The whole file as text, and replacing it whole (template packages
    // carry layout files as text).
    QString text() const;
    static bool writeText(const QString &path, const QString &text);

private:
    void load();
    void parse(const QString &text);
    // Locks the file, reads it again, applies edit to the lines and writes
    // them; on failure the object keeps what it held before.
    bool change(const std::function<void()> &edit);
    static bool writeUnlocked(const QString &path, const QString &text);
    int findSection(const QString &section) const;         // index of the header line, -1
    int sectionEnd(int headerLine) const;                    // index after the section's last line
    int findKey(int headerLine, const QString &key) const;   // line index, -1
    bool save(const QStringList &lines);

    QString m_path;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
    bool m_wasGbk = false;
};

} // namespace kdd
