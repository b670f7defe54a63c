#pragma once

#include "SpreadsheetReader.h"

namespace kdd {

// Collects a sheet's non-empty cells within the read limits; the format
// readers share it so the used range means the same for every format.
class SheetBuilder
{
public:
    explicit SheetBuilder(const ReadLimits &limits) : m_limits(limits) {}

    // Empty text never extends the used range. Throws SpreadsheetError past
    // the limits.
    void set(int row, int column, const QString &text);
    void noteUnreadFormula() { ++m_sheet.unreadFormulaCells; }
    void setName(const QString &name) { m_sheet.name = name; }
    SheetText take() { return std::move(m_sheet); }

private:
    ReadLimits m_limits;
    SheetText m_sheet;
    qint64 m_cells = 0;
};

namespace SheetErrors {
[[noreturn]] void damaged(const QString &path, const QString &detail = {});
[[noreturn]] void tooLarge(const QString &what);
[[noreturn]] void cancelled();
[[noreturn]] void notASpreadsheet(const QString &path);
[[noreturn]] void passwordProtected();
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
