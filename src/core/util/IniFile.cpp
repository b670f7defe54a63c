#include "IniFile.h"

#include "AtomicFile.h"
#include "Log.h"
#include "TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

namespace kdd {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The name of a "[name]" header, or a null string for any other line.
QString headerName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        // Windows drops one pair of surrounding double quotes.
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return !key->isEmpty();
}

// Writers of one file take turns: each holds "<file>.lock" while it reads
// the file afresh, changes it and puts the new file in place, so two
// programs writing at the same moment both keep their keys. A lock left by
// a program that died is taken over at once (its process is gone) or after
// the stale time; a write waits at most kLockWait for the lock.
constexpr int kLockStaleMs = 10000;
constexpr int kLockWaitMs = 5000;

// The lock file's path; its folder is made first, as for the file itself.
QString lockPathFor(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path + QStringLiteral(".lock");
}

class WriteLock
{
public:
    explicit WriteLock(const QString &path)
        : m_lock(lockPathFor(path))
    {
        m_lock.setStaleLockTime(kLockStaleMs);
        m_locked = m_lock.tryLock(kLockWaitMs);
        if (!m_locked)
            qCWarning(lcFiles).noquote() << "INI file not written, no lock:" << path << "error" << int(m_lock.error());
    }
    bool locked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    load();
}

void IniFile::load()
{
    m_lines.clear();
    m_eol = QStringLiteral("\n");
    m_encoding = Encoding::Utf8;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    bool gbk = false;
    parse(decodeUtf8OrGbk(bytes, &gbk));
    m_encoding = gbk ? Encoding::Gbk : bytes.startsWith(kUtf8Bom) ? Encoding::Utf8WithBom : Encoding::Utf8;
}

void IniFile::parse(const QString &text)
{
    if (text.contains(QLatin1String("\r\n")))
        m_eol = QStringLiteral("\r\n");
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = normalised.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = headerName(m_lines.at(i));
        if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    int i = headerLine + 1;
    while (i < m_lines.size() && headerName(m_lines.at(i)).isNull())
        ++i;
    return i;
}

