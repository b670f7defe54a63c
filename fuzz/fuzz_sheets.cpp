// One spreadsheet reader per target, chosen at build time:
//   KDD_FUZZ_XLSX  input = sheet XML \x01 sharedStrings.xml \x01 styles.xml \x01 workbook.xml
//   KDD_FUZZ_ODS   input = content.xml
//   KDD_FUZZ_XLS   input = the whole .xls file (compound document)
//   KDD_FUZZ_CSV   input = the whole text file
// Every input must end in a sheet or a SpreadsheetError, within the limits.

#include "FuzzInput.h"
#include "core/office/SheetBuilder.h"
#include "core/office/SpreadsheetReader.h"

#include <QCoreApplication>

namespace {

kdd::ReadLimits limits()
{
    kdd::ReadLimits l;
    l.maxCells = 200'000;
    l.maxChars = 4 * 1024 * 1024;
    l.maxUnpackedBytes = 16 * 1024 * 1024;
    return l;
}

void read(kdd::SpreadsheetReader &reader)
{
    try {
        const kdd::SheetText sheet = reader.readFirstSheet({});
        // Touch what the import reads.
        for (int c = 0; c < std::min(sheet.colCount, 64); ++c)
            (void)sheet.cell(0, c).size();
        (void)sheet.cell(sheet.rowCount - 1, sheet.colCount - 1);
    } catch (const kdd::SpreadsheetError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
#if defined(KDD_FUZZ_XLSX)
    const QList<QByteArray> p = fuzz::parts(data, size, 4);
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray workbook = p[3].isEmpty()
        ? "<workbook " + ns + "><sheets><sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"
        : p[3];
    const QString path = fuzz::writeZip(QStringLiteral("in.xlsx"), {
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", p[0]},
        {"xl/sharedStrings.xml", p[1]},
        {"xl/styles.xml", p[2]},
    });
    kdd::XlsxReader reader(path, limits());
    read(reader);
#elif defined(KDD_FUZZ_ODS)
    const QString path = fuzz::writeZip(QStringLiteral("in.ods"), {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))},
    });
    kdd::OdsReader reader(path, limits());
    read(reader);
#elif defined(KDD_FUZZ_XLS)
    const QString path = fuzz::writeInput(QStringLiteral("in.xls"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    kdd::XlsReader reader(path, limits());
    read(reader);
#elif defined(KDD_FUZZ_CSV)
    const QString path = fuzz::writeInput(QStringLiteral("in.csv"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Through the format choice as well: a text file named .csv.
    try {
        (void)kdd::SpreadsheetReader::read(path, {}, limits());
    } catch (const kdd::SpreadsheetError &) {
    }
#else
#error "choose a reader"
#endif
    return 0;
}
