#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kdd {

class Database;

// One row of CKTypeTable.
struct TemplateRow
{
    int id = 0;
    QString typeName;
    QString typeDescribe;
    int xMove = 0;
    int yMove = 0;
    int tHeight = 420;
    int tWidth = 780;
    QString hvPrint;
    QString imgFile;
    QString visiable;
    QString checkBoxs;
    QString isDefault;

    // Only the text "1" feeds the paper sideways.
    bool landscape() const { return hvPrint == QLatin1String("1"); }
    // The picture file inside Image/.
    QString pictureFileName() const;
};

// One row of ckControl: where and how one item prints.
struct PrintItemRow
{
    QString ctlName;
    double ctlX = 0;              // 0.1 mm
    double ctlY = 0;
    QString fontName;
    int fontSize = 0;             // points
    QString fontColor;            // decimal Windows colour number, as stored
    int bold = 0;
    int italic = 0;
    int underline = 0;
    QString fitParam;             // cell pitch in 0.1 mm, or empty
    QString breakNum;             // characters per line, or not digits
    int breakFontSize = 0;
};

// The result of looking for the default waybill template.
struct DefaultTemplateLookup
{
    enum class Status { Found, NoneSet, DatabaseError };
    int id = 0;
    Status status = Status::NoneSet;
};

// The template queries shared by the entry window, design mode and the print
// engine. Every call reads the database afresh: a change saved in design
// mode or calibration shows at the next call. Calls whose failures the
// program swallows say so; the others throw DbError.
class TemplateStore
{
public:
    explicit TemplateStore(Database &db) : m_db(db) {}

    // Data part of getDefaultDHDID: the first row marked "默认" among the
    // waybill templates (a database error counts as no template, reported
    // apart so the caller can stay silent).
    DefaultTemplateLookup getDefaultDHDID();
    // TypeDescribe of the template; empty when there is none or on error.
    QString getDefaultNameById(int id);
    // The waybill template showing describe (compared trimmed), or current
    // when none does or the database fails.
    int getCheckTypeIDByDescribe(const QString &describe, int current);
    // HVPrint as text; empty without a row or on error.
    QString getHXPaperIn(int id);

    // The template row; nullopt without one. Throws DbError.
    std::optional<TemplateRow> templateRow(int id);
    // CheckBoxs of the template; nullopt without a row or on error.
    std::optional<QString> checkBoxs(int id);
    // The print item row (name compared without regard to case); nullopt
    // without one. Throws DbError.
    std::optional<PrintItemRow> printItem(int id, const QString &itemName);
    // Every print item row of the template, in stored order. Throws DbError.
    QList<PrintItemRow> printItems(int id);

    // Entry window chooser: enabled templates of kind with either
    // parenthesis, by TypeDescribe. Empty on error.
    QStringList loadTypeNameList(const QString &kind);
    // Design mode chooser: enabled "快递单(" templates, ASCII parenthesis only.
    QStringList designTypeNameList();

    // CtlName of every NameDict row of every kind (the names the layout
    // positions). Empty on error.
    QStringList nameDictControlNames();
    // ALoadCheckItems: the waybill labels by ShowOrd. Empty on error.
    QStringList ALoadCheckItems();
    // The control name NameDict gives the label (trimmed) of a waybill item;
    // empty when there is none or on error.
    QString controlNameForLabel(const QString &label);

private:
    QStringList firstColumn(const QString &sql, const QVariantList &params);

    Database &m_db;
};

// Splits CheckBoxs into the captions of the tick options: trimmed, cut at
// every comma, empty pieces kept, so "" gives one empty caption and "a,b,"
// gives three.
QStringList tickOptionCaptions(const QString &checkBoxs);

} // namespace kdd
