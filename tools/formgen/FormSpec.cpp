/*
 * Reads the waybill description INI into FieldSpecs, whose margins give the printed cell around an
 * input box. field tries the template's numbered section, then "fields", and parses
 * "kind[+]|heading|suffix". left, right and top size the cell from the textUnits widths of the
 * heading and suffix, and cellAround grows a box by them.
 */
#include "FormSpec.h"

namespace kdd::formgen {

int textUnits(const QString &text)
{
    int units = 0;
    for (QChar c : text)
        units += c.unicode() < 0x80 ? 6 : 11;
    return units;
}

int FieldSpec::left() const
{
    // A memotop heading sits in the strip above the box, so only PadX is added. A heading "电话"
    // gives 3 + 22 + 3 = 28.
    const bool headingAtLeft = !heading.isEmpty() && kind != MemoTop;
    return PadX + (headingAtLeft ? textUnits(heading) + Gap : 0);
}

int FieldSpec::right() const
{
    return PadX + (suffix.isEmpty() ? 0 : Gap + textUnits(suffix));
}

int FieldSpec::top() const
{
    return PadY + (kind == MemoTop || kind == Amount ? TopStrip : 0);
}

QRect FieldSpec::cellAround(const QRect &box) const
{
    // With inclusive right() and bottom(), a 60 x 20 box at (100, 50) with heading "电话" gives a
    // cell from (72, 47) to (162, 72).
    return QRect(QPoint(box.left() - left(), box.top() - top()),
                 QPoint(box.right() + right(), box.bottom() + bottom()));
}

FormSpec::FormSpec(const QString &iniPath)
    : m_ini(iniPath)
{
}

QString FormSpec::lookup(int id, const QString &key) const
{
    const QString section = QString::number(id);
    if (m_ini.hasKey(section, key))
        return m_ini.readString(section, key);
    if (m_ini.hasKey(QStringLiteral("fields"), key))
        return m_ini.readString(QStringLiteral("fields"), key);
    return {};
}

FieldSpec FormSpec::field(int id, const QString &name) const
{
    QString value = lookup(id, name);
    // Any defCheck name without its own key takes the shared "defCheck*" entry.
    if (value.isEmpty() && name.startsWith(QLatin1String("defCheck"), Qt::CaseInsensitive))
        value = lookup(id, QStringLiteral("defCheck*"));
    FieldSpec f;
    if (value.isEmpty())
        return f;
    // Missing parts come back empty from value(), so "text" alone gives no heading and no suffix.
    const QStringList parts = value.split(QLatin1Char('|'));
    QString kind = parts.value(0).trimmed();
    f.joins = kind.endsWith(QLatin1Char('+'));
    if (f.joins)
        kind.chop(1);
    f.heading = parts.value(1).trimmed();
    f.suffix = parts.value(2).trimmed();
    static const QList<QPair<QString, FieldSpec::Kind>> kinds = {
        {QStringLiteral("text"), FieldSpec::Text},         {QStringLiteral("memo"), FieldSpec::Memo},
        {QStringLiteral("memotop"), FieldSpec::MemoTop},   {QStringLiteral("postcode"), FieldSpec::Postcode},
        {QStringLiteral("amount"), FieldSpec::Amount},     {QStringLiteral("tick"), FieldSpec::Tick},
        {QStringLiteral("barcode"), FieldSpec::Barcode},   {QStringLiteral("none"), FieldSpec::None},
    };
    // A kind text that matches nothing leaves None, so hasCell() is false for it.
    for (const auto &k : kinds)
        if (k.first.compare(kind, Qt::CaseInsensitive) == 0)
            f.kind = k.second;
    return f;
}

QString FormSpec::style(int id, const QString &key, const QString &fallback) const
{
    return m_ini.readString(QString::number(id), key, fallback);
}

QColor FormSpec::colour(int id, const QString &key, const QColor &fallback) const
{
    const QColor c = QColor::fromString(style(id, key));
    return c.isValid() ? c : fallback;
}

QStringList FormSpec::bandMembers(const QString &group) const
{
    return m_ini.readString(QStringLiteral("bands"), group).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString FormSpec::bandTitle(int id, const QString &group) const
{
    return style(id, group + QStringLiteral("Title"),
                 m_ini.readString(QStringLiteral("bands"), group + QStringLiteral("Title")));
}

} // namespace kdd::formgen
