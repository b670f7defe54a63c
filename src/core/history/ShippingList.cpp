/*
 * Reads saved waybills with a form number into shipping-list rows and writes them as CSV or XLSX.
 * rows, rowsFor and rowsSent each turn their selection into a where-fragment starting with "and",
 * plus bound values. read appends that fragment to a fixed filter, orders by 流水号, and maps each
 * record into a ShippingRow with fallbacks. write is static and independent of the database.
 */
#include "core/history/ShippingList.h"

#include "core/office/XlsxWriter.h"
#include "core/storage/Database.h"
#include "core/util/AtomicFile.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kdd {

namespace {

// read addresses these by position after the order-number column (1 = 票据标题 … 12 = 寄件时间), so
// reordering or inserting a name shifts every index there.
const QString kColumns = QStringLiteral(
    "票据标题,快递单号,收件联系人,收件单位,收方手机,收件电话,收件省,收件市县,收件镇区,收件地址,寄件日期,寄件时间");

QString csvField(const QString &text)
{
    // Quoted only when the text holds a comma, quote, CR or LF. Inner quotes are doubled, e.g. a"b
    // becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out << csvField(f);
    // Every line, the last included, ends in CRLF.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QStringList fieldsOf(const ShippingRow &r)
{
    // Same order as header().
    return {r.orderNumber, r.courier, r.formNumber, r.receiver, r.mobile, r.address, r.shippedAt};
}

// Province, city and town are left out of the address when the address
// already begins with them (recognised and imported addresses often do).
QString fullAddress(const QString &province, const QString &city, const QString &town, const QString &address)
{
    QString out;
    for (const QString &part : {province, city, town}) {
        const QString p = part.trimmed();
        // For example, province 广东省, city 深圳市 and address 深圳市南山区… give 广东省深圳市南山区…. The endsWith
        // check keeps a city equal to the province from being added twice.
        if (!p.isEmpty() && !address.trimmed().startsWith(p) && !out.endsWith(p))
            out += p;
    }
    return out + address.trimmed();
}

} // namespace

const QStringList &ShippingList::header()
{
    static const QStringList h = {QStringLiteral("订单号"), QStringLiteral("物流公司"), QStringLiteral("运单号"),
                                  QStringLiteral("收件人"), QStringLiteral("手机"),     QStringLiteral("收件地址"),
                                  QStringLiteral("发货时间")};
    return h;
}

ShippingList::ShippingList(Database &db) : m_db(db) {}

QVector<ShippingRow> ShippingList::read(const QString &where, const QVariantList &params)
{
    // A database not yet brought up to date (read by a program that only
    // reads) has no order numbers: the list says none rather than failing.
    const bool hasOrders = m_db.columnsOf(QStringLiteral("dataKDDTable")).contains(QStringLiteral("订单号"));
    // Selecting '' in place of 订单号 keeps every later column index unchanged.
    const QString sql = QStringLiteral("select ") + (hasOrders ? QStringLiteral("订单号,") : QStringLiteral("'',"))
                        + kColumns
                        + QStringLiteral(" from dataKDDTable where trim(coalesce(快递单号,''))<>'' ") + where
                        + QStringLiteral(" order by 流水号");
    QSqlQuery q = m_db.exec(sql, params, true);
    QVector<ShippingRow> rows;
    while (q.next()) {
        // Values are trimmed, and a null reads as empty.
        auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
        ShippingRow r;
        r.orderNumber = t(0);
        r.courier = t(1);
        r.formNumber = t(2);
        // An empty contact falls back to the receiving unit, and an empty mobile to the phone.
        r.receiver = t(3).isEmpty() ? t(4) : t(3);
        r.mobile = t(5).isEmpty() ? t(6) : t(5);
        r.address = fullAddress(t(7), t(8), t(9), t(10));
        // Trimmed, so a missing time leaves no trailing space.
        r.shippedAt = (t(11) + QLatin1Char(' ') + t(12)).trimmed();
        rows.append(r);
    }
    return rows;
}

QVector<ShippingRow> ShippingList::rows(const HistoryConditions &conditions)
{
    return read(conditions.sql, conditions.params);
}

QVector<ShippingRow> ShippingList::rowsFor(const QList<int> &recordIds)
{
    QVector<ShippingRow> all;
    // In slices, so a long selection stays within SQLite's parameter limit.
    constexpr int kSlice = 500;
    // 1200 ids run as three queries (500, 500, 200). Each slice is ordered by 流水号, but the slices
    // follow the given order. An empty list runs no query.
    for (int start = 0; start < recordIds.size(); start += kSlice) {
        const QList<int> slice = recordIds.mid(start, kSlice);
        QStringList marks;
        QVariantList params;
        for (int id : slice) {
            marks << QStringLiteral("?");
            params << id;
        }
        all += read(QStringLiteral("and 流水号 in (") + marks.join(QLatin1Char(',')) + QStringLiteral(") "), params);
    }
    return all;
}

QVector<ShippingRow> ShippingList::rowsSent(const std::optional<QDate> &from, const std::optional<QDate> &to,
                                            const QString &templateTitle)
{
    QString where;
    QVariantList params;
    // Stored dates are ISO text: text order is date order, and the day after
    // the end takes in the whole last day whatever time it holds.
    if (from) {
        where += QStringLiteral("and 寄件日期>=? ");
        params << from->toString(Qt::ISODate);
    }
    if (to) {
        where += QStringLiteral("and 寄件日期<? ");
        // Compared with <, so an end of the 5th becomes "below the 6th".
        params << to->addDays(1).toString(Qt::ISODate);
    }
    if (!templateTitle.trimmed().isEmpty()) {
        where += QStringLiteral("and trim(票据标题)=? ");
        params << templateTitle.trimmed();
    }
    return read(where, params);
}

bool ShippingList::write(const QVector<ShippingRow> &rows, const QString &path, QString *error,
                         const Progress &progress)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int total = int(rows.size());
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Lower-cased, so .CSV and .XLSX are accepted too.
    if (suffix == QLatin1String("csv")) {
        // The whole text is built in memory and written once, so a stop leaves no file behind.
        QString text = csvLine(header());
        for (int i = 0; i < total; ++i) {
            text += csvLine(fieldsOf(rows.at(i)));
            // Asked every 1000 rows. 2500 rows call it at 1000 and 2000, then with (2500, 2500) at
            // the end.
            if (progress && (i + 1) % 1000 == 0 && !progress(i + 1, total))
                return fail(QStringLiteral("已停止，没有写入文件"));
        }
        QByteArray bytes("\xEF\xBB\xBF");
        bytes += text.toUtf8();
        if (!writeFileAtomically(path, bytes))
            return fail(QStringLiteral("无法写入文件 %1").arg(path));
    } else if (suffix == QLatin1String("xlsx")) {
        XlsxWriter book(path);
        if (!book.begin(QStringLiteral("发货单"), QStringLiteral("发货单")) || !book.writeHeader(header()))
            return fail(book.errorString());
        for (int i = 0; i < total; ++i) {
            if (!book.writeRow(fieldsOf(rows.at(i))))
                return fail(book.errorString());
            // A stop returns before commit().
            if (progress && (i + 1) % 1000 == 0 && !progress(i + 1, total))
                return fail(QStringLiteral("已停止，没有写入文件"));
        }
        if (!book.commit())
            return fail(book.errorString());
    } else {
        return fail(QStringLiteral("发货单只能保存为 .xlsx 或 .csv 文件"));
    }
    // The return value of this final call is ignored.
    if (progress)
        progress(total, total);
    return true;
}

} // namespace kdd
