/*
 * Records what a printer is asked to do. Each drawn text is kept with its page, position and font,
 * and begun, ended and aborted documents are counted. The sheet is rebuilt from the setup whenever
 * the orientation changes. newPage, drawText and endDocument throw PrintError unless beginDocument
 * came first. abortDocument works with or without an open document.
 */
#include "RecordingPrintDevice.h"

#include <utility>

namespace kdd {

RecordingPrintDevice::RecordingPrintDevice() : RecordingPrintDevice(Setup{}) {}

RecordingPrintDevice::RecordingPrintDevice(Setup setup) : m_setup(std::move(setup))
{
    // The first listed printer is selected from the start, so beginDocument throws "no printer"
    // only when the setup lists none.
    if (!m_setup.printers.isEmpty())
        m_printer = m_setup.printers.first();
    m_printerPage = pageFor(m_orientation);
}

PrinterPage RecordingPrintDevice::pageFor(PageOrientation orientation) const
{
    if (m_setup.page)
        return m_setup.page(orientation);
    // An A4 sheet turned for landscape; the resolution and offsets stay as
    // set in either orientation.
    PrinterPage p;
    p.printerName = m_printer;
    p.orientation = orientation;
    // The default page is 2100 by 2970 in 0.1 mm; landscape swaps it to 2970 across and 2100 down.
    if (orientation == PageOrientation::Landscape)
        std::swap(p.width, p.height);
    p.dpiX = m_setup.dpiX;
    p.dpiY = m_setup.dpiY;
    p.physicalOffsetX = m_setup.physicalOffsetX;
    p.physicalOffsetY = m_setup.physicalOffsetY;
    return p;
}

void RecordingPrintDevice::setOrientation(PageOrientation orientation)
{
    m_orientation = orientation;
    m_printerPage = pageFor(orientation);
}

bool RecordingPrintDevice::selectPrinter(const QString &name)
{
    if (!m_setup.printers.contains(name))
        return false;
    m_printer = name;
    return true;
}

void RecordingPrintDevice::beginDocument(const QString &title)
{
    if (m_printer.isEmpty())
        throw PrintError(QStringLiteral("no printer"));
    if (m_printing)
        throw PrintError(QStringLiteral("document already open"));
    m_printing = true;
    // Pages count from 0 here; each newPage adds one, and pages() adds one more while printing or
    // once a document has ended.
    m_page = 0;
    m_title = title;
}

void RecordingPrintDevice::newPage()
{
    if (!m_printing)
        throw PrintError(QStringLiteral("no document"));
    ++m_page;
}

void RecordingPrintDevice::endDocument()
{
    if (!m_printing)
        throw PrintError(QStringLiteral("no document"));
    m_printing = false;
    ++m_ended;
}

void RecordingPrintDevice::abortDocument()
{
    m_printing = false;
    ++m_aborted;
}

int RecordingPrintDevice::averageCharWidth() const
{
    if (m_setup.averageCharWidth)
        return m_setup.averageCharWidth(m_font, m_printerPage.dpiX);
    // Integer arithmetic: a 12-point font at 180 dpi gives 12 * 180 / 72 / 2 = 15 device pixels.
    return m_font.pointSize * m_printerPage.dpiX / 72 / 2;
}

void RecordingPrintDevice::drawText(int x, int y, const QString &text)
{
    if (!m_printing)
        throw PrintError(QStringLiteral("no document"));
    // Until failOnText is called the text is null and this check never fires.
    if (!m_failText.isNull() && text == m_failText)
        throw PrintError(QStringLiteral("printer failure"));
    m_texts.append(Text{m_page, x, y, text, m_font});
}

// Forgets the texts, counts and page, but keeps the printer, orientation, font, title and whether
// a document is open.
void RecordingPrintDevice::clear()
{
    m_texts.clear();
    m_ended = 0;
    m_aborted = 0;
    m_page = 0;
}

} // namespace kdd
