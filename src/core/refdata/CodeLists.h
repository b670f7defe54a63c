#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kdd {

class Database;

// A template the code list window can choose: its display name and number.
struct TemplateChoice
{
    QString name;
    int checkTypeId = 0;
};

// The code lists behind the entry window's drop-downs (DMTable). A value
// belongs to one template or, with template number 0, to all of them; a
// template's list is the union of its own values and the common ones.
// Every operation throws DbError; the window decides what to show.
class CodeLists
{
public:
    // The chooser's first item, standing for template number 0.
    static const QString AllTemplates;
    // Lists the window never offers ("主要银行全称" belongs to bank bills).
    static bool isOffered(const QString &listName);

    explicit CodeLists(Database &db) : m_db(db) {}

    // Enabled templates by name, blank names left out.
    QList<TemplateChoice> enabledTemplates();
    // Number of the enabled template with this name (compared trimmed);
    // 0 when there is none, so AllTemplates gives 0.
    int templateIdByName(const QString &name);

    // Names of the lists the template sees (its own and the common ones).
    QStringList listNames(int templateId);
    // The list's values for the template, own and common, each once.
    QStringList values(int templateId, const QString &listName);
    // Whether the template itself (not the common values) has the value.
    bool hasOwnValue(int templateId, const QString &listName, const QString &value);

    enum class AddResult { Added, AlreadyThere, NotStored };
    // Only the template's own values count as duplicates: a common value of
    // the same text may be added for one template.
    AddResult add(int templateId, const QString &listName, const QString &value);

    enum class ChangeResult { Changed, CopiedForTemplate };
    // A value the template does not own (a common one) stays as it is and
    // the new text is added as the template's own value instead.
    ChangeResult change(int templateId, const QString &listName, const QString &oldValue,
                        const QString &newValue);

    // Deletes the template's own value. True when the template no longer
    // owns it afterwards — also when it never did (a common value seen from
    // a template is not deleted, and still shows).
    bool remove(int templateId, const QString &listName, const QString &value);

private:
    Database &m_db;
};

} // namespace kdd
