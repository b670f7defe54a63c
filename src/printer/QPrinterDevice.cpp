#include "QPrinterDevice.h"

#include "CupsScheduler.h"
#include "core/printing/PrintFonts.h"
#include "core/util/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cmath>
#include <unistd.h>

namespace kdd {

namespace {

// Where Qt's print dialog leaves the CUPS options it set (job hold, page
// set, banner pages, the printer's own PPD choices): name, value, name, …
const auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QString defaultSpoolFolder()
{
    return QDir::tempPath() + QStringLiteral("/kddprint-spool-") + QString::number(getuid());
}

} // namespace

QPrinterDevice::QPrinterDevice(std::shared_ptr<PrintScheduler> scheduler)
    : m_printer(QPrinter::HighResolution),
      m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<CupsScheduler>()),
      m_spoolFolder(defaultSpoolFolder())
{
    selectFont(PrintFont{QStringLiteral("宋体"), 10});
}

QPrinterDevice::~QPrinterDevice()
{
    if (m_painter.isActive())
        abortDocument();
}

void QPrinterDevice::setSpoolFolder(const QString &folder)
{
    m_spoolFolder = folder;
}

QList<QPair<QByteArray, QByteArray>> QPrinterDevice::jobOptions() const
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&options](const QByteArray &name, const QByteArray &value) { options.append({name, value}); };
    const QPageLayout layout = m_printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    const int copies = m_printer.copyCount();
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (m_printer.collateCopies())
            add("Collate", "True");
    }
    switch (m_printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    // As Qt's own printing to a queue says it, so forms come out as before.
    if (layout.orientation() == QPageLayout::Landscape)
        add("landscape", "");
    const QStringList chosen = m_printer.printEngine()->property(kCupsOptionsProperty).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8());
    return options;
}

// A new file in the spool folder, readable by its owner only: it holds the
// receivers' names and addresses.
void QPrinterDevice::openSpool(const QString &title)
{
    const QFileInfo folder(m_spoolFolder);
    if (!folder.exists() && !QDir().mkpath(m_spoolFolder))
        throw PrintError(QStringLiteral("无法建立打印文件夹：%1").arg(m_spoolFolder));
    // A folder someone else made (or a link to one) in a shared place would
    // let them read or swap the documents.
    const QFileInfo made(m_spoolFolder);
    if (made.isSymLink() || !made.isDir() || made.ownerId() != getuid())
        throw PrintError(QStringLiteral("打印文件夹不属于当前用户：%1").arg(m_spoolFolder));
    QFile::setPermissions(m_spoolFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryFile file(m_spoolFolder + QLatin1Char('/')
                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                        + QStringLiteral("-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open())
        throw PrintError(QStringLiteral("无法写入打印文件：%1").arg(file.errorString()));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_spoolFile = file.fileName();
    file.close();

    // The spool printer takes the queue's sheet exactly: paper, margins (the
    // queue's minimum ones, set by beginDocument) and resolution.
    m_spool = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_spool->setOutputFormat(QPrinter::PdfFormat);
    m_spool->setOutputFileName(m_spoolFile);
    m_spool->setResolution(m_printer.resolution());
    m_spool->setDocName(title);
    m_spool->setCreator(m_printer.creator());
    if (!m_spool->setPageLayout(m_printer.pageLayout())) {
        dropSpool();
        throw PrintError(QStringLiteral("page layout refused"));
    }
    m_title = title;
}

void QPrinterDevice::dropSpool()
{
    m_spool.reset();
    if (!m_spoolFile.isEmpty())
        QFile::remove(m_spoolFile);
    m_spoolFile.clear();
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
    m_lastJob = {};
    m_pages = 1;
    if (toQueue())
        openSpool(title);
    if (!m_painter.begin(m_spool ? static_cast<QPaintDevice *>(m_spool.get()) : &m_printer)) {
        dropSpool();
        throw PrintError(QStringLiteral("printer refused the document"));
    }
    m_painter.setFont(m_font);
    m_painter.setPen(m_color);
}

void QPrinterDevice::newPage()
{
    if (!m_painter.isActive() || !(m_spool ? m_spool->newPage() : m_printer.newPage()))
        throw PrintError(QStringLiteral("new page refused"));
    ++m_pages;
}

void QPrinterDevice::endDocument()
{
    if (!m_painter.isActive())
        throw PrintError(QStringLiteral("no document"));
    if (!m_painter.end()) {
        dropSpool();
        throw PrintError(QStringLiteral("printer refused to finish the document"));
    }
    if (!m_spool)
        return;
    m_spool.reset();   // closes the file
    SpoolDocument document;
    // A queue instance ("queue/instance") prints on its queue.
    document.printer = m_printer.printerName().section(QLatin1Char('/'), 0, 0);
    document.title = m_title;
    document.file = m_spoolFile;
    document.pages = m_pages;
    document.options = jobOptions();
    try {
        m_lastJob = m_scheduler->submit(document, m_keepGoing);
    } catch (const SchedulerError &) {
        dropSpool();
        throw;
    }
    // Kept for reprinting; the print log removes it when it is old.
    m_lastJob.spoolFile = m_spoolFile;
    m_lastJob.options = document.optionLines();
    m_lastJob.pages = m_pages;
    m_spoolFile.clear();
}

void QPrinterDevice::abortDocument()
{
    if (!m_painter.isActive())
        return;
    if (!m_spool)
        m_printer.abort();
    m_painter.end();
    // Nothing was handed to the scheduler: the spool file just goes.
    dropSpool();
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

} // namespace kdd
