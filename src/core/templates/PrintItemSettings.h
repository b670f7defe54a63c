#pragma once

#include "TemplateStore.h"

#include <QString>

#include <optional>

namespace kdd {

class Database;

// What the settings panel of design mode shows for one item: the boxes as
// the user left them, before the rules of storing turn them into a row.
struct PrintPanelValues
{
    double ctlX = 0;              // 0.1 mm; a fraction only when read so
    double ctlY = 0;
    QString fontName;             // blank: 宋体
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wordBreak = false;       // "必要时强制换行打印" ticked
    int wrapNum = 20;             // characters per line when wordBreak
    int breakFontSize = 10;
    bool fitPrint = false;        // "(邮编等)等宽打印" ticked
    int fitParam = 35;            // cell width in 0.1 mm when fitPrint
};

// The columns of one ckControl row as design mode writes them.
struct PrintItemValues
{
    double ctlX = 0;
    double ctlY = 0;
    QString fontName;
    int fontSize = 10;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    QString fitParam;             // empty: plain printing
    int breakFontSize = 0;
    QString breakNum;             // empty: no wrapping

    bool operator==(const PrintItemValues &) const = default;
};

// What one store did: the rows the update or the insert changed. An update
// that matches the row counts it even when every value stays the same, so
// an explicit store of an unchanged item reports success.
struct PrintItemStoreResult
{
    int rowsChanged = 0;
    bool inserted = false;
};

// Reading and storing where and how one item of a template prints (its
// ckControl row). Values go into the statements bound; DbError is thrown.
class PrintItemSettings
{
public:
    explicit PrintItemSettings(Database &db) : m_db(db) {}

    // False for the inputs that never print (the date picker, the template
    // box, the waybill number and the two pick marks): their boxes can be
    // laid out, but they have no print settings to store.
    static bool hasPrintSettings(const QString &controlName);

    // The row of the item (control name in any letter case); nullopt
    // without one.
    std::optional<PrintItemRow> load(int templateId, const QString &controlName);

    // The row the panel stands for: style flags as 1/0, a blank face as
    // 宋体, wrapping and cells only when ticked (break font size 0 and empty
    // texts otherwise, as the delivered rows hold them: never NULL).
    static PrintItemValues fromPanel(const PrintPanelValues &panel);

    // Updates the item's row; when no row matched, inserts one under label
    // (CtlCName). The item name is the upper-case control name.
    PrintItemStoreResult store(int templateId, const QString &controlName, const QString &label,
                               const PrintItemValues &values);

    // A position as it is bound: whole tenths as an integer, a fraction
    // read from elsewhere as it was.
    static QVariant positionValue(double tenths);

private:
    Database &m_db;
};

} // namespace kdd
