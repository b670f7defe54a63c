/*
 * Fixture files are built in two ways: writeXlsxParts and writeOdsParts wrap caller-given XML in a
 * fixed package skeleton and hand every part to writeZip, while writeCommonXlsx goes through
 * libxlsxwriter instead. commonRows holds the one table that writeCommonXlsx, writeCommonOds and
 * commonCsv each render in their own format, so a reader test can compare any of them against the
 * same rows. runFixtureScript has an external Python script write further files into a folder and
 * hands back its output. Each writer reports success as a bool, so callers can wrap it in QVERIFY.
 */
#pragma once

// Writes spreadsheet files for the reading and import tests: packages from
// XML written here, workbooks through libxlsxwriter, text files in a given
// encoding, and the Python-written ones through make_fixtures.py.

#include "core/util/TextUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <xlsxwriter.h>
#include <zip.h>

namespace kdd::test {

// A zip package of the given parts (name, content), stored in order.
inline bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    // Any old file is removed first, so the archive holds only these parts.
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    QList<QByteArray> keep;   // libzip reads the buffers when it closes
    // Each content is kept in a list that lives until zip_close; QByteArray data sits on the heap,
    // so the pointers stay valid as the list grows.
    for (const auto &[name, content] : parts) {
        keep << content;
        // The last argument 0 tells libzip not to free the buffer, which belongs to keep.
        zip_source_t *src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored as UTF-8 and flagged so; on any failure the archive is discarded and
        // nothing is written.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    // The package is written only here; a non-zero result means failure.
    return zip_close(z) == 0;
}

// True only when the file opened and every byte was written; an empty array gives a zero-byte
// file.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A minimal .xlsx: workbook, its relations (target as given), and the
// sheet XML's <sheetData> content; optional shared strings and styles.
inline bool writeXlsxParts(const QString &path, const QByteArray &sheetData, const QByteArray &target = "worksheets/sheet1.xml",
                           const QByteArray &sharedStrings = {}, const QByteArray &styles = {},
                           const QByteArray &workbookPr = {})
{
    // The default namespace for sheet elements plus the r prefix that workbook.xml needs for r:id.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // The workbook names one sheet 表一 tied to rId7, and rId7 points at target relative to xl/; the
    // sheet is always stored as xl/worksheets/sheet1.xml, so the default target resolves to it and
    // any other target points to a part not in the package.
    QList<QPair<QString, QByteArray>> parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + ">" + workbookPr
                                + "<sheets><sheet name=\"表一\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"styles\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"" + target + "\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData
                                         + "</sheetData></worksheet>"},
    };
    // Shared strings and styles become parts only when given, while the styles relation is always
    // listed.
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.append({"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>"});
    return writeZip(path, parts);
}

