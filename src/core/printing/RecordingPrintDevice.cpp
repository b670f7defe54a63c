#include "RecordingPrintDevice.h"

namespace kdd {

RecordingPrintDevice::RecordingPrintDevice() : RecordingPrintDevice(Setup{}) {}

RecordingPrintDevice::RecordingPrintDevice(Setup setup) : m_setup(std::move(setup))
{
    if (!m_setup.printers.isEmpty())
        m_printer = m_setup.printers.first();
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
        return m_setup.averageCharWidth(m_font, m_setup.dpiX);
    return m_font.pointSize * m_setup.dpiX / 72 / 2;
}

void RecordingPrintDevice::drawText(int x, int y, const QString &text)
{
    if (!m_printing)
        throw PrintError(QStringLiteral("no document"));
    if (!m_failText.isNull() && text == m_failText)
        throw PrintError(QStringLiteral("printer failure"));
    m_texts.append(Text{m_page, x, y, text, m_font});
}

void RecordingPrintDevice::clear()
{
    m_texts.clear();
    m_ended = 0;
    m_aborted = 0;
    m_page = 0;
}

} // namespace kdd
