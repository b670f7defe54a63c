/*
 * Reads input-box placements from a template's layout INI and decides whether a layout file is
 * usable at all. readPlacement reads every key as text with a default, then parses x, y, w and h
 * in that order, stopping at the first bad one. checkLayoutFile checks existence, readability,
 * control characters and INI sections in turn, returning at the first problem, and message turns
 * that result into the seller's text.
 */
#include "LayoutIni.h"

#include "core/util/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace {

const QString kView = QStringLiteral("view");

// Whole number as the layout writes it; blanks around it are tolerated.
bool readWhole(const QString &text, int *out)
{
    bool ok = false;
    // A failed parse writes 0 to out, so no partial value is kept: " 12 " gives 12 and true,
    // "12px" gives 0 and false.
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
    // Once a value fails, valid stays false and every later target is zeroed without being read.
    // With x "a" and good y, w and h, all four end up 0.
    for (int i = 0; i < 4; ++i) {
        if (p.valid)
            p.valid = readWhole(*texts[i], targets[i]);
        else
            *targets[i] = 0;
    }
    // Only the exact text "1" shows the box; any other text, including the default "0", leaves it
    // hidden.
    p.visible = v == QLatin1String("1");
    return p;
}

QString placementErrorMessage(const QString &controlName)
{
    return QStringLiteral("控件位置初始化错误！") + controlName;
}

QString LayoutFileCheck::message() const
{
    switch (problem) {
    case Problem::None:
    case Problem::NotLaidOut:
        return {};
    case Problem::Unreadable:
        return QStringLiteral("无法读取快递单模板的界面布局文件：%1\n输入框无法显示，请检查该文件的权限。").arg(path);
    case Problem::Damaged:
        return QStringLiteral("快递单模板的界面布局文件已损坏：%1\n输入框无法显示，请从备份中恢复该文件或重新导入该模板。")
            .arg(path);
    }
    return {};
}

LayoutFileCheck checkLayoutFile(const QString &path)
{
    LayoutFileCheck check;
    check.path = path;
    if (!QFileInfo::exists(path)) {
        check.problem = LayoutFileCheck::Problem::NotLaidOut;
        return check;
    }
    QFile file(path);
    // A path that exists but is not a plain file, such as a folder, counts as unreadable rather
    // than never laid out.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        check.problem = LayoutFileCheck::Problem::Unreadable;
        return check;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        check.problem = LayoutFileCheck::Problem::NotLaidOut;
        return check;
    }
    // Text files hold no control characters but line ends and tabs.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') {
            check.problem = LayoutFileCheck::Problem::Damaged;
            return check;
        }
    }
    // The layout's own sections, holding keys.
    const IniFile layout(path);
    // One [view] or [config] section, matched in any case, that holds at least one key is enough.
    // A file whose sections all have other names, or are all empty, counts as damaged.
    for (const QString &section : layout.sections())
        if ((section.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0
             || section.compare(QLatin1String("config"), Qt::CaseInsensitive) == 0)
            && !layout.keys(section).isEmpty())
            return check;
    check.problem = LayoutFileCheck::Problem::Damaged;
    return check;
}

} // namespace kdd
