#include "LayoutIni.h"

#include "util/IniFile.h"

namespace kdd {

namespace {

const QString kView = QStringLiteral("view");

// Whole number as the layout writes it; blanks around it are tolerated.
bool readWhole(const QString &text, int *out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    *out = ok ? value : 0;
    return ok;
}

} // namespace

ControlPlacement readPlacement(const IniFile &layout, const QString &controlName)
{
    const QString x = layout.readString(kView, controlName + QStringLiteral(".x"), QStringLiteral("0"));
    const QString w = layout.readString(kView, controlName + QStringLiteral(".w"), QStringLiteral("1"));
    const QString y = layout.readString(kView, controlName + QStringLiteral(".y"), QStringLiteral("0"));
    const QString h = layout.readString(kView, controlName + QStringLiteral(".h"), QStringLiteral("1"));
    const QString v = layout.readString(kView, controlName + QStringLiteral(".v"), QStringLiteral("0"));

    ControlPlacement p;
    int *targets[] = {&p.x, &p.y, &p.width, &p.height};
    const QString *texts[] = {&x, &y, &w, &h};
    for (int i = 0; i < 4; ++i) {
        if (p.valid)
            p.valid = readWhole(*texts[i], targets[i]);
        else
            *targets[i] = 0;
    }
    p.visible = v == QLatin1String("1");
    return p;
}

QString placementErrorMessage(const QString &controlName)
{
    return QStringLiteral("控件位置初始化错误！") + controlName;
}

} // namespace kdd
