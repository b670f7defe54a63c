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
// old one), under a lock file beside it: the write reads the file afresh, so
// keys another program wrote meanwhile are kept.
//
// A file keeps its encoding: one older installations wrote in GBK is read
// as GBK (see decodeUtf8OrGbk) and written in GBK, a UTF-8 one stays UTF-8.
// Every write is checked to read back as written: a UTF-8 text the reader
// could take for GBK gets a byte order mark, and a text GBK cannot hold
// (emoji, rare characters) turns a GBK file into UTF-8 with a byte order
// mark rather than losing characters.
class IniFile
{
public:
    // Reads the file; a missing or unreadable file reads as a file without keys.
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    enum class Encoding { Utf8, Utf8WithBom, Gbk };
    Encoding encoding() const { return m_encoding; }
    bool wasGbk() const { return m_encoding == Encoding::Gbk; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // Every key of the section with its value, in file order (a repeated
    // key appears each time; readString gives the first).
    QList<QPair<QString, QString>> values(const QString &section) const;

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
    // The bytes text is stored as in a file of that encoding: they read
    // back as text (see the class comment).
    static QByteArray encode(const QString &text, Encoding encoding);

    // Removes the "<file>.lock" files in folder that programs killed while
    // writing left behind; a lock a running program holds stays. Returns
    // how many were removed.
    static int clearStaleLocks(const QString &folder);

private:
    void load();
    void parse(const QString &text);
    // Locks the file, reads it again, applies edit to the lines and writes
    // them; on failure the object keeps what it held before.
    bool change(const std::function<void()> &edit);
    static bool writeUnlocked(const QString &path, const QString &text, Encoding encoding);
    int findSection(const QString &section) const;         // index of the header line, -1
    int sectionEnd(int headerLine) const;                    // index after the section's last line
    int findKey(int headerLine, const QString &key) const;   // line index, -1
    bool save(const QStringList &lines);

    QString m_path;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
    Encoding m_encoding = Encoding::Utf8;
};

} // namespace kdd
