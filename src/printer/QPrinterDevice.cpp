#include "QPrinterDevice.h"

#include "core/printing/PrintFonts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinterInfo>

#include <cmath>

namespace kdd::ui {

QPrinterDevice::QPrinterDevice() : m_printer(QPrinter::HighResolution)
{
    selectFont(PrintFont{QStringLiteral("宋体"), 10});
}

QPrinterDevice::~QPrinterDevice()
{
    if (m_painter.isActive())
        abortDocument();
}

void QPrinterDevice::setOutputPdfFile(const QString &path)
{
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(path);
}

QStringList QPrinterDevice::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QPrinterDevice::printerName() const
{
    return m_printer.printerName();
}

bool QPrinterDevice::selectPrinter(const QString &name)
{
    if (!printerNames().contains(name))
        return false;
    m_printer.setPrinterName(name);
    return m_printer.printerName() == name;
}

void QPrinterDevice::setOrientation(PageOrientation orientation)
{
    const auto wanted = orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!m_printer.setPageOrientation(wanted))
        throw PrintError(QStringLiteral("orientation refused"));
}

PageOrientation QPrinterDevice::orientation() const
{
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                          : PageOrientation::Portrait;
}

// Positions are measured from the printable corner, so the painter origin
// must sit exactly there. setPageMargins() refuses margins below the current
// ones on some queues; going through the page layout does not.
void QPrinterDevice::useMinimumMargins()
{
    QPageLayout layout = m_printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    layout.setMargins(layout.minimumMargins());
    m_printer.setPageLayout(layout);
}

void QPrinterDevice::beginDocument(const QString &title)
{
    if (m_painter.isActive())
        throw PrintError(QStringLiteral("document already open"));
    // An unknown queue silently turns into a PDF file without a name.
    if (m_printer.outputFormat() == QPrinter::NativeFormat && !printerNames().contains(m_printer.printerName()))
        throw PrintError(QStringLiteral("printer not installed"));
    m_printer.setDocName(title);
    useMinimumMargins();
    if (!m_painter.begin(&m_printer))
        throw PrintError(QStringLiteral("printer refused the document"));
    m_painter.setFont(m_font);
    m_painter.setPen(m_color);
}

void QPrinterDevice::newPage()
{
    if (!m_painter.isActive() || !m_printer.newPage())
        throw PrintError(QStringLiteral("new page refused"));
}

void QPrinterDevice::endDocument()
{
    if (!m_painter.isActive())
        throw PrintError(QStringLiteral("no document"));
    if (!m_painter.end())
        throw PrintError(QStringLiteral("printer refused to finish the document"));
}

void QPrinterDevice::abortDocument()
{
    if (!m_painter.isActive())
        return;
    m_printer.abort();
    m_painter.end();
}

int QPrinterDevice::dpiX() const
{
    return m_printer.resolution();
}

int QPrinterDevice::dpiY() const
{
    return m_printer.resolution();
}

int QPrinterDevice::physicalOffsetY() const
{
    QPageLayout layout = m_printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    return int(std::lround(layout.minimumMargins().top() * m_printer.resolution() / 72.0));
}

PrinterPage QPrinterDevice::printerPage(PageOrientation orientation) const
{
    // The layout a document in that orientation starts with: beginDocument
    // sets the margins to the printer's minimum ones, and the drawing origin
    // sits on them.
    QPageLayout layout = m_printer.pageLayout();
    layout.setOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout.setUnits(QPageLayout::Point);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF points = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.minimumMargins();
    const int res = m_printer.resolution();
    const auto pixels = [res](qreal pt) { return int(std::lround(pt * res / 72.0)); };

    PrinterPage page;
    page.printerName = printerName();
    page.orientation = orientation;
    page.width = paper.width() * 10;
    page.height = paper.height() * 10;
    page.dpiX = res;
    page.dpiY = res;
    page.physicalOffsetX = pixels(margins.left());
    page.physicalOffsetY = pixels(margins.top());
    page.printableWidth = pixels(points.width() - margins.left() - margins.right());
    page.printableHeight = pixels(points.height() - margins.top() - margins.bottom());
    return page;
}

void QPrinterDevice::selectFont(const PrintFont &font)
{
    m_font = toQFont(font);
    m_color = font.color;
    const QFontMetricsF metrics(m_font, &m_printer);
    m_ascent = qRound(metrics.ascent());
    m_averageCharWidth = qRound(kdd::averageCharWidth(metrics));
    if (m_painter.isActive()) {
        m_painter.setFont(m_font);
        m_painter.setPen(m_color);
    }
}

int QPrinterDevice::averageCharWidth() const
{
    return m_averageCharWidth;
}

void QPrinterDevice::drawText(int x, int y, const QString &text)
{
    if (!m_painter.isActive())
        throw PrintError(QStringLiteral("no document"));
    // The position is the top-left of the text cell; Qt wants the baseline.
    m_painter.drawText(QPoint(x, y + m_ascent), text);
}

} // namespace kdd::ui
