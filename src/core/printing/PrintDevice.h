#pragma once

#include "ScheduledJob.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kdd {

// A printer operation that failed (document could not start, page could not
// be added, driver gone). The item layer reports it as the item's error.
class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

enum class PageOrientation { Portrait, Landscape };

// The font the next texts are drawn in.
struct PrintFont
{
    QString face;
    int pointSize = 10;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const PrintFont &) const = default;
};

// What the print engine needs of a printer, no more. Device coordinates are
// pixels from the printable corner of the paper (the unprintable margin lies
// outside them, as on a Windows printer DC); a text is placed by the top-left
// corner of its cell. Failures throw PrintError.
class PrintDevice
{
public:
    virtual ~PrintDevice() = default;

    // Installed printers, read from the system now.
    virtual QStringList printerNames() const = 0;
    virtual QString printerName() const = 0;
    // False when no such printer is installed.
    virtual bool selectPrinter(const QString &name) = 0;

    virtual void setOrientation(PageOrientation orientation) = 0;
    virtual PageOrientation orientation() const = 0;

    // title names the job in the spooler.
    virtual void beginDocument(const QString &title) = 0;
    virtual void newPage() = 0;
    virtual void endDocument() = 0;
    // Abandons an open document; nothing reaches the spooler.
    virtual void abortDocument() = 0;
    // The job the last document ended became in the system's print
    // scheduler; not valid when it went into a file (or nowhere).
    virtual ScheduledJob lastJob() const { return {}; }
    virtual bool isPrinting() const = 0;

    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Unprintable top margin in device pixels.
    virtual int physicalOffsetY() const = 0;

    virtual void selectFont(const PrintFont &font) = 0;
    // Average character width of the selected font, in device pixels.
    virtual int averageCharWidth() const = 0;
    virtual void drawText(int x, int y, const QString &text) = 0;
};

} // namespace kdd
