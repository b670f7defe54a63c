/*
 * Opens an .xlsx with libzip and reads the package XML parts back into plain values for test
 * checks. The shared string table and styles.xml are read first into lookup lists. The workbook
 * and core properties then give the first sheet's name and the title. Finally sheet1.xml is
 * walked, and each cell's shared string index and style index are resolved against those lists.
 * Callers only use readXlsx, then query the result by zero-based (row, column).
 */
#pragma once

// Reads a written .xlsx back for checks: the first sheet's cells as texts
// with whether each is bold and text-formatted, straight from the package
// XML (shared or inline strings both handled).

#include <QFile>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace kdd::test {

// One cell as read back; the two flags come from the cell's cellXfs entry and stay false when its
// style index is out of range.
struct XlsxCell
{
    QString text;
    bool bold = false;
    bool textFormat = false;   // number format "@" (built-in 49 or its own)
};

struct XlsxContent
{
    // Set only once sheet1.xml was found non-empty; a missing or unreadable package returns with
    // ok false and every other member at its default.
    bool ok = false;
    QString sheetName;
    QString title;
    QHash<QPair<int, int>, XlsxCell> cells;   // (row, column) from 0
    int rowCount = 0;

    // A cell absent from the hash yields a default XlsxCell: empty text, not bold, not
    // text-formatted.
    XlsxCell cell(int row, int column) const { return cells.value({row, column}); }
    // Missing cells give empty strings, so with only A1 and C1 present, row(0, 3) returns {A1's
    // text, "", C1's text}.
    QStringList row(int r, int columns) const
    {
        QStringList out;
        for (int c = 0; c < columns; ++c)
            out << cell(r, c).text;
        return out;
    }
};

// Returns the whole named entry, or an empty array when the entry is missing, cannot be opened or
// reads short, so callers can treat "absent" and "broken" alike.
inline QByteArray zipEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st))
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    QByteArray b(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, b.data(), st.size);
    zip_fclose(f);
    // A short read returns nothing rather than a partly filled buffer of uninitialized bytes.
    return n == zip_int64_t(st.size) ? b : QByteArray();
}

// "B3" → (2, 1)
inline QPair<int, int> cellRef(const QString &ref)
{
    // Letters form a base-26 column with A as 1: "AB12" gives 1, then 1*26+2 = 28, and row 12, so
    // the result is (11, 27).
    int col = 0;
    int i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i)
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}

inline XlsxContent readXlsx(const QString &path)
{
    XlsxContent out;
    int err = 0;
    // QFile::encodeName gives the path in the local file system's encoding that libzip expects.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;

    QStringList shared;
    {
        QString cur;
        // A missing part reads as an empty array, so its loop finds nothing and the defaults stay.
        QXmlStreamReader x(zipEntry(z, "xl/sharedStrings.xml"));
        while (!x.atEnd()) {
            const auto t = x.readNext();
            // Rich text splits an si into several t runs, so they are appended to cur and pushed
            // only at the si end tag; phonetic rPh runs are skipped so their t text is not
            // appended.
            if (t == QXmlStreamReader::StartElement && x.name() == u"si")
                cur.clear();
            else if (t == QXmlStreamReader::StartElement && x.name() == u"rPh")
                x.skipCurrentElement();
            else if (t == QXmlStreamReader::StartElement && x.name() == u"t")
                cur += x.readElementText();
            else if (t == QXmlStreamReader::EndElement && x.name() == u"si")
                shared << cur;
        }
    }

    QList<bool> boldFonts;
    // Built-in number format 49 is "@" and is never declared in numFmts; custom formats with code
    // "@" are appended as they are found.
    QList<int> textFormats = {49};
    QList<QPair<int, int>> xfs;   // (fontId, numFmtId)
    {
        QXmlStreamReader x(zipEntry(z, "xl/styles.xml"));
        // These flags keep font and xf matches inside fonts and cellXfs, so xf elements elsewhere
        // in styles.xml do not shift the indexes that a cell's s attribute refers to.
        bool inFonts = false, inXfs = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (x.name() == u"numFmt" && x.attributes().value("formatCode") == u"@")
                    textFormats << x.attributes().value("numFmtId").toInt();
                else if (x.name() == u"fonts")
                    inFonts = true;
                else if (x.name() == u"cellXfs")
                    inXfs = true;
                else if (inFonts && x.name() == u"font")
                    boldFonts << false;
                else if (inFonts && x.name() == u"b" && !boldFonts.isEmpty())
                    boldFonts.last() = true;
                else if (inXfs && x.name() == u"xf")
                    xfs << qMakePair(x.attributes().value("fontId").toInt(), x.attributes().value("numFmtId").toInt());
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == u"fonts")
                    inFonts = false;
                else if (x.name() == u"cellXfs")
                    inXfs = false;
            }
        }
    }

    {
        QXmlStreamReader x(zipEntry(z, "xl/workbook.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet" && out.sheetName.isEmpty())
                out.sheetName = x.attributes().value("name").toString();
    }
    {
        QXmlStreamReader x(zipEntry(z, "docProps/core.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"title")
                out.title = x.readElementText();
    }

    const QByteArray sheet = zipEntry(z, "xl/worksheets/sheet1.xml");
    // The sheet's bytes are already copied out, so the archive can be closed before parsing.
    zip_close(z);
    if (sheet.isEmpty())
        return out;
    QXmlStreamReader x(sheet);
    QPair<int, int> ref;
    QString type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"c") {
            ref = cellRef(x.attributes().value("r").toString());
            // The type is kept after the c element so the v or t children that follow know whether
            // to look up a shared string.
            type = x.attributes().value("t").toString();
            XlsxCell &cell = out.cells[ref];
            // A cell without s gives 0 and so takes the first xf entry.
            const int s = x.attributes().value("s").toInt();
            if (s >= 0 && s < xfs.size()) {
                // QList::value returns false for a font id outside the list.
                cell.bold = boldFonts.value(xfs.at(s).first);
                cell.textFormat = textFormats.contains(xfs.at(s).second);
            }
            // rowCount is one past the highest row seen: a cell in row 5 ("A5") gives at least 5.
            out.rowCount = qMax(out.rowCount, ref.first + 1);
        } else if (x.name() == u"v" || (x.name() == u"t" && type == u"inlineStr")) {
            const QString v = x.readElementText();
            // Text is appended, so the several t runs of a rich inline string join up; for t="s",
            // a v of "3" takes shared[3], and an index outside the table gives an empty string.
            out.cells[ref].text += type == u"s" ? shared.value(v.toInt()) : v;
        }
    }
    out.ok = true;
    return out;
}

} // namespace kdd::test
