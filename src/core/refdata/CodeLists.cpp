/*
 * Manages the DMTable code lists and the enabled templates of CKTypeTable through Database. A row
 * with CheckTypeID 0 is common to all templates. Reads merge a template's own rows with the common
 * ones, while hasOwnValue, add, change and remove look only at the template's own rows. List and
 * template names are compared trimmed on the stored side, while values are compared exactly. add
 * and change each run their steps inside one transaction.
 */
#include "CodeLists.h"

#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

namespace kdd {

const QString CodeLists::AllTemplates = QStringLiteral("<适用所有单据>");

bool CodeLists::isOffered(const QString &listName)
{
    // Every list except 主要银行全称 is offered.
    return listName != QStringLiteral("主要银行全称");
}

QList<TemplateChoice> CodeLists::enabledTemplates()
{
    RowSet rows = m_db.openQuery(QStringLiteral(
        "Select distinct TypeName,CheckTYpeID From CKTypeTable where visiable='启用' order by TypeName collate GBK"));
    QList<TemplateChoice> out;
    // Rows whose template name is blank are skipped.
    for (; !rows.eof(); rows.next()) {
        const QString name = rows.text(QStringLiteral("TypeName"));
        if (!trimBlanks(name).isEmpty())
            out.append({name, rows.integer(QStringLiteral("CheckTypeID"))});
    }
    return out;
}

int CodeLists::templateIdByName(const QString &name)
{
    const QVariant id = m_db.scalar(
        QStringLiteral("Select CheckTypeID From CKTypeTable where visiable='启用' and rtrim(ltrim(TypeName))=?"),
        {trimBlanks(name)});
    // An unknown or disabled template name gives 0, the id used by the common rows. For example,
    // listNames(0) then returns only the common lists.
    return id.isValid() ? id.toInt() : 0;
}

QStringList CodeLists::listNames(int templateId)
{
    return m_db
        .openQuery(QStringLiteral("Select distinct DMname From DMTable where CheckTypeID=? or CheckTypeID=0 order by DMname collate GBK"),
                   {templateId})
        .columnTexts();
}

QStringList CodeLists::values(int templateId, const QString &listName)
{
    return m_db
        .openQuery(QStringLiteral("Select distinct DMValue From DMTable where CheckTypeID in(?,0)"
                                  " and rtrim(ltrim(DMname))=? order by DMValue collate GBK"),
                   {templateId, listName})
        .columnTexts();
}

bool CodeLists::hasOwnValue(int templateId, const QString &listName, const QString &value)
{
    // Unlike values, only the template's own rows are searched, so a value held only in a common
    // row counts as absent.
    return !m_db.openQuery(QStringLiteral("Select distinct DMValue From DMTable where CheckTypeID=?"
                                          " and rtrim(ltrim(DMname))=? and DMvalue=?"),
                           {templateId, listName, value})
                .isEmpty();
}

CodeLists::AddResult CodeLists::add(int templateId, const QString &listName, const QString &value)
{
    Database::Transaction transaction(m_db);
    // A common row with the same value does not stop the insert; only the template's own duplicate
    // does.
    if (hasOwnValue(templateId, listName, value))
        return AddResult::AlreadyThere;
    m_db.execCommand(QStringLiteral("insert into DMTable (CheckTypeID,DMname,DMvalue) values(?,?,?)"),
                     {templateId, listName, value});
    // Reading the row back is what tells Added from NotStored; the command's row count is not
    // used.
    const bool stored = hasOwnValue(templateId, listName, value);
    transaction.commit();
    return stored ? AddResult::Added : AddResult::NotStored;
}

CodeLists::ChangeResult CodeLists::change(int templateId, const QString &listName, const QString &oldValue,
                                          const QString &newValue)
{
    Database::Transaction transaction(m_db);
    m_db.execCommand(QStringLiteral("update DMTable set DMvalue=? where CheckTypeID=?"
                                    " and rtrim(ltrim(DMname))=? and DMvalue=?"),
                     {newValue, templateId, listName, oldValue});
    // Changed is reported whenever the template now holds newValue as its own, which also covers a
    // newValue it already had before the update.
    if (hasOwnValue(templateId, listName, newValue)) {
        transaction.commit();
        return ChangeResult::Changed;
    }
    // The old value was a common one: leave it to the other templates.
    m_db.execCommand(QStringLiteral("Insert into DMTable (DMname,DMvalue,CheckTypeid) values(?,?,?)"),
                     {listName, newValue, templateId});
    transaction.commit();
    return ChangeResult::CopiedForTemplate;
}

bool CodeLists::remove(int templateId, const QString &listName, const QString &value)
{
    // Common rows are never deleted here. Removing a common value for template 5 deletes nothing,
    // yet still returns true because the template has no own row holding it.
    m_db.execCommand(QStringLiteral("delete from DMTable  where CheckTypeID=?"
                                    " and rtrim(ltrim(DMname))=? and DMvalue=?"),
                     {templateId, listName, value});
    return !hasOwnValue(templateId, listName, value);
}

} // namespace kdd
