// Reading the first worksheet of real files in every format as the texts a
// spreadsheet shows, and refusing bad files with a clear reason.

#include "SheetFixtures.h"
#include "core/office/CellText.h"
#include "core/office/SheetBuilder.h"
#include "core/office/SpreadsheetReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kdd;

namespace {

// Builds one list per row up to rowCount, reading the given number of columns, so whole sheets can
// be compared with a single QCOMPARE against literal rows of different lengths.
QList<QStringList> grid(const SheetText &s, int columns)
{
    QList<QStringList> out;
    for (int r = 0; r < s.rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << s.cell(r, c);
        // Trailing empty cells are trimmed: a row read as {"FALSE", "50%", "", ""} becomes
        // {"FALSE", "50%"}, and a blank row becomes {}.
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        out << row;
    }
    return out;
}

// Returns the kind of SpreadsheetError thrown by the read, or Kind(-1) as a marker when the read
// throws nothing, so a file that wrongly succeeds fails the comparison.
SpreadsheetError::Kind failureOf(const QString &path, const ReadLimits &limits = {})
{
    try {
        SpreadsheetReader::read(path, {}, limits);
    } catch (const SpreadsheetError &e) {
        return e.kind();
    }
    return SpreadsheetError::Kind(-1);
}

} // namespace

