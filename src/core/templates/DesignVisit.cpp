/*
 * Holds the state of one design-mode visit and applies its rules. showTemplate sets the template
 * and picture size that later calls work on, and has DesignUndo keep that template's first state.
 * select makes an input current and records in m_untouched the values its row holds or would be
 * given; storeOnLeave compares against them, and write and undo refresh them. Stores reach
 * PrintItemSettings only after refusal has checked the panel against range, while stepping and
 * layout keep positions and input boxes inside fixed limits or the picture.
 */
#include "DesignVisit.h"

#include "TemplateStore.h"
#include "core/util/IniFile.h"
#include "core/util/TextUtils.h"

#include <algorithm>

namespace kdd {

namespace {

// Unit captions shared by the ranges measured in tenths of a millimetre and by those measured in
// picture pixels.
const QString kTenths = QStringLiteral("0.1 毫米");
const QString kPixels = QStringLiteral("像素");

} // namespace

DesignVisit::DesignVisit(Database &db, const ProgramFolder &folder)
    : m_db(db)
    , m_folder(folder)
    , m_undo(db, folder)
{
}

// Gives each number's caption, lowest and highest value and unit. panelOf clamps to these limits
// and refusal checks against them, so changing a bound changes both.
NumberRange DesignVisit::range(DesignNumber number)
{
    switch (number) {
    case DesignNumber::Left: return {QStringLiteral("距左"), 0, 5000, kTenths};
    case DesignNumber::Top: return {QStringLiteral("距顶"), 0, 5000, kTenths};
    case DesignNumber::FontSize: return {QStringLiteral("字号"), 6, 25, {}};
    case DesignNumber::WrapNum: return {QStringLiteral("折行前的字数"), 0, 120, QStringLiteral("个汉字")};
    case DesignNumber::BreakFontSize: return {QStringLiteral("折行字号"), 6, 20, {}};
    case DesignNumber::FitParam: return {QStringLiteral("格子宽"), 0, 1000, kTenths};
    case DesignNumber::BoxLeft: return {QStringLiteral("填写区左"), 30, 1000, kPixels};
    case DesignNumber::BoxTop: return {QStringLiteral("填写区顶"), 30, 1000, kPixels};
    case DesignNumber::BoxWidth: return {QStringLiteral("填写区宽"), 15, 1000, kPixels};
    case DesignNumber::BoxHeight: return {QStringLiteral("填写区高"), 14, 60, kPixels};
    }
    return {};
}

// ---- template -------------------------------------------------------------------------

void DesignVisit::showTemplate(int templateId, QSize picture)
{
    // The old template's item is dropped so that a store cannot write it under the new id.
    // remember keeps only the first snapshot, so returning to a template keeps its state from the
    // start of the visit.
    clearItem();
    m_templateId = templateId;
    m_picture = picture;
    m_undo.remember(templateId);
}

// ---- current item ---------------------------------------------------------------------

PrintPanelValues DesignVisit::panelOf(const PrintItemRow &row)
{
    // The boxes hold numbers within their ranges, as the settings panel
    // always showed them (a break font size of 0 shows as 6); positions
    // show as stored.
    const auto within = [](DesignNumber number, int value) {
        // Example: a stored break font size of 0 comes out as 6, and a font size of 30 as 25;
        // positions are not clamped here.
        const NumberRange r = range(number);
        return std::clamp(value, r.minimum, r.maximum);
    };
    PrintPanelValues p;
    p.ctlX = row.ctlX;
    p.ctlY = row.ctlY;
    p.fontName = row.fontName;
    p.fontSize = within(DesignNumber::FontSize, row.fontSize);
    p.bold = row.bold > 0;
    p.italic = row.italic > 0;
    p.underline = row.underline > 0;
    p.breakFontSize = within(DesignNumber::BreakFontSize, row.breakFontSize);
    // A blank break count means wrapping is off and the box shows 100; otherwise the count is
    // clamped, so "150" shows as 120 and non-numeric text as 0.
    const QString breakNum = trimBlanks(row.breakNum);
    p.wordBreak = !breakNum.isEmpty();
    p.wrapNum = p.wordBreak ? within(DesignNumber::WrapNum, breakNum.toInt()) : 100;
    const QString fit = trimBlanks(row.fitParam);
    p.fitPrint = !fit.isEmpty();
    p.fitParam = p.fitPrint ? within(DesignNumber::FitParam, fit.toInt()) : 20;
    return p;
}

DesignVisit::Selection DesignVisit::select(const QString &controlName, const QString &label,
                                           const PrintPanelValues &shown)
{
    // The item becomes current even without print settings, so hasItem is true and a later store
    // reports NoPrintSettings rather than NoItem.
    m_item = controlName;
    m_label = label;
    Selection s;
    s.panel = shown;
    if (!PrintItemSettings::hasPrintSettings(controlName)) {
        s.loaded = Loaded::NoPrintSettings;
        return s;
    }
    const std::optional<PrintItemRow> row = PrintItemSettings(m_db).load(m_templateId, controlName);
    if (row) {
        s.loaded = Loaded::Row;
        s.panel = panelOf(*row);
    } else {
        s.loaded = Loaded::NoRow;
    }
    // For NoRow the shown values also become the untouched ones, so leaving a field without
    // editing does not insert a row.
    m_untouched = PrintItemSettings::fromPanel(s.panel);
    return s;
}

void DesignVisit::clearItem()
{
    m_item.clear();
    m_label.clear();
    m_untouched = {};
}

bool DesignVisit::itemHasPrintSettings() const
{
    return hasItem() && PrintItemSettings::hasPrintSettings(m_item);
}

// ---- storing ----------------------------------------------------------------------------

std::optional<QString> DesignVisit::refusal(const PrintPanelValues &panel)
{
    const QList<QPair<DesignNumber, double>> numbers = {
        {DesignNumber::Left, panel.ctlX},
        {DesignNumber::Top, panel.ctlY},
        {DesignNumber::FontSize, panel.fontSize},
    };
    QList<QPair<DesignNumber, double>> checked = numbers;
    // Wrap and cell numbers are checked only while their option is on, so a hidden box with an
    // out-of-range value does not block a store; the first failing number in this order gives the
    // message.
    if (panel.wordBreak)
        checked += {{DesignNumber::WrapNum, panel.wrapNum}, {DesignNumber::BreakFontSize, panel.breakFontSize}};
    if (panel.fitPrint)
        checked += {{DesignNumber::FitParam, panel.fitParam}};
    for (const auto &[number, value] : checked) {
        const NumberRange r = range(number);
        if (!r.contains(value))
            return r.refusal(value);
    }
    return std::nullopt;
}

DesignVisit::Stored DesignVisit::write(const PrintPanelValues &panel)
{
    Stored s;
    if (!hasItem())
        return s;
    if (!itemHasPrintSettings()) {
        s.status = Stored::Status::NoPrintSettings;
        return s;
    }
    if (const std::optional<QString> why = refusal(panel)) {
        s.status = Stored::Status::OutOfRange;
        s.refusal = *why;
        return s;
    }
    const PrintItemValues values = PrintItemSettings::fromPanel(panel);
    const PrintItemStoreResult result = PrintItemSettings(m_db).store(m_templateId, m_item, m_label, values);
    // The stored values become the untouched ones, so a following storeOnLeave with the same panel
    // reports Unchanged.
    m_untouched = values;
    s.status = Stored::Status::Written;
    s.rowsChanged = result.rowsChanged;
    return s;
}

DesignVisit::Stored DesignVisit::store(const PrintPanelValues &panel)
{
    return write(panel);
}

DesignVisit::Stored DesignVisit::storeOnLeave(const PrintPanelValues &panel)
{
    if (itemHasPrintSettings() && PrintItemSettings::fromPanel(panel) == m_untouched) {
        Stored s;
        s.status = Stored::Status::Unchanged;
        return s;
    }
    return write(panel);
}

// ---- steps and layout -----------------------------------------------------------------

DesignVisit::Step DesignVisit::millimetreStep(double value, int delta) const
{
    Step s;
    s.value = value;
    if (!hasItem())
        return s;
    // Example: value 5 with delta -10 gives BelowZero and keeps 5. The limit test looks at the
    // value before the step, so 3500 plus 10 still moves to 3510, and only the next upward step
    // reports AtLimit.
    if (delta < 0 && value + delta < 0) {
        s.status = Step::Status::BelowZero;
        return s;
    }
    if (delta > 0 && value > StepLimit) {
        s.status = Step::Status::AtLimit;
        return s;
    }
    s.status = Step::Status::Moved;
    s.value = value + delta;
    return s;
}

QRect DesignVisit::keptInside(const QRect &box) const
{
    if (!m_picture.isValid() || m_picture.isEmpty())
        return box;
    QRect r = box;
    // The size is fixed first, at least 1 and at most the picture, so the position clamps below
    // always have a non-negative upper bound. Example: picture 800×600, box at x 780 with width 50
    // moves to x 750.
    r.setWidth(std::clamp(r.width(), 1, m_picture.width()));
    r.setHeight(std::clamp(r.height(), 1, m_picture.height()));
    r.moveLeft(std::clamp(r.left(), 0, m_picture.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, m_picture.height() - r.height()));
    return r;
}

int DesignVisit::moveAllDelta(InputLayoutStore::Axis axis, int delta) const
{
    if (!m_picture.isValid() || m_picture.isEmpty() || delta == 0)
        return delta;
    const InputLayoutStore layout(m_folder, m_templateId);
    const IniFile ini(layout.path());
    const QString view = QStringLiteral("view");
    const bool x = axis == InputLayoutStore::Axis::X;
    int allowed = delta;
    // For each laid-out input the room is its start when moving back, and the space past its far
    // edge when moving forward, never below 0; the move shrinks to the smallest room. Example:
    // picture width 800, inputs at x 100 w 50 and x 700 w 80, delta +50: rooms 650 and 20, so 20
    // is allowed.
    for (const QString &name : layout.configItems()) {
        const int start = ini.readString(view, name + (x ? QStringLiteral(".x") : QStringLiteral(".y"))).trimmed().toInt();
        const int size = ini.readString(view, name + (x ? QStringLiteral(".w") : QStringLiteral(".h"))).trimmed().toInt();
        const int room = delta < 0 ? start : (x ? m_picture.width() : m_picture.height()) - (start + size);
        const int limit = std::max(0, room);
        if (delta < 0)
            allowed = std::max(allowed, -limit);
        else
            allowed = std::min(allowed, limit);
    }
    return allowed;
}

// ---- undo ---------------------------------------------------------------------------------

void DesignVisit::rememberAllTemplates()
{
    m_undo.rememberAll();
}

QList<int> DesignVisit::changedTemplates()
{
    return m_undo.changedTemplates();
}

bool DesignVisit::undo()
{
    // Rows are restored before the current item is reloaded, so m_untouched matches the database
    // again; when the item has no row after the restore, m_untouched keeps its old values.
    const bool filesWritten = m_undo.restore();
    // The current item's row may have changed back.
    if (hasItem())
        if (const std::optional<PrintItemRow> row = PrintItemSettings(m_db).load(m_templateId, m_item))
            m_untouched = PrintItemSettings::fromPanel(panelOf(*row));
    return filesWritten;
}

} // namespace kdd
