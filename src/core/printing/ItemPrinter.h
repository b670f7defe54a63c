#pragma once

#include "PaperUnits.h"
#include "core/templates/TemplateStore.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kdd {

class Database;
class PrintDevice;

// How an item's lines look on paper, as its print item row stores it.
struct ItemStyle
{
    QString fontName;      // empty: "宋体"
    int fontSize = 10;     // points
    QString fontColor;     // decimal Windows colour number, or empty
    int bold = 0;          // above 0: on
    int italic = 0;
    int underline = 0;
    QString fitParam;      // cell pitch in 0.1 mm for equal-width cells, or empty

    static ItemStyle of(const PrintItemRow &row);
};

// The value an empty colour text stands for on the equal-width path: the
// system's window-text colour.
inline constexpr qint64 kWindowTextColorValue = -2147483640;

// A Windows colour number (0x00BBGGRR; negative values are system colours,
// which print as the window-text colour, black) as a colour. emptyValue is
// used for an empty text; a text that is not an integer gives black.
QColor colorFromWindowsValue(const QString &text, qint64 emptyValue);

// The item layer: prints one item's text at its print item row, and the
// drawing primitives beneath it. Rows are read when an item prints, so what
// design mode or calibration stored applies at once; while a job runs
// (beginJob to endJob) the template's rows are read once, when the job
// starts, and a job of a thousand pages does not ask the database forty
// thousand times. Errors of one item are reported through the reporter
// (text, caption) and do not stop the caller; within a job each item's
// error is reported once, not once per page.
class ItemPrinter
{
public:
    using ErrorReporter = std::function<void(const QString &text, const QString &caption)>;

    ItemPrinter(Database &db, PrintDevice &device, ErrorReporter reportError);

    PrintDevice &device() { return m_device; }

    // A job of the template starts: its print item rows are read now and
    // serve every page until endJob. Without them (database error) items
    // are read one by one as before.
    void beginJob(int templateId);
    void endJob();

    // Prints text at the item row itemName of the template, moved by the
    // template offsets (0.1 mm); separator ("##" or empty) breaks lines.
    // False only after a reported error.
    bool printItem(int templateId, int xMove, int yMove, const QString &separator, const QString &text,
                   const QString &itemName);

    // One line at a point of the paper: plain, or one character per cell of
    // the style's fitParam. Throws on a fitParam that is not a number and on
    // printer failures.
    void drawItemText(PaperPoint at, const QString &line, const ItemStyle &style);
    // One line as it is given, leading blanks included; the fitParam of the
    // style is not looked at.
    void drawPlainText(PaperPoint at, const QString &line, const ItemStyle &style);

    // Line pitch in 0.1 mm for a font size in points.
    static int getFontHeight(int pointSize);
    // HVPrint of the template as text ("1" = landscape); empty when missing.
    QString getHXPaperIn(int templateId);

    // The lines an item text prints as: cut at separator (when it occurs),
    // empty pieces dropped, and pieces longer than 2 × breakNum GBK bytes cut
    // into runs of breakNum characters (breakNum < 1: no wrapping).
    static QStringList splitLines(const QString &text, const QString &separator, int breakNum);

private:
    void selectFont(const ItemStyle &style, const QColor &color);
    // The row of an item: from the job's rows, or read now.
    std::optional<PrintItemRow> itemRow(int templateId, const QString &itemName);
    void reportError(const QString &itemName);

    Database &m_db;
    PrintDevice &m_device;
    ErrorReporter m_reportError;

    bool m_inJob = false;
    int m_jobTemplate = 0;
    bool m_jobRowsRead = false;
    QHash<QString, PrintItemRow> m_jobRows;   // by item name, ASCII letters folded
    QSet<QString> m_reportedItems;            // items whose error this job has shown
};

} // namespace kdd
