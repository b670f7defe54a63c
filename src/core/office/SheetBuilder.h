#pragma once

#include "SpreadsheetReader.h"

namespace kdd {

// Collects a sheet's non-empty cells within the read limits; the format
// readers share it so the used range means the same for every format.
// Cells may come in any order; a later text for the same cell wins.
class SheetBuilder
{
public:
    explicit SheetBuilder(const ReadLimits &limits) : m_limits(limits) {}

    // Empty text never extends the used range; text past a cell's length
    // is cut. Throws SpreadsheetError past the limits.
    void set(int row, int column, QStringView text);
    void noteUnreadFormula() { ++m_sheet.unreadFormulaCells; }
    void setName(const QString &name) { m_sheet.name = name.left(ReadLimits::MaxCellChars); }
    SheetText take();

private:
    ReadLimits m_limits;
    SheetText m_sheet;
    bool m_sorted = true;
};

// Appends to a cell's text being read, never past a cell's length, so a
// run of billions of characters costs no more than one full cell.
inline void appendCellText(QString &text, QStringView more)
{
    const qsizetype room = ReadLimits::MaxCellChars - text.size();
    if (room > 0)
        text += more.left(room);
}

// A workbook's shared string table, held as one text and where each string
// starts. A sheet holding at most maxCells cells can show no more strings
// than that, so a table claiming more is no workbook's.
class SharedStrings
{
public:
    explicit SharedStrings(const ReadLimits &limits) : m_limits(limits) {}

    // Throws SpreadsheetError (too large) past the limits.
    void add(QStringView text);
    // The string at index; empty for an index the table does not have.
    QString at(qint64 index) const;
    qsizetype size() const { return m_starts.size(); }

private:
    ReadLimits m_limits;
    QString m_chars;
    QList<quint32> m_starts;
};

namespace SheetErrors {
[[noreturn]] void damaged(const QString &path, const QString &detail = {});
[[noreturn]] void tooLarge(const QString &what);
[[noreturn]] void cancelled();
[[noreturn]] void notASpreadsheet(const QString &path);
[[noreturn]] void passwordProtected();
[[noreturn]] void empty(const QString &path);
} // namespace SheetErrors

// The per-format readers, chosen by SpreadsheetReader::forFile.
class XlsxReader final : public SpreadsheetReader
{
public:
    XlsxReader(QString path, const ReadLimits &limits) : SpreadsheetReader(std::move(path), limits) {}
    Format format() const override { return Format::Xlsx; }
    SheetText readFirstSheet(const ReadProgress &progress) override;
};

class OdsReader final : public SpreadsheetReader
{
public:
    OdsReader(QString path, const ReadLimits &limits) : SpreadsheetReader(std::move(path), limits) {}
    Format format() const override { return Format::Ods; }
    SheetText readFirstSheet(const ReadProgress &progress) override;
};

class XlsReader final : public SpreadsheetReader
{
public:
    XlsReader(QString path, const ReadLimits &limits) : SpreadsheetReader(std::move(path), limits) {}
    Format format() const override { return Format::Xls; }
    SheetText readFirstSheet(const ReadProgress &progress) override;
};

// Comma-separated text (a tab-separated file is told apart by its first
// line); UTF-8 or, failing that, GB18030 (which covers GBK).
class CsvReader final : public SpreadsheetReader
{
public:
    CsvReader(QString path, const ReadLimits &limits) : SpreadsheetReader(std::move(path), limits) {}
    Format format() const override { return Format::Csv; }
    SheetText readFirstSheet(const ReadProgress &progress) override;

    // The text of the bytes: strict UTF-8 (BOM removed), else GB18030.
    static QString decode(const QByteArray &bytes);
    // RFC 4180 fields: separators and line breaks inside quotes, "" for a
    // quote; a blank line is an empty row.
    static void parse(const QString &text, QChar separator, SheetBuilder &sheet, const ReadProgress &progress);
    static QChar separatorOf(const QString &text);
};

} // namespace kdd
