#pragma once

#include "core/printing/PrintDevice.h"
#include "core/printing/PrinterPage.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

namespace kdd::ui {

// The print device on a QPrinter (CUPS queues on Linux, any Qt printer
// elsewhere, or a PDF file). Like a Windows printer DC, the drawing origin
// is the printable corner of the paper: the page margins are the printer's
// minimum margins and physicalOffsetY() is the top one in device pixels.
class QPrinterDevice : public PrintDevice
{
public:
    QPrinterDevice();
    ~QPrinterDevice() override;

    QPrinter &printer() { return m_printer; }
    // Prints into a PDF file instead of a queue (previews, tests).
    void setOutputPdfFile(const QString &path);
    // The current printer's sheet as a job in that orientation gets it: page
    // size, resolution, and the printable corner a document starts at.
    PrinterPage printerPage(PageOrientation orientation) const;

    QStringList printerNames() const override;
    QString printerName() const override;
    bool selectPrinter(const QString &name) override;
    void setOrientation(PageOrientation orientation) override;
    PageOrientation orientation() const override;
    void beginDocument(const QString &title) override;
    void newPage() override;
    void endDocument() override;
    void abortDocument() override;
    bool isPrinting() const override { return m_painter.isActive(); }
    int dpiX() const override;
    int dpiY() const override;
    int physicalOffsetY() const override;
    void selectFont(const PrintFont &font) override;
    int averageCharWidth() const override;
    void drawText(int x, int y, const QString &text) override;

private:
    void useMinimumMargins();

    QPrinter m_printer;
    QPainter m_painter;
    QFont m_font;
    QColor m_color = Qt::black;
    int m_ascent = 0;
    int m_averageCharWidth = 0;
};

} // namespace kdd::ui
