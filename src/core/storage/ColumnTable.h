#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kdd {

// How a value type maps onto the columns of one table. One list gives the
// column names, the statements and the bound values, so an INSERT can never
// bind its values in another order than it names its columns (a swapped
// pair once stored phones as mobiles). A narrower statement takes a subset
// of the columns by name, still in the list's order.
template <typename Row>
class ColumnTable
{
public:
    struct Column
    {
        QString name;
        std::function<QVariant(const Row &)> get;
        std::function<void(Row &, const QVariant &)> set;
    };
    // Whether a text without a value binds as NULL or as an empty text.
    enum class Nulls { Kept, AsEmpty };

    ColumnTable(QString table, QList<Column> columns) : m_table(std::move(table)), m_columns(std::move(columns)) {}

    const QString &table() const { return m_table; }
    QStringList names() const
    {
        QStringList out;
        for (const Column &c : m_columns)
            out << c.name;
        return out;
    }

    // The same table with only the named columns; an unknown name is a
    // programming error and throws.
    ColumnTable only(const QStringList &wanted) const
    {
        QList<Column> picked;
        for (const Column &c : m_columns)
            if (wanted.contains(c.name))
                picked << c;
        if (picked.size() != wanted.size())
            throw DbError(QStringLiteral("unknown column among %1 of %2").arg(wanted.join(QLatin1Char(',')), m_table));
        return ColumnTable(m_table, picked);
    }

    // "insert into T (a,b,…) values (?,?,…)".
    QString insertStatement() const
    {
        QStringList names, marks;
        for (const Column &c : m_columns) {
            names << Database::quoteName(c.name);
            marks << QStringLiteral("?");
        }
        return QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(QLatin1Char(','))
            + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    // "update T set a=?,b=?,… where " + condition; the condition's own
    // values follow values(row).
    QString updateStatement(const QString &condition) const
    {
        QStringList sets;
        for (const Column &c : m_columns)
            sets << Database::quoteName(c.name) + QStringLiteral("=?");
        return QStringLiteral("update ") + m_table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" where ") + condition;
    }

    // The row's values in column order.
    QVariantList values(const Row &row, Nulls nulls = Nulls::Kept) const
    {
        QVariantList out;
        out.reserve(m_columns.size());
        for (const Column &c : m_columns) {
            QVariant v = c.get(row);
            if (nulls == Nulls::AsEmpty && v.typeId() == QMetaType::QString && v.toString().isNull())
                v = QStringLiteral("");
            out << v;
        }
        return out;
    }

    // The current row of a RowSet; a column the rows lack leaves its field
    // as it is.
    void read(const RowSet &rows, Row &row) const
    {
        for (const Column &c : m_columns)
            if (c.set && rows.hasColumn(c.name))
                c.set(row, rows.value(c.name));
    }

    // Fills the row from a look-up by column name; a column the look-up
    // does not know (nullopt) leaves its field as it is.
    void readWith(const std::function<std::optional<QVariant>(const QString &column)> &valueOf, Row &row) const
    {
        for (const Column &c : m_columns)
            if (c.set)
                if (const std::optional<QVariant> v = valueOf(c.name))
                    c.set(row, *v);
    }

    // A text column read and written through a member (NULL reads empty).
    template <typename Member>
    static Column text(const char *name, Member member)
    {
        return {QString::fromUtf8(name), [member](const Row &r) { return QVariant(r.*member); },
                [member](Row &r, const QVariant &v) { r.*member = v.isNull() ? QString() : v.toString(); }};
    }
    // An integer column (NULL reads 0).
    template <typename Member>
    static Column integer(const char *name, Member member)
    {
        return {QString::fromUtf8(name), [member](const Row &r) { return QVariant(r.*member); },
                [member](Row &r, const QVariant &v) { r.*member = v.isNull() ? 0 : v.toInt(); }};
    }

private:
    QString m_table;
    QList<Column> m_columns;
};

} // namespace kdd
