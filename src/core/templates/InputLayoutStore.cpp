#include "InputLayoutStore.h"

#include "BillKinds.h"
#include "core/util/IniFile.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kdd {

namespace {

const QString kView = QStringLiteral("view");
const QString kConfigItems = QStringLiteral("configItems");

// Linear in the length of the list: packages bring lists of thousands.
QStringList listedNames(const QString &configItems)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &piece : configItems.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names << name;
        }
    }
    return names;
}

} // namespace

InputLayoutStore::InputLayoutStore(const ProgramFolder &folder, int templateId)
    : m_path(layoutIniPath(folder, templateId))
{
    QDir().mkpath(folder.configDir());
}

QStringList InputLayoutStore::configItems() const
{
    return listedNames(IniFile(m_path).readString(kView, kConfigItems));
}

bool InputLayoutStore::saveInput(const QString &name, const InputBoxPlace &place)
{
    IniFile ini(m_path);
    QList<QPair<QString, QString>> values;
    const QString listed = ini.readString(kView, kConfigItems);
    // A list written by hand may lack its closing comma: the new name must
    // not run into the last one.
    if (!listedNames(listed).contains(name, Qt::CaseInsensitive)) {
        const bool closed = listed.trimmed().isEmpty() || listed.trimmed().endsWith(QLatin1Char(','));
        values.append({kConfigItems, (closed ? listed : listed.trimmed() + QLatin1Char(',')) + name + QLatin1Char(',')});
    }
    values.append({name + QStringLiteral(".x"), QString::number(place.x)});
    values.append({name + QStringLiteral(".y"), QString::number(place.y)});
    values.append({name + QStringLiteral(".w"), QString::number(place.width)});
    values.append({name + QStringLiteral(".h"), QString::number(place.height)});
    values.append({name + QStringLiteral(".v"), place.visible ? QStringLiteral("1") : QStringLiteral("0")});
    return ini.writeValues(kView, values);
}

bool InputLayoutStore::moveAll(Axis axis, int delta)
{
    IniFile ini(m_path);
    const QString suffix = axis == Axis::X ? QStringLiteral(".x") : QStringLiteral(".y");
    // The section read once into a table: one look-up per input, not one
    // search of the file.
    QHash<QString, QString> view;
    for (const auto &[key, value] : ini.values(kView))
        if (const QString folded = key.toCaseFolded(); !view.contains(folded))
            view.insert(folded, value);
    QList<QPair<QString, QString>> values;
    for (const QString &name : listedNames(view.value(kConfigItems.toCaseFolded()))) {
        bool ok = false;
        const qint64 value = view.value((name + suffix).toCaseFolded()).trimmed().toInt(&ok);
        // Summed wide and held within an int: a hand-edited value near the
        // limit stops there instead of wrapping to the other side.
        const qint64 moved = std::clamp<qint64>((ok ? value : 0) + delta, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max());
        values.append({name + suffix, QString::number(moved)});
    }
    if (values.isEmpty())
        return true;
    return ini.writeValues(kView, values);
}

} // namespace kdd