int IniFile::findKey(int headerLine, const QString &key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QString k;
        if (splitKeyLine(m_lines.at(i), &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int line = findKey(header, key);
    if (line < 0)
        return defaultValue;
    QString k, v;
    splitKeyLine(m_lines.at(line), &k, &v);
    return v;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString &line : m_lines) {
        const QString name = headerName(line);
        if (!name.isNull())
            out << name;
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k;
        if (splitKeyLine(m_lines.at(i), &k, nullptr))
            out << k;
    }
    return out;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeValues(section, {{key, value}});
}

bool IniFile::writeValues(const QString &section, const QList<QPair<QString, QString>> &values)
{
    // One pass over the file and one over the values, whatever their
    // number: moving every input of a layout writes thousands of keys.
    return change([&] {
        if (values.isEmpty())
            return;
        int header = findSection(section);
        if (header < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines << QString();
            m_lines << QLatin1Char('[') + section + QLatin1Char(']');
            header = int(m_lines.size()) - 1;
        }
        const int end = sectionEnd(header);
        // Folded key -> its line; of a repeated key the first, the one
        // readString gives.
        QHash<QString, int> existing;
        for (int i = header + 1; i < end; ++i) {
            QString k;
            if (splitKeyLine(m_lines.at(i), &k, nullptr) && !existing.contains(k.toCaseFolded()))
                existing.insert(k.toCaseFolded(), i);
        }
        QStringList added;
        QHash<QString, int> addedAt;
        for (const auto &kv : values) {
            const QString line = kv.first + QLatin1Char('=') + kv.second;
            const QString folded = kv.first.toCaseFolded();
            if (const auto it = existing.constFind(folded); it != existing.constEnd())
                m_lines[it.value()] = line;
            else if (const auto at = addedAt.constFind(folded); at != addedAt.constEnd())
                added[at.value()] = line;
            else {
                addedAt.insert(folded, int(added.size()));
                added << line;
            }
        }
        if (added.isEmpty())
            return;
        // After the section's last non-blank line, so blank separators stay.
        int insertAt = end;
        while (insertAt > header + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        m_lines = m_lines.mid(0, insertAt) + added + m_lines.mid(insertAt);
    });
}

QList<QPair<QString, QString>> IniFile::values(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (splitKeyLine(m_lines.at(i), &k, &v))
            out.append({k, v});
    }
    return out;
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    return change([&] {
        const int header = findSection(section);
        if (header < 0)
            return;
        const int line = findKey(header, key);
        if (line >= 0)
            m_lines.removeAt(line);
    });
}

bool IniFile::eraseSection(const QString &section)
{
    return change([&] {
        const int header = findSection(section);
        if (header >= 0)
            m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    });
}

bool IniFile::change(const std::function<void()> &edit)
{
    const QStringList before = m_lines;
    const QString eolBefore = m_eol;
    const Encoding encodingBefore = m_encoding;
    WriteLock lock(m_path);
    if (!lock.locked())
        return false;
    // What another program wrote since this object read the file stays.
    load();
    const QStringList read = m_lines;
    edit();
    // Nothing changed: nothing to write, and erasing from a file that is
    // not there does not make one.
    if (m_lines == read && (m_lines.isEmpty() || QFileInfo::exists(m_path)))
        return true;
    if (!save(m_lines)) {
        m_lines = before;
        m_eol = eolBefore;
        m_encoding = encodingBefore;
        return false;
    }
    return true;
}

bool IniFile::replaceSections(const QList<SectionValues> &sections)
{
    // Under the same lock and over what is on disk now, as every other
    // write: another writer's sections stay.
    return change([&] {
        QStringList lines = m_lines;
        for (const SectionValues &section : sections) {
            QStringList body;
            for (const auto &kv : section.second)
                body << kv.first + QLatin1Char('=') + kv.second;
            m_lines = lines;
            const int header = findSection(section.first);
            if (header >= 0) {
                const int end = sectionEnd(header);
                // Blank lines closing the section stay as separators.
                int keepFrom = end;
                while (keepFrom > header + 1 && lines.at(keepFrom - 1).trimmed().isEmpty())
                    --keepFrom;
                const QStringList tail = lines.mid(keepFrom, end - keepFrom);
                QStringList replacement;
                if (!body.isEmpty())
                    replacement << lines.at(header) << body << tail;
                lines = lines.mid(0, header) + replacement + lines.mid(end);
            } else if (!body.isEmpty()) {
                if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                    lines << QString();
                lines << QLatin1Char('[') + section.first + QLatin1Char(']') << body;
            }
        }
        m_lines = lines;
    });
}

QString IniFile::text() const
{
    return m_lines.isEmpty() ? QString() : m_lines.join(m_eol) + m_eol;
}

bool IniFile::save(const QStringList &lines)
{
    const QString content = lines.isEmpty() ? QString() : lines.join(m_eol) + m_eol;
    if (writeUnlocked(m_path, content, m_encoding))
        return true;
    qCWarning(lcFiles).noquote() << "INI file not written:" << m_path;
    return false;
}

bool IniFile::writeText(const QString &path, const QString &text)
{
    WriteLock lock(path);
    return lock.locked() && writeUnlocked(path, text, Encoding::Utf8);
}

QByteArray IniFile::encode(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Gbk) {
        const QByteArray gbk = toGbk(text);
        if (fromGbk(gbk) == text && decodeUtf8OrGbk(gbk) == text)
            return gbk;
        // Characters GBK cannot hold: UTF-8, marked so it is never taken
        // for GBK.
        return kUtf8Bom + text.toUtf8();
    }
    const QByteArray utf8 = text.toUtf8();
    if (encoding == Encoding::Utf8WithBom || decodeUtf8OrGbk(utf8) != text)
        return kUtf8Bom + utf8;
    return utf8;
}

int IniFile::clearStaleLocks(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        // Taking the lock succeeds only when its owner is gone (or it has
        // been held past the stale time); unlocking removes the file.
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(kLockStaleMs);
        if (lock.tryLock(0)) {
            lock.unlock();
            ++removed;
        }
    }
    return removed;
}

bool IniFile::writeUnlocked(const QString &path, const QString &text, Encoding encoding)
{
    return writeFileAtomically(path, encode(text, encoding));
}

} // namespace kdd
