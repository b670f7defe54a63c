#include "CellText.h"
#include "SheetBuilder.h"
#include "XlsFormulas.h"

#include <QFile>

#include <freexl.h>

namespace kdd {

SheetText XlsReader::readFirstSheet(const ReadProgress &progress)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(m_path).constData(), &handle);
    struct Closer {
        const void *h;
        ~Closer() { if (h) freexl_close(h); }
    } closer{handle};
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        SheetErrors::tooLarge(QStringLiteral("内存不足"));
    if (opened != FREEXL_OK || !handle) {
        if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            SheetErrors::notASpreadsheet(m_path);
        SheetErrors::damaged(m_path, QStringLiteral("错误 %1").arg(opened));
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        SheetErrors::passwordProtected();

    SheetBuilder sheet(m_limits);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        SheetErrors::damaged(m_path, QStringLiteral("找不到工作表"));
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        sheet.setName(QString::fromUtf8(name));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        SheetErrors::damaged(m_path, QStringLiteral("找不到工作表"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        SheetErrors::damaged(m_path);

    // freexl gives no formula results: those cells come back empty, and
    // the sheet's own records tell which cells hold formulas.
    const XlsFormulas formulas = XlsFormulas::ofFirstSheet(m_path);

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = CellText::number(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            default:
                break;
            }
            if (text.isEmpty()) {
                const std::optional<QString> result = formulas.result(int(r), int(c));
                if (result)
                    text = *result;
                else if (formulas.has(int(r), int(c)))
                    sheet.noteUnreadFormula();
            }
            sheet.set(int(r), int(c), text);
        }
        if (progress && (r & 0xff) == 0 && !progress(r, rows))
            SheetErrors::cancelled();
    }
    return sheet.take();
}

} // namespace kdd
