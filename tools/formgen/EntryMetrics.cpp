#include "EntryMetrics.h"

#include "DeliveredControls.h"

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace kdd::formgen {

namespace {

// The widgets' own parts beside their text, in pixels.
inline constexpr int LineHeight = 20;     // a line edit or drop-down holding one line
inline constexpr int DropDownChrome = 23; // frame and arrow of an editable drop-down
inline constexpr int DateChrome = 30;     // frame and calendar arrow of the date picker
inline constexpr int TickChrome = 25;     // square, spacing and margins of a tick box
inline constexpr int MemoChrome = 12;     // frame and document margins of a memo

const QFontMetricsF &entryMetrics()
{
    static const QFontMetricsF metrics = [] {
        QImage screen(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(96 / 0.0254);
        screen.setDotsPerMeterX(dotsPerMeter);
        screen.setDotsPerMeterY(dotsPerMeter);
        return QFontMetricsF(QFont(QStringLiteral("宋体"), 9), &screen);
    }();
    return metrics;
}

} // namespace

int entryTextWidth(const QString &text)
{
    return int(std::ceil(entryMetrics().horizontalAdvance(text)));
}

QSize minimumBox(const QString &control, const QString &tickCaption)
{
    switch (controlKind(control)) {
    case ControlKind::Memo:
        // Two lines, so that a box for several lines never scrolls on one.
        return QSize(20, int(std::ceil(2 * entryMetrics().lineSpacing())) + MemoChrome);
    case ControlKind::DropDown:
        // Four Chinese characters: most city names and amounts.
        return QSize(DropDownChrome + entryTextWidth(QStringLiteral("宽宽宽宽")), LineHeight);
    case ControlKind::DatePicker:
        return QSize(DateChrome + entryTextWidth(QStringLiteral("0000-00-00")), LineHeight);
    case ControlKind::TickBoxes:
        return QSize(TickChrome + entryTextWidth(tickCaption), 18);
    case ControlKind::PickMark:
        return QSize(18, 18);
    case ControlKind::Chooser:
    case ControlKind::Edit:
        break;
    }
    return QSize(20, LineHeight);
}

} // namespace kdd::formgen
