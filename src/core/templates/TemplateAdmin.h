#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace kdd {

class Database;
class ProgramFolder;

// One line of the template management list.
struct TemplateListRow
{
    int id = 0;
    QString typeName;
    QString visiable;
    QString isDefault;
};

// What deleting a template needs to know about it.
struct TemplateDeletion
{
    int id = 0;
    QString typeName;
    QString imgFile;
    // Empty when the TypeName names no bill kind with a code.
    QString iniName;
};

// The files a deletion removed or kept.
struct TemplateFilesResult
{
    bool pictureRemoved = false;
    bool pictureShared = false;    // kept: another template shows it
    bool pictureRefused = false;   // kept: its name points outside Image/
    bool layoutRemoved = false;
};

// The data work of template management: listing, hiding and showing,
// choosing the default template and deleting templates with their print
// items, picture and layout file. Statements throw DbError.
class TemplateAdmin
{
public:
    static inline const QString Enabled = QStringLiteral("启用");
    static inline const QString Hidden = QStringLiteral("停用隐藏");
    static inline const QString DefaultMark = QStringLiteral("默认");

    explicit TemplateAdmin(Database &db) : m_db(db) {}

    // Every template by TypeName; only the enabled ones when visibleOnly.
    QVector<TemplateListRow> list(bool visibleOnly);

    // Sets Visiable of each template, in the order given.
    void setVisible(const QList<int> &ids, bool visible);

    // Makes the template the only default one and shows it. Nothing
    // changes (and false returns) when there is no such template.
    bool setDefault(int id);

    // The template row deletion works on; nullopt without one.
    std::optional<TemplateDeletion> deletionTarget(int id);

    // Removes the print items and the template row together.
    void deleteRows(int id);

    // Removes the picture (unless another remaining template names it or
    // its name leaves Image/) and the layout file. Run after deleteRows.
    // Files that cannot be removed are passed over.
    TemplateFilesResult deleteFiles(const ProgramFolder &folder, const TemplateDeletion &target);

    // The path of a picture name inside Image/, or empty when the name is
    // empty or reaches outside that folder.
    static QString picturePath(const ProgramFolder &folder, const QString &imgFile);

private:
    bool pictureInUse(const QString &imgFile);

    Database &m_db;
};

} // namespace kdd
