/*
 * Prints template items on the device. printItem finds the item's print item row, either from the
 * cache that beginJob fills or from the database, splits the text into lines with splitLines, and
 * draws each line one font height lower through drawItemText. A line is drawn whole by
 * drawPlainText, or one character per fixed-width cell when the row has a fitParam. Exceptions
 * from these steps are caught in printItem and passed to reportError, which within a job shows
 * each item name once.
 */
#include "ItemPrinter.h"

#include "PaperUnits.h"
#include "PrintDevice.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"
#include "core/util/TextUtils.h"

#include <limits>

namespace kdd {

namespace {

const QString kDefaultFace = QStringLiteral("宋体");

// A whole number as Windows reads one: an optional sign and digits.
bool readInteger(const QString &text, qint64 *out)
{
    // Leading and trailing blanks are ignored; an empty or partly numeric text gives false.
    bool ok = false;
    *out = text.trimmed().toLongLong(&ok);
    return ok;
}

// Item names compare as the column does (COLLATE NOCASE: ASCII letters fold).
QString itemKey(const QString &name)
{
    QString key = name;
    // Only A-Z fold and other letters keep their case, so "Ab" and "aB" share a key.
    for (QChar &c : key)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

} // namespace

QColor colorFromWindowsValue(const QString &text, qint64 emptyValue)
{
    qint64 value = emptyValue;
    // Non-integers and values outside -2^31 .. 2^32-1 give black, and so does any negative value;
    // an empty text uses emptyValue instead.
    if (!text.isEmpty() && (!readInteger(text, &value) || value < std::numeric_limits<qint32>::min()
                            || value > std::numeric_limits<quint32>::max()))
        return Qt::black;
    if (value < 0)
        return Qt::black;   // system colours: the window-text colour of the standard scheme
    // The top byte is dropped and the rest is read as 0x00BBGGRR: 255 gives red 255, and 65280
    // gives green 255.
    const quint32 bgr = quint32(value) & 0x00FFFFFFu;
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

ItemStyle ItemStyle::of(const PrintItemRow &row)
{
    return {row.fontName, row.fontSize, row.fontColor, row.bold, row.italic, row.underline, row.fitParam};
}

ItemPrinter::ItemPrinter(Database &db, PrintDevice &device, ErrorReporter reportError)
    : m_db(db), m_device(device), m_reportError(std::move(reportError))
{
}

void ItemPrinter::beginJob(int templateId)
{
    // An earlier job is cleared first, so its cached rows and shown errors never carry over.
    endJob();
    m_inJob = true;
    m_jobTemplate = templateId;
    try {
        for (const PrintItemRow &row : TemplateStore(m_db).printItems(templateId)) {
            const QString key = itemKey(row.ctlName);
            // The first of two rows with one name is the one a lookup finds.
            if (!m_jobRows.contains(key))
                m_jobRows.insert(key, row);
        }
        m_jobRowsRead = true;
    } catch (const DbError &) {
        // On a database error the job runs without a cache, and itemRow reads each item from the
        // store.
        m_jobRows.clear();
        m_jobRowsRead = false;
    }
}

void ItemPrinter::endJob()
{
    m_inJob = false;
    m_jobRowsRead = false;
    m_jobRows.clear();
    m_reportedItems.clear();
}

std::optional<PrintItemRow> ItemPrinter::itemRow(int templateId, const QString &itemName)
{
    // The cache answers only for the job's template; a miss there means the item does not exist,
    // and no second lookup follows.
    if (m_jobRowsRead && templateId == m_jobTemplate) {
        const auto it = m_jobRows.constFind(itemKey(itemName));
        if (it == m_jobRows.constEnd())
            return std::nullopt;
        return it.value();
    }
    return TemplateStore(m_db).printItem(templateId, itemName);
}

void ItemPrinter::reportError(const QString &itemName)
{
    // Outside a job every error is reported. Inside one, names match exactly, without the case
    // folding used for rows.
    if (m_inJob) {
        if (m_reportedItems.contains(itemName))
            return;
        m_reportedItems.insert(itemName);
    }
    if (m_reportError)
        m_reportError(QStringLiteral("打印") + itemName + QStringLiteral("出现错误！"), QStringLiteral("错误"));
}

int ItemPrinter::getFontHeight(int pointSize)
{
    if (pointSize < 7)
        return 15;
    if (pointSize >= 16)
        return 56;
    // For example, 9 points gives pitch[2], 31 tenths of a millimetre between lines.
    static const int pitch[] = {20, 31, 31, 36, 42, 45, 48, 50, 53};   // 7 .. 15 points
    return pitch[pointSize - 7];
}

QString ItemPrinter::getHXPaperIn(int templateId)
{
    return TemplateStore(m_db).getHXPaperIn(templateId);
}

QStringList ItemPrinter::splitLines(const QString &text, const QString &separator, int breakNum)
{
    const QStringList pieces = !separator.isEmpty() && text.contains(separator)
        ? splitText(text, separator)
        : QStringList{text};
    QStringList lines;
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        // With breakNum 4, "一二三四五" is 10 GBK bytes, which is above 8, so it prints as "一二三四" and
        // "五". The cuts count QChars, not bytes.
        if (breakNum < 1 || gbkLength(piece) <= 2 * qint64(breakNum)) {
            lines << piece;
            continue;
        }
        for (qsizetype at = 0; at < piece.size(); at += breakNum)
            lines << piece.mid(at, breakNum);
    }
    return lines;
}

bool ItemPrinter::printItem(int templateId, int xMove, int yMove, const QString &separator, const QString &text,
                            const QString &itemName)
{
    // Blank text and items the template lacks are not errors; they print nothing and return true.
    if (trimBlanks(text).isEmpty())
        return true;
    try {
        const std::optional<PrintItemRow> row = itemRow(templateId, itemName);
        if (!row)
            return true;
        const PaperPoint at{xMove + row->ctlX, yMove + row->ctlY};
        int breakNum = -1;
        // Only an all-digit BreakNum wraps, and anything else leaves breakNum at -1. A digit
        // string too big for int throws.
        if (isDigitsOnly(row->breakNum)) {
            bool ok = false;
            breakNum = row->breakNum.toInt(&ok);
            if (!ok)
                throw PrintError(QStringLiteral("BreakNum too large"));
        }
        const int pitch = getFontHeight(row->fontSize);
        const QStringList lines = splitLines(text, separator, breakNum);
        const ItemStyle style = ItemStyle::of(*row);
        for (int j = 0; j < lines.size(); ++j)
            drawItemText(at.movedBy(0, double(j) * pitch), lines.at(j), style);
        return true;
    } catch (const std::exception &) {
        reportError(itemName);
        return false;
    }
}

void ItemPrinter::selectFont(const ItemStyle &style, const QColor &color)
{
    PrintFont font;
    font.face = style.fontName.isEmpty() ? kDefaultFace : style.fontName;
    font.pointSize = style.fontSize;
    font.color = color;
    font.bold = style.bold > 0;
    font.italic = style.italic > 0;
    font.underline = style.underline > 0;
    m_device.selectFont(font);
}

void ItemPrinter::drawItemText(PaperPoint at, const QString &line, const ItemStyle &style)
{
    if (style.fitParam.isEmpty()) {
        drawPlainText(at, line, style);
        return;
    }
    qint64 pitch = 0;
    if (!readInteger(style.fitParam, &pitch) || pitch < std::numeric_limits<qint32>::min()
        || pitch > std::numeric_limits<qint32>::max())
        throw PrintError(QStringLiteral("FitParam is not a number"));
    if (trimBlanks(line).isEmpty())
        return;
    // An empty colour here means the window-text value, where drawPlainText uses 0.
    selectFont(style, colorFromWindowsValue(style.fontColor, kWindowTextColorValue));
    const quint16 avg = quint16(m_device.averageCharWidth());
    const qint64 top = deviceY(at.y, m_device.dpiY(), m_device.physicalOffsetY());
    // One cell per character; a surrogate pair is one character.
    qsizetype cell = 0;
    // With fitParam 50 the third character's cell starts at at.x + 100. A high surrogate at the
    // end of the line, with nothing after it, is drawn alone in one cell.
    for (qsizetype i = 0; i < line.size(); ++cell) {
        const qsizetype width = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const qint64 left = deviceX(at.x + double(cell) * double(pitch), m_device.dpiX(), avg);
        m_device.drawText(int(left), int(top), line.mid(i, width));
        i += width;
    }
}

void ItemPrinter::drawPlainText(PaperPoint at, const QString &line, const ItemStyle &style)
{
    if (trimBlanks(line).isEmpty())
        return;
    selectFont(style, colorFromWindowsValue(style.fontColor, 0));
    const qint64 left = deviceX(at.x, m_device.dpiX(), quint16(m_device.averageCharWidth()));
    // The top is never placed above -3 device units here; the cell path in drawItemText does not
    // clamp it.
    const qint64 top = qMax<qint64>(deviceY(at.y, m_device.dpiY(), m_device.physicalOffsetY()), -3);
    m_device.drawText(int(left), int(top), line);
}

} // namespace kdd
