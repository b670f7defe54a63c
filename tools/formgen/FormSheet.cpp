/*
 * Reads the waybill description INI and turns each control's entry into a FormField, whose margins
 * give the printed cell around an input box. field looks the name up in the template's numbered
 * section, then in "fields", and parses "kind[+]|heading|suffix". left, right and top size the
 * cell from the textUnits widths of the heading and suffix.
 */
#include "FormSheet.h"

namespace kdd::formgen {

int textUnits(const QString &text)
{
    int units = 0;
    for (QChar c : text)
        units += c.unicode() < 0x80 ? 6 : 11;
    return units;
}

int FormField::left() const
{
    // A memotop heading sits in the strip above the box, so it adds no width. A heading "电话" gives
    // 3 + 22 + 3 = 28.
    const bool headingAtLeft = !heading.isEmpty() && kind != MemoTop;
    return PadX + (headingAtLeft ? textUnits(heading) + Gap : 0);
}

int FormField::right() const
{
    return PadX + (suffix.isEmpty() ? 0 : Gap + textUnits(suffix));
}

int FormField::top() const
{
    return PadY + (kind == MemoTop || kind == Amount ? TopStrip : 0);
}

QRect FormField::cellAround(const QRect &box) const
{
    // right() and bottom() are inclusive. A 60 x 20 box at (100, 50) with heading "电话" and no
    // suffix gives a cell from (72, 47) to (162, 72).
    return QRect(QPoint(box.left() - left(), box.top() - top()),
                 QPoint(box.right() + right(), box.bottom() + bottom()));
}

FormSheet::FormSheet(const QString &iniPath)
    : m_ini(iniPath)
{
}

QString FormSheet::lookup(int id, const QString &key) const
{
    const QString section = QString::number(id);
    if (m_ini.hasKey(section, key))
        return m_ini.readString(section, key);
    if (m_ini.hasKey(QStringLiteral("fields"), key))
        return m_ini.readString(QStringLiteral("fields"), key);
    return {};
}

FormField FormSheet::field(int id, const QString &name) const
{
    QString value = lookup(id, name);
    // A defCheck name without its own key falls back to "defCheck*", so one entry can serve every
    // tick option.
    if (value.isEmpty() && name.startsWith(QLatin1String("defCheck"), Qt::CaseInsensitive))
        value = lookup(id, QStringLiteral("defCheck*"));
    FormField f;
    if (value.isEmpty())
        return f;
    f.described = true;
    const QStringList parts = value.split(QLatin1Char('|'));
    QString kind = parts.value(0).trimmed();
    f.joins = kind.endsWith(QLatin1Char('+'));
    if (f.joins)
        kind.chop(1);
    f.heading = parts.value(1).trimmed();
    f.suffix = parts.value(2).trimmed();
    static const QList<QPair<QString, FormField::Kind>> kinds = {
        {QStringLiteral("text"), FormField::Text},         {QStringLiteral("memo"), FormField::Memo},
        {QStringLiteral("memotop"), FormField::MemoTop},   {QStringLiteral("postcode"), FormField::Postcode},
        {QStringLiteral("amount"), FormField::Amount},     {QStringLiteral("tick"), FormField::Tick},
        {QStringLiteral("barcode"), FormField::Barcode},   {QStringLiteral("none"), FormField::None},
    };
    // A kind text that matches nothing leaves None, yet described stays true.
    for (const auto &k : kinds)
        if (k.first.compare(kind, Qt::CaseInsensitive) == 0)
            f.kind = k.second;
    return f;
}

QString FormSheet::style(int id, const QString &key, const QString &fallback) const
{
    return m_ini.readString(QString::number(id), key, fallback);
}

QColor FormSheet::colour(int id, const QString &key, const QColor &fallback) const
{
    const QColor c = QColor::fromString(style(id, key));
    return c.isValid() ? c : fallback;
}

QStringList FormSheet::bandMembers(const QString &group) const
{
    return m_ini.readString(QStringLiteral("bands"), group).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString FormSheet::bandTitle(int id, const QString &group) const
{
    return style(id, group + QStringLiteral("Title"),
                 m_ini.readString(QStringLiteral("bands"), group + QStringLiteral("Title")));
}

} // namespace kdd::formgen
