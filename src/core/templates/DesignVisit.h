#pragma once

#include "DesignUndo.h"
#include "InputLayoutStore.h"
#include "NumberRange.h"
#include "PrintItemSettings.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kdd {

class Database;

// The numbers a seller types into design mode's boxes.
enum class DesignNumber {
    Left,            // 距左, 0.1 mm
    Top,             // 距顶
    FontSize,        // 字号
    WrapNum,         // characters before a forced line break
    BreakFontSize,   // font size of the wrapped lines
    FitParam,        // cell width in 0.1 mm
    BoxLeft,         // 填写区左, pixels
    BoxTop,
    BoxWidth,
    BoxHeight,
};

// One visit of design mode: the template being designed, the current item
// and what its settings panel showed when it was chosen, the rules of
// storing, stepping and laying out, and the way back to the state every
// template had when the visit first showed it.
//
// Every change is stored at once. A store made because the seller left a
// field writes nothing when the item's values are what they were (so merely
// walking through the panel never touches the database); an explicit store
// always writes. Database errors come out as DbError.
class DesignVisit
{
public:
    DesignVisit(Database &db, const ProgramFolder &folder);

    static NumberRange range(DesignNumber number);

    // ---- template
    // Shows a template whose picture is picture pixels large: no item is
    // current, and its state is kept for the visit's undo.
    void showTemplate(int templateId, QSize picture);
    int templateId() const { return m_templateId; }
    QSize pictureSize() const { return m_picture; }
    // The picture took another size (the offset window changed it).
    void setPictureSize(QSize picture) { m_picture = picture; }

    // ---- current item
    enum class Loaded {
        NoPrintSettings,   // an input that never prints: the panel keeps what it shows
        NoRow,             // no print item row yet: the panel keeps what it shows
        Row,               // panel: the row's values
    };
    struct Selection
    {
        Loaded loaded = Loaded::NoRow;
        PrintPanelValues panel;
    };
    // Makes an input current (label: as the item list names it). shown is
    // what the panel shows now, the item's values while it has no row.
    Selection select(const QString &controlName, const QString &label, const PrintPanelValues &shown);
    void clearItem();
    bool hasItem() const { return !m_item.isEmpty(); }
    const QString &itemName() const { return m_item; }
    const QString &itemLabel() const { return m_label; }
    bool itemHasPrintSettings() const;

    // What the panel shows for a row: positions, face and styles as stored,
    // 100 characters and a 20 wide cell while wrapping or cells are off.
    static PrintPanelValues panelOf(const PrintItemRow &row);

    // ---- storing
    struct Stored
    {
        enum class Status { NoItem, NoPrintSettings, OutOfRange, Unchanged, Written };
        Status status = Status::NoItem;
        int rowsChanged = 0;
        QString refusal;   // OutOfRange: the message naming the range
    };
    // 保存设置: writes the panel into the item's row (inserting the row the
    // first time).
    Stored store(const PrintPanelValues &panel);
    // Leaving a field: as store, but nothing is written while the values
    // that would be stored are the item's untouched ones.
    Stored storeOnLeave(const PrintPanelValues &panel);
    // The first number of the panel outside its range, as a message.
    static std::optional<QString> refusal(const PrintPanelValues &panel);

    // ---- one millimetre up, down, left or right
    struct Step
    {
        enum class Status { NoItem, BelowZero, AtLimit, Moved };
        Status status = Status::NoItem;
        double value = 0;
    };
    // A position moved by delta tenths: not below 0, and not onwards once
    // past 3500.
    Step millimetreStep(double value, int delta) const;
    static constexpr double StepLimit = 3500;

    // ---- input layout
    // The box moved and sized so that it lies inside the picture.
    QRect keptInside(const QRect &box) const;
    // Moving every laid-out input by delta along axis, as far as it goes
    // before one of them would leave the picture.
    int moveAllDelta(InputLayoutStore::Axis axis, int delta) const;

    // ---- undo
    // Keeps every template's state (before the offset window, which may
    // change any template).
    void rememberAllTemplates();
    QList<int> changedTemplates();
    bool hasChanges() { return !changedTemplates().isEmpty(); }
    // Puts every template back as the visit found it; false when a layout
    // file could not be written back.
    bool undo();

private:
    Stored write(const PrintPanelValues &panel);

    Database &m_db;
    ProgramFolder m_folder;
    DesignUndo m_undo;
    int m_templateId = 0;
    QSize m_picture;
    QString m_item;
    QString m_label;
    PrintItemValues m_untouched;   // what the item's row holds (or would be given) now
};

} // namespace kdd
