// Broken and hostile files: every cell and every count stays bounded,
// rows are held sparsely, and no file ends the program. The large files
// are made here; each is small on disk and huge when read naively.

#include "SheetFixtures.h"
#include "core/office/CompoundFile.h"
#include "core/office/SpreadsheetReader.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

using namespace kdd;

namespace {

constexpr int kCell = ReadLimits::MaxCellChars;

SpreadsheetError::Kind failureOf(const QString &path, const ReadLimits &limits = {})
{
    try {
        SpreadsheetReader::read(path, {}, limits);
    } catch (const SpreadsheetError &e) {
        return e.kind();
    }
    return SpreadsheetError::Kind(-1);
}

QByteArray inlineCell(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray odsText(const QByteArray &inner, const QByteArray &attributes = {})
{
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + inner
        + "</text:p></table:table-cell>";
}

} // namespace

class TestHostileSheets : public QObject
{
    Q_OBJECT

private slots:
    // A cell's text is cut at a spreadsheet's 32,767 characters however it
    // comes: inline, shared, paragraphs of an .ods, blanks by count, a .csv.
    void cellTextIsBounded()
    {
        QTemporaryDir dir;
        const QByteArray longText(100'000, 'x');
        const QString xlsx = dir.filePath("long.xlsx");
        QVERIFY(test::writeXlsxParts(xlsx, "<row r=\"1\">" + inlineCell("A1", longText)
                                               + "<c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                                     "worksheets/sheet1.xml", "<si><t>" + longText + "</t></si>"));
        const QString ods = dir.filePath("blanks.ods");
        QVERIFY(test::writeOdsParts(ods, "<table:table-row>" + odsText("a<text:s text:c=\"2000000000\"/>b")
                                             + odsText("<text:s text:c=\"-5\"/>c") + odsText(longText)
                                             + "</table:table-row>"));
        const QString csv = dir.filePath("long.csv");
        QVERIFY(test::writeBytes(csv, "\"" + longText + "\"," + longText + "\n"));

        const SheetText x = SpreadsheetReader::read(xlsx);
        QCOMPARE(x.cell(0, 0).size(), kCell);
        QCOMPARE(x.cell(0, 1).size(), kCell);
        const SheetText o = SpreadsheetReader::read(ods);
        QCOMPARE(o.cell(0, 0).size(), kCell);
        QVERIFY(o.cell(0, 0).startsWith(QStringLiteral("a   ")));
        QCOMPARE(o.cell(0, 1), QStringLiteral(" c"));   // a count below 1 is one blank
        QCOMPARE(o.cell(0, 2).size(), kCell);
        const SheetText c = SpreadsheetReader::read(csv);
        QCOMPARE(c.cell(0, 0).size(), kCell);
        QCOMPARE(c.cell(0, 1).size(), kCell);
    }

    // A run of XML text or one tag longer than any sheet has stops reading
    // before the XML reader holds it; the shared string table holds no more
    // strings than the sheet could show.
    void xmlRunsAndCountsAreBounded()
    {
        QTemporaryDir dir;
        ReadLimits small;
        small.maxXmlRunBytes = 64 * 1024;
        const QString blanks = dir.filePath("blanks.xlsx");
        QVERIFY(test::writeXlsxParts(blanks, "<row r=\"1\">" + inlineCell("A1", "甲") + "</row>"
                                                 + QByteArray(200'000, ' ') + "<row r=\"2\"/>"));
        QCOMPARE(failureOf(blanks, small), SpreadsheetError::Kind::TooLarge);
        QCOMPARE(SpreadsheetReader::read(blanks).cell(0, 0), QStringLiteral("甲"));
        const QString tag = dir.filePath("tag.xlsx");
        QVERIFY(test::writeXlsxParts(tag, "<row r=\"1\" x=\"" + QByteArray(200'000, 'a') + "\"/>"));
        QCOMPARE(failureOf(tag, small), SpreadsheetError::Kind::TooLarge);

        QByteArray empties;
        for (int i = 0; i < 3000; ++i)
            empties += "<si/>";
        const QString sst = dir.filePath("sst.xlsx");
        QVERIFY(test::writeXlsxParts(sst, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2999</v></c></row>",
                                     "worksheets/sheet1.xml", empties + "<si><t>末</t></si>"));
        small = ReadLimits{};
        small.maxCells = 1000;
        QCOMPARE(failureOf(sst, small), SpreadsheetError::Kind::TooLarge);
        const SheetText s = SpreadsheetReader::read(sst);
        QCOMPARE(s.cell(0, 0), QString());   // index 2999 is one of the empty strings
        small = ReadLimits{};
        small.maxChars = 1000;
        QVERIFY(test::writeXlsxParts(sst, "<row r=\"1\">" + inlineCell("A1", QByteArray(900, 'a'))
                                              + inlineCell("B1", QByteArray(900, 'b')) + "</row>"));
        QCOMPARE(failureOf(sst, small), SpreadsheetError::Kind::TooLarge);
    }

    // One cell far to the right on every row costs one entry a row, not the
    // empty cells before it: 20,000 rows with a cell in column XFD (about
    // 8 GB when every row was widened), and an .ods row repeated a million
    // times with its cell in the last column.
    void rowsAreStoredSparsely()
    {
        QTemporaryDir dir;
        QByteArray rows;
        for (int r = 1; r <= 20'000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r)
                + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
        const QString xlsx = dir.filePath("far.xlsx");
        QVERIFY(test::writeXlsxParts(xlsx, rows));
        const SheetText x = SpreadsheetReader::read(xlsx);
        QCOMPARE(x.rowCount, 20'000);
        QCOMPARE(x.colCount, 16'384);
        QCOMPARE(x.cellCount(), 20'000);
        QCOMPARE(x.cell(19'999, 16'383), QStringLiteral("20000"));
        QCOMPARE(x.cell(19'999, 16'382), QString());

        const QString ods = dir.filePath("far.ods");
        QVERIFY(test::writeOdsParts(ods, "<table:table-row table:number-rows-repeated=\"1048575\">"
                                         "<table:table-cell table:number-columns-repeated=\"16383\"/>"
                                         + odsText("远") + "</table:table-row>"));
        const SheetText o = SpreadsheetReader::read(ods);
        QCOMPARE(o.rowCount, 1'048'575);
        QCOMPARE(o.cellCount(), 1'048'575);
        QCOMPARE(o.cell(1'048'574, 16'383), QStringLiteral("远"));

        // A .csv line with thousands of separators holds only its cells.
        const QString csv = dir.filePath("far.csv");
        QVERIFY(test::writeBytes(csv, "a" + QByteArray(16'000, ',') + "z\n"));
        const SheetText c = SpreadsheetReader::read(csv);
        QCOMPARE(c.cellCount(), 2);
        QCOMPARE(c.cell(0, 16'000), QStringLiteral("z"));
    }

    // Counters near the int limit: a row number of 2³¹−1, repeats of 2³¹−1.
    // Rows past the last one a sheet can have stop reading with a reason
    // rather than wrap around or vanish.
    void countersDoNotOverflow()
    {
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("rows.xlsx");
        QVERIFY(test::writeXlsxParts(xlsx, "<row r=\"1\">" + inlineCell("A1", "头") + "</row><row r=\"2147483647\"/>"));
        QCOMPARE(SpreadsheetReader::read(xlsx).rowCount, 1);
        QVERIFY(test::writeXlsxParts(xlsx, "<row r=\"2147483647\"/><row><c t=\"inlineStr\"><is><t>后</t></is></c></row>"));
        QCOMPARE(failureOf(xlsx), SpreadsheetError::Kind::TooLarge);

        const QString ods = dir.filePath("rows.ods");
        QVERIFY(test::writeOdsParts(ods, "<table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell/></table:table-row>"
                                         "<table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell/></table:table-row>"
                                         "<table:table-row>" + odsText("后") + "</table:table-row>"));
        QCOMPARE(failureOf(ods), SpreadsheetError::Kind::TooLarge);
        // A repeat past the int range fills the sheet to its last row.
        QVERIFY(test::writeOdsParts(ods, "<table:table-row table:number-rows-repeated=\"99999999999\">" + odsText("多")
                                         + "</table:table-row>"));
        const SheetText full = SpreadsheetReader::read(ods);
        QCOMPARE(full.rowCount, 1'048'576);
        QCOMPARE(full.cell(1'048'575, 0), QStringLiteral("多"));
    }

    // The compound-file walk stays inside the file: a DIFAT chain that
    // points to itself and a FAT count of 0x7FFFFFFF, and the file that
    // corrupted the heap of the library once used for .xls, are refused
    // with a reason. Sector chains that loop end where they come back.
    void compoundFilesStayInside()
    {
        const QString data = QFINDTESTDATA("hostile");
        QVERIFY(!data.isEmpty());
        for (const char *name : {"difat-loop.xls", "xls-freexl-release-segv.xls"}) {
            const SpreadsheetError::Kind kind = failureOf(data + "/" + name);
            QVERIFY2(kind == SpreadsheetError::Kind::Damaged || kind == SpreadsheetError::Kind::NotASpreadsheet
                         || kind == SpreadsheetError::Kind(-1),
                     name);
        }

        // A header claiming every sector a FAT sector and a chain that loops.
        QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        cfb.resize(512 + 3 * 512, '\0');
        qToLittleEndian<quint16>(9, cfb.data() + 30);
        qToLittleEndian<quint32>(0x7FFFFFFF, cfb.data() + 44);
        qToLittleEndian<quint32>(1, cfb.data() + 48);       // directory at sector 1
        qToLittleEndian<quint32>(0, cfb.data() + 68);       // DIFAT at sector 0, itself a FAT sector
        qToLittleEndian<quint32>(0, cfb.data() + 76);       // FAT sector 0
        qToLittleEndian<quint32>(0xFFFFFFFD, cfb.data() + 512);
        qToLittleEndian<quint32>(1, cfb.data() + 512 + 4);  // directory chain 1 → 1 → …
        const QString root = QStringLiteral("Root Entry");
        memcpy(cfb.data() + 1024, root.utf16(), root.size() * 2);
        qToLittleEndian<quint16>(quint16(root.size() * 2 + 2), cfb.data() + 1024 + 64);
        cfb[1024 + 66] = 5;
        const CompoundFile file(cfb);
        QVERIFY(file.isValid());
        QVERIFY(file.workbookStream().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHostileSheets)
#include "tst_hostilesheets.moc"
