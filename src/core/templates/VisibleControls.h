#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kdd {

class Database;
class ProgramFolder;

// The input boxes a template's layout shows (by control name, any letter
// case). What is not shown is neither printed nor filled by the mobile rule.
class VisibleControls
{
public:
    VisibleControls() = default;
    explicit VisibleControls(const QStringList &names)
    {
        for (const QString &n : names)
            insert(n);
    }

    bool contains(const QString &name) const { return m_names.contains(name.toLower()); }
    void insert(const QString &name) { m_names.insert(name.toLower()); }
    void remove(const QString &name) { m_names.remove(name.toLower()); }
    bool isEmpty() const { return m_names.isEmpty(); }

    // The boxes the layout INI of a template shows: every input the label
    // dictionary names whose placement is visible. Throws DbError.
    static VisibleControls ofTemplate(Database &db, const ProgramFolder &folder, int templateId);

private:
    QSet<QString> m_names;
};

} // namespace kdd
