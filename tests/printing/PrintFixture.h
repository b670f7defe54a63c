/*
 * Writes template and item rows for printing tests straight into CKTypeTable and ckControl.
 * putTemplate clears the template and all its items before inserting, so it goes first. Each
 * putItem then replaces one item by name, so writing the same spec twice leaves one row.
 */
#pragma once

// Template and print item rows written into a test database.

#include "core/storage/Database.h"

#include <QString>

namespace kdd::test {

// One ckControl row, with x and y in tenths of a millimetre. fitParam and breakNum are kept as
// text so tests can store malformed values.
struct ItemSpec
{
    QString name;
    double x = 0;
    double y = 0;
    int fontSize = 10;
    QString fitParam;
    QString breakNum;
    QString fontName = QStringLiteral("宋体");
    QString color;
    int bold = 0;
};

inline void putTemplate(Database &db, int id, const QString &typeName, const QString &describe, int xMove = 0,
                        int yMove = 0, const QVariant &hvPrint = 0, const QString &checkBoxs = {},
                        const QString &visiable = QStringLiteral("启用"), const QString &isDefault = QStringLiteral("0"))
{
    db.execCommand(QStringLiteral("delete from CKTypeTable where CheckTypeID=?"), {id});
    db.execCommand(QStringLiteral("delete from ckControl where CheckTypeID=?"), {id});
    db.execCommand(QStringLiteral("insert into CKTypeTable (CheckTypeID, TypeName, TypeDescribe, XMove, YMove, "
                                  "THeight, TWidth, HVPrint, ImgFile, Visiable, CheckBoxs, ShowOrd, IsDefault) "
                                  "values (?,?,?,?,?,420,780,?,'',?,?,0,?)"),
                   {id, typeName, describe, xMove, yMove, hvPrint, visiable, checkBoxs, isDefault});
}

// CtlCName repeats the name; italic, underline, break font size and order are stored as zero.
inline void putItem(Database &db, int id, const ItemSpec &s)
{
    db.execCommand(QStringLiteral("delete from ckControl where CheckTypeID=? and CtlName=?"), {id, s.name});
    db.execCommand(QStringLiteral("insert into ckControl (CheckTypeID, CtlName, CtlCName, CtlX, CtlY, CtlFontName, "
                                  "CtlFontSize, CtlFontColor, BreakFontSize, Bold, Italic, UnderLine, FitParam, "
                                  "BreakNum, ShowOrd) values (?,?,?,?,?,?,?,?,0,?,0,0,?,?,0)"),
                   {id, s.name, s.name, s.x, s.y, s.fontName, s.fontSize, s.color, s.bold, s.fitParam, s.breakNum});
}

} // namespace kdd::test
