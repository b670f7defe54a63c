#pragma once

#include "core/util/ProgramFolder.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kdd {

class Database;

// What a design visit changes of one template, as it was when the visit
// first showed the template: its print item rows, its whole-print settings
// (offsets, feed direction, entry surface size, changed through the offset
// window the visit opens) and the bytes of its layout INI (or that there
// was none).
struct TemplateSnapshot
{
    int templateId = 0;
    QStringList columns;                 // of ckControl, as the database names them
    QVector<QVector<QVariant>> rows;     // in the order the rows were made
    QVariantList wholePrint;             // XMove, YMove, HVPrint, TWidth, THeight; empty without a row
    bool layoutExisted = false;
    QByteArray layoutBytes;
};

// The way back for design mode: every change is stored at once, so the
// state of each template is kept when design mode first shows it, and can
// be put back exactly — the rows in one transaction, the layout INI
// rewritten atomically (or removed when there was none).
class DesignUndo
{
public:
    DesignUndo(Database &db, const ProgramFolder &folder) : m_db(db), m_folder(folder) {}

    // Keeps the template's state unless it is kept already. Throws DbError.
    void remember(int templateId);
    // Keeps the state of every template (before a window that may change
    // any of them, such as the offset window). Throws DbError.
    void rememberAll();
    bool remembers(int templateId) const { return m_snapshots.contains(templateId); }

    // The templates whose rows or layout differ from what was kept.
    // Throws DbError.
    QList<int> changedTemplates();
    bool hasChanges() { return !changedTemplates().isEmpty(); }

    // Puts every changed template back. Throws DbError (the rows of that
    // template stay as they were before the attempt); false when a layout
    // file could not be written or removed.
    bool restore();

    // Reads the current state of a template (also for tests).
    static TemplateSnapshot capture(Database &db, const ProgramFolder &folder, int templateId);

private:
    bool differs(const TemplateSnapshot &kept);
    void restoreRows(const TemplateSnapshot &kept);
    bool restoreLayout(const TemplateSnapshot &kept);

    Database &m_db;
    ProgramFolder m_folder;
    QMap<int, TemplateSnapshot> m_snapshots;
};

} // namespace kdd