// Each slot reads real or hand-built files through SpreadsheetReader, or calls CellText and
// CsvReader directly, and checks the texts against what a spreadsheet would show.
class TestSpreadsheetReader : public QObject
{
    Q_OBJECT

private slots:
    void numbersReadAsShown_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("telephone") << 13800001111.0 << "13800001111";
        // 2.0240305123456789e18 is expected to keep 15 significant digits and pad the rest with
        // zeros, not to show an exponent.
        QTest::newRow("order number past 15 digits") << 2.0240305123456789e18 << "2024030512345680000";
        QTest::newRow("decimal") << 12.5 << "12.5";
        // 0.1 + 0.2 is 0.30000000000000004 as a double and must display as "0.3".
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -1234.56789 << "-1234.56789";
        // Small values are expected written out in full rather than as "2.5E-07", and negative
        // zero as plain "0".
        QTest::newRow("tiny") << 2.5e-7 << "0.00000025";
        QTest::newRow("zero") << -0.0 << "0";
    }
    void numbersReadAsShown()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CellText::number(value), text);
    }

    void datesReadAsFormatted_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // Serial 45356 is 2024-03-05 in the 1900 date system, and the fractions .5 and .75 are
        // 12:00 and 18:00; an empty code stands for a built-in date format.
        QTest::newRow("built-in") << 45356.0 << "" << "2024-3-5";
        QTest::newRow("built-in with time") << 45356.5 << "" << "2024-3-5 12:00";
        QTest::newRow("iso") << 45356.0 << "yyyy-mm-dd" << "2024-03-05";
        QTest::newRow("slashes") << 45356.0 << "yyyy/m/d" << "2024/3/5";
        QTest::newRow("chinese") << 45356.0 << "yyyy\"年\"m\"月\"d\"日\"" << "2024年3月5日";
        // The bracketed locale prefix must be dropped, and each backslash-escaped dash is kept as
        // a literal.
        QTest::newRow("locale mark") << 45356.0 << "[$-804]yyyy\\-mm\\-dd" << "2024-03-05";
        QTest::newRow("minutes") << 45356.75 << "m/d/yy h:mm" << "3/5/24 18:00";
        QTest::newRow("12 hours") << 45356.75 << "h:mm AM/PM" << "6:00 PM";
    }
    void datesReadAsFormatted()
    {
        QFETCH(double, serial);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Each non-empty code must also be recognized as a date format under a custom id, so the
        // two CellText calls agree.
        QVERIFY(CellText::isDateFormat(0, code) || code.isEmpty());
        QCOMPARE(CellText::date(serial, code), text);
    }

    void dateFormatsToldFromNumberFormats()
    {
        // Built-in ids 14 and 31 are dates and 49 is text; for custom id 164 only the code
        // decides.
        QVERIFY(CellText::isDateFormat(14, {}));
        QVERIFY(CellText::isDateFormat(31, {}));
        QVERIFY(!CellText::isDateFormat(49, {}));   // text
        // A quoted "d" is literal text and a [Red] colour section is not a date part, so neither
        // makes a date.
        QVERIFY(!CellText::isDateFormat(164, u"0.00\"d\""));
        QVERIFY(!CellText::isDateFormat(164, u"[Red]0.00"));
        QVERIFY(CellText::isDateFormat(164, u"yy/m/d"));
    }

    // The same rows through every writer read back identically.
    void everyFormatReadsTheSameRows()
    {
        QTemporaryDir dir;
        QString output;
        // The script writes the openpyxl, xlwt and values fixtures into dir; its output is shown
        // when it fails.
        QVERIFY2(test::runFixtureScript(dir.path(), &output), qPrintable(output));
        QVERIFY(test::writeCommonXlsx(dir.filePath("rows-xlsxwriter.xlsx")));
        QVERIFY(test::writeCommonOds(dir.filePath("rows.ods")));
        // The UTF-8 file carries a byte order mark and the GBK one has none, so both encoding
        // paths of the CSV decoder are checked.
        QVERIFY(test::writeBytes(dir.filePath("rows-utf8.csv"), "\xEF\xBB\xBF" + test::commonCsv().toUtf8()));
        QVERIFY(test::writeBytes(dir.filePath("rows-gbk.csv"), toGbk(test::commonCsv())));

        const QList<QPair<QString, SpreadsheetReader::Format>> files{
            {"rows-openpyxl.xlsx", SpreadsheetReader::Format::Xlsx},
            {"rows-xlsxwriter.xlsx", SpreadsheetReader::Format::Xlsx},
            {"rows-xlwt.xls", SpreadsheetReader::Format::Xls},
            {"rows.ods", SpreadsheetReader::Format::Ods},
            {"rows-utf8.csv", SpreadsheetReader::Format::Csv},
            {"rows-gbk.csv", SpreadsheetReader::Format::Csv},
        };
        for (const auto &[name, format] : files) {
            // forFile must pick the format from the contents, and the rest of the loop reads
            // through that reader.
            const auto reader = SpreadsheetReader::forFile(dir.filePath(name));
            QCOMPARE(reader->format(), format);
            const SheetText sheet = reader->readFirstSheet();
            // Only six columns are compared; on failure the message shows the file and its last
            // row joined with bars.
            QVERIFY2(grid(sheet, 6) == test::commonRows(), qPrintable(name + ": " + grid(sheet, 6).last().join('|')));
            QCOMPARE(sheet.rowCount, 4);
            // The .xls has formula cells in column index 7, so colCount may exceed six.
            QVERIFY(sheet.colCount >= 6);
        }
        // The .xls holds two formulas: one with a stored result, one
        // written without (read as empty and counted).
        const SheetText xls = SpreadsheetReader::read(dir.filePath("rows-xlwt.xls"));
        QCOMPARE(xls.cell(1, 7), QString("27600002222"));
        QCOMPARE(xls.cell(3, 7), QString());
        QCOMPARE(xls.unreadFormulaCells, 1);
        QCOMPARE(xls.name, QString("订单"));
    }

    // One value reads the same from .xls and .xlsx: booleans, percentages,
    // custom dates, a postcode formatted "000000" with its leading zero,
    // and a long text split over the .xls string table's CONTINUE records.
    void xlsAndXlsxReadValuesAlike()
    {
        QTemporaryDir dir;
        QString output;
        QVERIFY2(test::runFixtureScript(dir.path(), &output), qPrintable(output));
        // The expected texts in order: a boolean, a percentage, a custom date, a postcode whose
        // "000000" format restores the leading zero, a telephone number kept whole, and 6,001
        // characters long enough to need CONTINUE records.
        const QStringList expected{"TRUE", "12.5%", "2024/3/5", "010010", "13800001111",
                                   QString(6000, QChar(u'长')) + QStringLiteral("尾")};
        for (const char *name : {"values-openpyxl.xlsx", "values-xlwt.xls"}) {
            const SheetText s = SpreadsheetReader::read(dir.filePath(name));
            QCOMPARE(s.name, QStringLiteral("数值"));
            QStringList got;
            for (int c = 0; c < expected.size(); ++c)
                got << s.cell(0, c);
            for (int c = 0; c < expected.size(); ++c)
                QVERIFY2(got.at(c) == expected.at(c), qPrintable(QStringLiteral("%1 column %2: %3").arg(name).arg(c + 1).arg(got.at(c).left(40))));
        }
    }

    // What openpyxl and other writers put into packages: inline strings,
    // an absolute sheet path, phonetic runs, cached formula results,
    // booleans, cells without references, the 1904 date system.
    void xlsxCellKinds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kinds.xlsx");
        // xf 1 uses the custom date format 164 and xf 2 uses built-in format 10, so s="1" and
        // s="2" below select a date and a percentage.
        const QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/></numFmts>"
                                  "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"10\"/></cellXfs>";
        const QByteArray sst = "<si><t>普通</t></si>"
                               "<si><r><t>富</t></r><r><t>文本</t></r><rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></si>";
        const QByteArray data =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>内联</t></is></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
            "<c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>1</v></c></row>"
            "<row r=\"2\"><c t=\"str\"><f>A1&amp;B1</f><v>内联普通</v></c><c><f>1+1</f><v></v></c>"
            "<c s=\"1\"><v>43894</v></c><c s=\"2\"><v>0.125</v></c><c><v>13800001111</v></c></row>"
            "<row r=\"5\" s=\"1\" customFormat=\"1\"/>";
        // The sheet path is given with a leading slash, and the workbook uses the 1904 date
        // system.
        QVERIFY(test::writeXlsxParts(path, data, "/xl/worksheets/sheet1.xml", sst, styles,
                                     "<workbookPr date1904=\"1\"/>"));
        const SheetText s = SpreadsheetReader::read(path);
        QCOMPARE(s.name, QString("表一"));
        // Under 1904 dates, serial 43894 plus the 1,462-day offset is 45356, which is 2024/3/5,
        // and 0.125 shows as "12.5%".
        QCOMPARE(grid(s, 6), (QList<QStringList>{{"内联", "普通", "富文本", "TRUE"},
                                                  {"内联普通", "", "2024/3/5", "12.5%", "13800001111"}}));
        QCOMPARE(s.unreadFormulaCells, 1);
        QCOMPARE(s.rowCount, 2);   // an empty formatted row is not used
    }

    // LibreOffice's shapes: repeated cells, spaces, paragraphs, comments,
    // booleans, percentages, and a million filler rows never expanded.
    void odsCellKinds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kinds.ods");
        // The annotation's paragraph must not appear in the cell, and text:s with c="2" gives two
        // blanks.
        QVERIFY(test::writeOdsParts(path,
            "<table:table-row><table:table-cell office:value-type=\"string\" table:number-columns-repeated=\"2\">"
            "<text:p>甲</text:p></table:table-cell><table:table-cell/>"
            "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>批注</text:p></office:annotation>"
            "<text:p>a<text:s text:c=\"2\"/>b</text:p><text:p>第二段</text:p></table:table-cell></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell office:value-type=\"boolean\" "
            "office:boolean-value=\"false\"><text:p>FALSE</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"percentage\" office:value=\"0.5\"><text:p>50%</text:p></table:table-cell>"
            "</table:table-row>"
            "<table:table-row table:number-rows-repeated=\"1048573\"><table:table-cell table:number-columns-repeated=\"16384\"/>"
            "</table:table-row>"));
        const SheetText s = SpreadsheetReader::read(path);
        // Two paragraphs join with a newline, and a row repeated twice appears twice.
        QCOMPARE(grid(s, 4), (QList<QStringList>{{"甲", "甲", "", "a  b\n第二段"}, {"FALSE", "50%"}, {"FALSE", "50%"}}));
        QCOMPARE(s.rowCount, 3);
        QCOMPARE(s.colCount, 4);
    }

    void csvFields()
    {
        // SheetBuilder collects the parsed cells under default limits; take() hands over the
        // finished SheetText.
        SheetBuilder b{ReadLimits{}};
        // The input covers a quoted field holding a separator, doubled quotes and a newline, a
        // CRLF row end, a blank line, an empty quoted field, a tab kept inside a comma-separated
        // field, and a quote that never closes and runs to the end of the text.
        CsvReader::parse(QStringLiteral("a,\"b,\"\"c\"\"\nd\"\r\n\r\n\"\",x\t,\"unclosed"), u',', b, {});
        const SheetText s = b.take();
        QCOMPARE(grid(s, 3), (QList<QStringList>{{"a", "b,\"c\"\nd"}, {}, {"", "x\t", "unclosed"}}));
        QCOMPARE(CsvReader::separatorOf(QStringLiteral("姓名\t电话\n")), QChar(u'\t'));
        // Counted outside quotes on the first lines: commas in a
        // tab-separated header, tabs inside quoted comma-separated fields.
        QCOMPARE(CsvReader::separatorOf(QStringLiteral("姓名\t电话\t地址(省,市,区)\n张三\t138\t北京\n")), QChar(u'\t'));
        QCOMPARE(CsvReader::separatorOf(QStringLiteral("姓名,备注\n张三,\"a\tb\tc\"\n")), QChar(u','));
        QCOMPARE(CsvReader::separatorOf(QStringLiteral("姓名,电话\n")), QChar(u','));
        // An empty text falls back to the comma.
        QCOMPARE(CsvReader::separatorOf(QString()), QChar(u','));
        // 联通 in GBK is also a valid-looking byte pair run: strict UTF-8
        // rejects it, so it is read as GBK.
        QCOMPARE(CsvReader::decode(toGbk(QStringLiteral("联通,电话"))), QStringLiteral("联通,电话"));
        // A UTF-8 byte order mark is dropped from the decoded text.
        QCOMPARE(CsvReader::decode("\xEF\xBB\xBF" + QStringLiteral("邮编").toUtf8()), QStringLiteral("邮编"));
    }

    // "Unicode 文本" from a spreadsheet program: UTF-16 with its byte order
    // mark, tab-separated; and an empty file says it is empty.
    void unicodeTextAndEmptyFiles()
    {
        QTemporaryDir dir;
        const QString text = QStringLiteral("姓名\t电话\t地址(省,市,区)\r\n张三\t13800001111\t北京\r\n");
        QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
        // Every character here is a single UTF-16 unit, so it is split into its low and high bytes
        // in each order behind the matching byte order mark.
        for (const QChar c : text) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QVERIFY(test::writeBytes(dir.filePath("unicode.txt"), le));
        QVERIFY(test::writeBytes(dir.filePath("unicode-be.csv"), be));
        // The .txt extension and a big-endian .csv must both be detected as UTF-16 and
        // tab-separated.
        for (const char *name : {"unicode.txt", "unicode-be.csv"}) {
            const SheetText s = SpreadsheetReader::read(dir.filePath(name));
            QCOMPARE(grid(s, 3), (QList<QStringList>{{"姓名", "电话", "地址(省,市,区)"}, {"张三", "13800001111", "北京"}}));
        }
        for (const char *name : {"empty.csv", "empty.xls", "blank.csv"}) {
            // Both empty files and a file of only line breaks must be refused as Empty, not read
            // as a sheet with no rows.
            QVERIFY(test::writeBytes(dir.filePath(name), QByteArray(name) == "blank.csv" ? "\r\n\r\n" : ""));
            QCOMPARE(failureOf(dir.filePath(name)), SpreadsheetError::Kind::Empty);
        }
    }

    // Files that are no readable sheet end with a reason, never a crash.
    void badFilesAreRefused()
    {
        QTemporaryDir dir;
        const auto at = [&](const char *name) { return dir.filePath(name); };
        // The length is given because the PNG signature and chunk header contain zero bytes.
        QVERIFY(test::writeBytes(at("picture.xlsx"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
        QVERIFY(test::writeBytes(at("page.xls"), "<html><body><table></table></body></html>"));
        // A valid zip without workbook parts is refused as not a spreadsheet, while zip bytes cut
        // off after the header (cut.xlsx) count as Damaged.
        QVERIFY(test::writeZip(at("letter.xlsx"), {{"word/document.xml", "<w/>"}}));
        QVERIFY(test::writeBytes(at("cut.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')));
        QVERIFY(test::writeXlsxParts(at("broken.xlsx"), "<row><c><v>1</v></c>"));   // sheet XML cut short
        // A protected workbook: the package is encrypted inside a compound
        // document that names its EncryptedPackage stream.
        QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        cfb.resize(1024, '\0');
        const QString stream = QStringLiteral("EncryptedPackage");
        // Only the compound-file signature and the stream name in UTF-16 at offset 512 are
        // written; the reader is expected to report PasswordProtected from this.
        cfb.replace(512, stream.size() * 2, QByteArray(reinterpret_cast<const char *>(stream.utf16()), stream.size() * 2));
        QVERIFY(test::writeBytes(at("secret.xlsx"), cfb));
        // 3000 bytes exceed the 2000-byte text-file limit set below.
        QVERIFY(test::writeBytes(at("big.csv"), QByteArray(3000, 'a')));

        using K = SpreadsheetError::Kind;
        // missing.xlsx is never written, so opening it must fail as Unreadable.
        QCOMPARE(failureOf(at("missing.xlsx")), K::Unreadable);
        QCOMPARE(failureOf(at("picture.xlsx")), K::NotASpreadsheet);
        QCOMPARE(failureOf(at("page.xls")), K::NotASpreadsheet);
        QCOMPARE(failureOf(at("letter.xlsx")), K::NotASpreadsheet);
        QCOMPARE(failureOf(at("cut.xlsx")), K::Damaged);
        QCOMPARE(failureOf(at("broken.xlsx")), K::Damaged);
        QCOMPARE(failureOf(at("secret.xlsx")), K::PasswordProtected);
        ReadLimits small;
        small.maxTextFileBytes = 2000;
        QCOMPARE(failureOf(at("big.csv"), small), K::TooLarge);
        try {
            SpreadsheetReader::read(at("secret.xlsx"));
        } catch (const SpreadsheetError &e) {
            // The error message must mention the password so users know why the file was refused.
            QVERIFY(e.message().contains(QStringLiteral("密码")));
        }
    }

    // A package whose sheet unpacks far beyond its size stops at the limit;
    // a million empty formatted rows read quickly as a small used range;
    // too many cells stop too. Progress is reported and can stop reading.
    void oversizedSheetsStop()
    {
        QTemporaryDir dir;
        QByteArray filler;
        // About 40 bytes are reserved per row for the roughly one million row tags appended below.
        filler.reserve(1'048'576 * 40);
        filler += "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>";
        for (int r = 2; r <= 1'048'576; ++r)
            filler += "<row r=\"" + QByteArray::number(r) + "\" s=\"1\" customFormat=\"1\"/>";
        const QString path = dir.filePath("filler.xlsx");
        QVERIFY(test::writeXlsxParts(path, filler));
        // The package stays under 10 MiB on disk while the sheet XML unpacks to far more.
        QVERIFY(QFileInfo(path).size() < 10 * 1024 * 1024);

        int reports = 0;
        // The callback always returns true, so reading goes on while the number of reports is
        // counted.
        const SheetText s = SpreadsheetReader::read(path, [&](qint64, qint64) { return ++reports > 0; });
        QCOMPARE(s.rowCount, 1);
        QVERIFY(reports > 10);

        ReadLimits small;
        // A 1 MiB unpack limit is far below the unpacked sheet, so reading must stop as TooLarge.
        small.maxUnpackedBytes = 1024 * 1024;
        QCOMPARE(failureOf(path, small), SpreadsheetError::Kind::TooLarge);
        small = ReadLimits{};
        small.maxCells = 1;
        // This rewrites the same path with one row of two cells, which exceeds the one-cell limit.
        QVERIFY(test::writeXlsxParts(path, "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"));
        QCOMPARE(failureOf(path, small), SpreadsheetError::Kind::TooLarge);
        try {
            // A progress callback that returns false must end reading with a Cancelled error; if
            // read returns, QFAIL marks the test failed.
            SpreadsheetReader::read(dir.filePath("filler.xlsx"), [](qint64, qint64) { return false; });
            QFAIL("reading went on");
        } catch (const SpreadsheetError &e) {
            QCOMPARE(e.kind(), SpreadsheetError::Kind::Cancelled);
        }
    }
};

// Runs the test class under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheetreader.moc"