// A minimal .ods with the given <table:table> content.
inline bool writeOdsParts(const QString &path, const QByteArray &tableContent)
{
    // A second table, 表二, is always appended after the caller's, so a reader meant to take the
    // first sheet must not return 第二张表.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"表一\">"
        + tableContent
        + "</table:table><table:table table:name=\"表二\"><table:table-row><table:table-cell office:value-type=\"string\">"
          "<text:p>第二张表</text:p></table:table-cell></table:table-row></table:table>"
          "</office:spreadsheet></office:body></office:document-content>";
    return writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// The rows every format's fixture holds (see make_fixtures.py).
inline QList<QStringList> commonRows()
{
    // Row 2 is empty, and the last remark holds a comma and quotes to exercise quoting.
    return {
        {"姓名", "手机", "收货地址", "邮编", "下单日期", "备注"},
        {"张三", "13800001111", "北京市海淀区中关村大街1号", "010010", "2024-03-05", "O'Brien 留言"},
        {},
        {"李四", "13900002222", "上海市浦东新区世纪大道2号", "200120", "2024-12-31", "含,逗号 \"引号\""},
    };
}

// The common rows through libxlsxwriter: shared strings, number cells, a
// date with its format, a text-formatted postcode.
inline bool writeCommonXlsx(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    // One worksheet named 订单, unlike the 表一 of writeXlsxParts.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "订单");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *text = workbook_add_format(wb);
    // "@" is the text number format, used for the postcode so 010010 keeps its leading zero.
    format_set_num_format(text, "@");
    const QList<QStringList> rows = commonRows();
    for (int c = 0; c < rows[0].size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), rows[0][c].toUtf8().constData(), nullptr);
    // The phone goes in as a number, the postcode as text-formatted string, and the date as a real
    // date cell with the yyyy-mm-dd format.
    const auto writeRow = [&](int r, double phone, int y, int m, int d) {
        const QStringList &row = rows[r];
        worksheet_write_string(ws, lxw_row_t(r), 0, row[0].toUtf8().constData(), nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 1, phone, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, row[2].toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, row[3].toUtf8().constData(), text);
        lxw_datetime when = {y, m, d, 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), 4, &when, date);
        worksheet_write_string(ws, lxw_row_t(r), 5, row[5].toUtf8().constData(), nullptr);
    };
    // Only rows 1 and 3 are written, leaving sheet row 2 empty as in commonRows.
    writeRow(1, 13800001111.0, 2024, 3, 5);
    writeRow(3, 13900002222.0, 2024, 12, 31);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The common rows as an .ods, as LibreOffice writes them (shown texts in
// paragraphs, typed values in attributes, filler rows and columns).
inline bool writeCommonOds(const QString &path)
{
    // Text is HTML-escaped before it goes into the paragraph, so < and & stay valid XML.
    const auto str = [](const QString &t) {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + t.toHtmlEscaped().toUtf8()
            + "</text:p></table:table-cell>";
    };
    const auto num = [](const char *v) {
        return QByteArray("<table:table-cell office:value-type=\"float\" office:value=\"") + v + "\"><text:p>" + v
            + "</text:p></table:table-cell>";
    };
    const auto date = [](const char *v) {
        return QByteArray("<table:table-cell office:value-type=\"date\" office:date-value=\"") + v + "\"><text:p>" + v
            + "</text:p></table:table-cell>";
    };
    const QList<QStringList> rows = commonRows();
    // Header: 6 cells plus 1018 repeated empties fill all 1024 declared columns.
    QByteArray t = "<table:table-column table:number-columns-repeated=\"1024\"/><table:table-row>";
    for (const QString &h : rows[0])
        t += str(h);
    t += "<table:table-cell table:number-columns-repeated=\"1018\"/></table:table-row>";
    t += "<table:table-row>" + str(rows[1][0]) + num("13800001111") + str(rows[1][2]) + str(rows[1][3])
        + date("2024-03-05") + str(rows[1][5]) + "</table:table-row>";
    // The empty row is one cell repeated across all 1024 columns.
    t += "<table:table-row><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>";
    t += "<table:table-row>" + str(rows[3][0]) + num("13900002222") + str(rows[3][2]) + str(rows[3][3])
        + date("2024-12-31") + str(rows[3][5]) + "</table:table-row>";
    // 1048572 filler rows after the 4 real ones make 1048576 rows in all.
    t += "<table:table-row table:number-rows-repeated=\"1048572\"><table:table-cell table:number-columns-repeated=\"1024\"/>"
         "</table:table-row>";
    return writeOdsParts(path, t);
}

// The common rows as comma-separated text in the given encoding.
inline QString commonCsv()
{
    // CRLF line ends, an empty line for the empty row, and the last remark quoted with its quotes
    // doubled.
    return QStringLiteral("姓名,手机,收货地址,邮编,下单日期,备注\r\n"
                          "张三,13800001111,北京市海淀区中关村大街1号,010010,2024-03-05,O'Brien 留言\r\n"
                          "\r\n"
                          "李四,13900002222,上海市浦东新区世纪大道2号,200120,2024-12-31,\"含,逗号 \"\"引号\"\"\"\r\n");
}

// make_fixtures.py into dir; false (with the output) when it fails.
inline bool runFixtureScript(const QString &dir, QString *output)
{
    // Runs python3 at a fixed path on the script in the source tree, with dir as its only
    // argument.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KDD_SOURCE_DIR "/tests/office/make_fixtures.py"), dir});
    // Waits up to 120000 ms; stderr comes before stdout in the returned text.
    p.waitForFinished(120000);
    *output = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace kdd::test
