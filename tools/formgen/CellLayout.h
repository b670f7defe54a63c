#pragma once

// Places the input boxes of one delivered form in ruled cells: rows of cells
// stacked down the form, each cell holding one box or a few boxes side by
// side, each box inside its cell by the geometry of FormSheet (heading at
// the left, suffix at the right, padding all round).

#include "FormSheet.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kdd::formgen {

// A layout that cannot be built as described (a box too small for its
// input, boxes overlapping, a row that does not add up).
class LayoutError : public std::runtime_error
{
public:
    explicit LayoutError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Width of a cell or a box that takes what the others leave.
inline constexpr int Rest = -1;

// One box of a cell: a control and its box width (Rest: the cell's rest;
// postcode, amount and tick boxes have their own width).
struct CellItem
{
    CellItem(const char *control, int boxWidth = Rest) : name(QString::fromLatin1(control)), width(boxWidth) {}
    QString name;
    int width = Rest;
};

// A cell of a row: its width (Rest: an equal share of what the fixed cells
// leave) and its boxes from left to right.
struct RowCell
{
    int width = Rest;
    QList<CellItem> items;
};

struct CellRow
{
    int height = 0;
    QList<RowCell> cells;
};

class CellLayout
{
public:
    // tickCaptions: the template's tick options (CheckBoxs), for the width
    // of their boxes.
    CellLayout(const FormSheet &sheet, int templateId, const QStringList &tickCaptions);

    // Puts the items into one cell at (x, y), w × h, left to right.
    void cell(int x, int y, int w, int h, const QList<CellItem> &items);
    // Stacks rows of cells width wide from (x, y); returns the y under the
    // last row.
    int rows(int x, int y, int width, const QList<CellRow> &rows);
    // A box placed by hand (the header's boxes).
    void place(const QString &name, const QRect &box);
    // The two pick marks at the foot of the sender's and receiver's title
    // bands.
    void placePickMarks();

    // The title band at the left of a group's cells, as the picture draws it.
    QRect band(const QStringList &members) const;

    bool has(const QString &name) const { return m_boxes.contains(name); }
    QRect box(const QString &name) const { return m_boxes.value(name); }
    const QHash<QString, QRect> &boxes() const { return m_boxes; }
    int templateId() const { return m_id; }
    const QStringList &tickCaptions() const { return m_captions; }

private:
    FormField field(const QString &name) const;
    int fixedWidth(const QString &name, FormField::Kind kind) const;
    QString where() const;

    const FormSheet &m_sheet;
    int m_id;
    QStringList m_captions;
    QHash<QString, QRect> m_boxes;
};

} // namespace kdd::formgen
