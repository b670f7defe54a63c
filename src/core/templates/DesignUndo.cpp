#include "DesignUndo.h"

#include "BillKinds.h"
#include "core/storage/ColumnTable.h"
#include "core/storage/Database.h"
#include "core/util/AtomicFile.h"
#include "core/util/TextUtils.h"

#include <QFile>
#include <QSqlDatabase>
#include <QStringDecoder>

namespace kdd {

namespace {

// Cells compare by their text: a NULL and an empty text, or 12 and 12.0,
// print the same and count as unchanged.
bool sameRows(const QVector<QVector<QVariant>> &a, const QVector<QVector<QVariant>> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a.at(r).size() != b.at(r).size())
            return false;
        for (qsizetype c = 0; c < a.at(r).size(); ++c)
            if (a.at(r).at(c).toString() != b.at(r).at(c).toString())
                return false;
    }
    return true;
}

// A layout file's lines as the INI class reads them: UTF-8, or GBK when the
// bytes are not UTF-8; line ends and a final line break do not matter.
QString layoutText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromGbk(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The columns a snapshot read, in its order: every column of the table,
// those design mode never writes (CtlFontColor) among them, so a restore
// puts back exactly what was there, NULLs included.
ColumnTable<QVector<QVariant>> snapshotColumns(const QStringList &names)
{
    QList<ColumnTable<QVector<QVariant>>::Column> columns;
    for (qsizetype i = 0; i < names.size(); ++i)
        columns.append({names.at(i), [i](const QVector<QVariant> &row) { return row.value(i); }, {}});
    return ColumnTable<QVector<QVariant>>(QStringLiteral("ckControl"), columns);
}

} // namespace

TemplateSnapshot DesignUndo::capture(Database &db, const ProgramFolder &folder, int templateId)
{
    TemplateSnapshot s;
    s.templateId = templateId;
    const RowSet rows = db.openQuery(
        QStringLiteral("select * from ckControl where CheckTypeID=? order by rowid"), {templateId});
    s.columns = rows.columns();
    for (int r = 0; r < rows.recordCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < s.columns.size(); ++c)
            row << rows.at(r, c);
        s.rows << row;
    }
    const RowSet type = db.openQuery(
        QStringLiteral("select XMove, YMove, HVPrint, TWidth, THeight from CKTypeTable where CheckTypeID=?"),
        {templateId});
    if (!type.eof())
        for (int c = 0; c < type.columns().size(); ++c)
            s.wholePrint << type.at(0, c);
    QFile layout(layoutIniPath(folder, templateId));
    s.layoutExisted = layout.exists();
    if (s.layoutExisted && layout.open(QIODevice::ReadOnly))
        s.layoutBytes = layout.readAll();
    return s;
}

void DesignUndo::remember(int templateId)
{
    if (templateId <= 0 || m_snapshots.contains(templateId))
        return;
    m_snapshots.insert(templateId, capture(m_db, m_folder, templateId));
}

void DesignUndo::rememberAll()
{
    const RowSet ids = m_db.openQuery(QStringLiteral("select CheckTypeID from CKTypeTable"));
    for (int r = 0; r < ids.recordCount(); ++r)
        remember(ids.at(r, 0).toInt());
}

bool DesignUndo::differs(const TemplateSnapshot &kept)
{
    const TemplateSnapshot now = capture(m_db, m_folder, kept.templateId);
    if (!sameRows(kept.rows, now.rows))
        return true;
    if (!sameRows({kept.wholePrint.toVector()}, {now.wholePrint.toVector()}))
        return true;
    if (kept.layoutExisted != now.layoutExisted)
        return true;
    if (kept.layoutBytes == now.layoutBytes)
        return false;
    // The same lines written back in another encoding or with other line
    // ends (a file of older installations is rewritten in UTF-8): unchanged.
    return layoutText(kept.layoutBytes) != layoutText(now.layoutBytes);
}

QList<int> DesignUndo::changedTemplates()
{
    QList<int> changed;
    for (const TemplateSnapshot &kept : std::as_const(m_snapshots))
        if (differs(kept))
            changed << kept.templateId;
    return changed;
}

void DesignUndo::restoreRows(const TemplateSnapshot &kept)
{
    Database::Transaction transaction(m_db);
    m_db.execCommand(QStringLiteral("delete from ckControl where CheckTypeID=?"), {kept.templateId});
    if (!kept.rows.isEmpty()) {
        const ColumnTable<QVector<QVariant>> columns = snapshotColumns(kept.columns);
        Database::Statement insert(m_db, columns.insertStatement());
        for (const QVector<QVariant> &row : kept.rows)
            insert.exec(columns.values(row));
    }
    if (kept.wholePrint.size() == 5)
        m_db.execCommand(QStringLiteral("update CKTypeTable set XMove=?, YMove=?, HVPrint=?, TWidth=?, THeight=? "
                                        "where CheckTypeID=?"),
                         kept.wholePrint + QVariantList{kept.templateId});
    transaction.commit();
}

bool DesignUndo::restoreLayout(const TemplateSnapshot &kept)
{
    const QString path = layoutIniPath(m_folder, kept.templateId);
    if (!kept.layoutExisted)
        return !QFile::exists(path) || QFile::remove(path);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == kept.layoutBytes)
        return true;
    return writeFileAtomically(path, kept.layoutBytes);
}

bool DesignUndo::restore()
{
    bool filesWritten = true;
    for (int id : changedTemplates()) {
        const TemplateSnapshot &kept = m_snapshots[id];
        restoreRows(kept);
        filesWritten = restoreLayout(kept) && filesWritten;
    }
    return filesWritten;
}

} // namespace kdd
