#pragma once

#include "PrintDevice.h"
#include "PrinterPage.h"

#include <QVector>

#include <functional>

namespace kdd {

// A printer that only remembers what it was asked to do: for tests, and
// for the print preview, which imitates the current printer's sheet with it.
class RecordingPrintDevice : public PrintDevice
{
public:
    struct Text
    {
        int page = 0;
        int x = 0;
        int y = 0;
        QString text;
        PrintFont font;
    };

    struct Setup
    {
        QStringList printers = {QStringLiteral("Recorder")};
        int dpiX = 180;
        int dpiY = 180;
        int physicalOffsetY = 0;
        int physicalOffsetX = 0;
        // The printer's sheet in each orientation (page size, resolution,
        // printable area). When set it decides the resolution and offsets
        // instead of the values above; otherwise the sheet is A4 with them.
        std::function<PrinterPage(PageOrientation)> page;
        // Average character width of a font; by default half its size in
        // device pixels, as for the Song faces.
        std::function<int(const PrintFont &, int dpi)> averageCharWidth;
    };

    RecordingPrintDevice();
    explicit RecordingPrintDevice(Setup setup);

    // Drawing a text equal to this throws PrintError (printer failure).
    void failOnText(const QString &text) { m_failText = text; }

    QStringList printerNames() const override { return m_setup.printers; }
    QString printerName() const override { return m_printer; }
    bool selectPrinter(const QString &name) override;
    void setOrientation(PageOrientation orientation) override;
    PageOrientation orientation() const override { return m_orientation; }
    void beginDocument(const QString &title) override;
    void newPage() override;
    void endDocument() override;
    void abortDocument() override;
    bool isPrinting() const override { return m_printing; }
    int dpiX() const override { return m_printerPage.dpiX; }
    int dpiY() const override { return m_printerPage.dpiY; }
    int physicalOffsetY() const override { return m_printerPage.physicalOffsetY; }
    void selectFont(const PrintFont &font) override { m_font = font; }
    int averageCharWidth() const override;
    void drawText(int x, int y, const QString &text) override;

    // What was drawn, in order, and the documents that reached the spooler.
    const QVector<Text> &texts() const { return m_texts; }
    int documentsEnded() const { return m_ended; }
    int documentsAborted() const { return m_aborted; }
    int pages() const { return m_page + (m_printing || m_ended ? 1 : 0); }
    QString lastTitle() const { return m_title; }
    // The sheet in the current orientation: where the drawn texts land.
    const PrinterPage &printerPage() const { return m_printerPage; }
    void clear();

private:
    PrinterPage pageFor(PageOrientation orientation) const;

    Setup m_setup;
    PrinterPage m_printerPage;
    QString m_printer;
    PageOrientation m_orientation = PageOrientation::Portrait;
    PrintFont m_font;
    QVector<Text> m_texts;
    QString m_failText;
    QString m_title;
    bool m_printing = false;
    int m_page = 0;
    int m_ended = 0;
    int m_aborted = 0;
};

} // namespace kdd
