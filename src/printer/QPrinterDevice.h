#pragma once

#include "core/printing/PrintDevice.h"
#include "core/printing/PrintScheduler.h"
#include "core/printing/PrinterPage.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <memory>

namespace kdd {

// The print device on a QPrinter. Like a Windows printer DC, the drawing
// origin is the printable corner of the paper: the page margins are the
// printer's minimum margins and physicalOffsetY() is the top one in device
// pixels.
//
// A document for a printer queue is drawn into a spool file (PDF, as Qt's
// own printing to a queue does) with that queue's paper, resolution,
// orientation and printable area, and handed to the print scheduler only
// when it is complete: an abandoned document never reaches the queue, and a
// refused one throws with the scheduler's reason.
class QPrinterDevice : public PrintDevice
{
public:
    // scheduler: where documents for a queue go (CUPS when null).
    explicit QPrinterDevice(std::shared_ptr<PrintScheduler> scheduler = {});
    ~QPrinterDevice() override;

    // The printer the set-up dialog works on: queue, paper, copies and the
    // dialog's other choices, which the submitted job carries.
    QPrinter &printer() { return m_printer; }
    // Prints into a PDF file instead of a queue (previews, tests).
    void setOutputPdfFile(const QString &path);
    // The folder spool files are written to (created owner-only); by
    // default one of the user's own in the temporary folder.
    void setSpoolFolder(const QString &folder);
    QString spoolFolder() const { return m_spoolFolder; }
    // Asked while the document is sent to the scheduler; false stops it.
    void setKeepGoing(PrintScheduler::KeepGoing keepGoing) { m_keepGoing = std::move(keepGoing); }
    PrintScheduler &scheduler() { return *m_scheduler; }
    // What the printer set-up dialog chose, as scheduler options.
    QList<QPair<QByteArray, QByteArray>> jobOptions() const;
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
    ScheduledJob lastJob() const override { return m_lastJob; }
    int dpiX() const override;
    int dpiY() const override;
    int physicalOffsetY() const override;
    void selectFont(const PrintFont &font) override;
    int averageCharWidth() const override;
    void drawText(int x, int y, const QString &text) override;

private:
    void useMinimumMargins();
    bool toQueue() const { return m_printer.outputFormat() == QPrinter::NativeFormat; }
    void openSpool(const QString &title);
    void dropSpool();

    QPrinter m_printer;
    std::shared_ptr<PrintScheduler> m_scheduler;
    PrintScheduler::KeepGoing m_keepGoing;
    QString m_spoolFolder;
    // The document being drawn for a queue, and its file.
    std::unique_ptr<QPrinter> m_spool;
    QString m_spoolFile;
    QString m_title;
    int m_pages = 0;
    ScheduledJob m_lastJob;
    QPainter m_painter;
    QFont m_font;
    QColor m_color = Qt::black;
    int m_ascent = 0;
    int m_averageCharWidth = 0;
};

} // namespace kdd
