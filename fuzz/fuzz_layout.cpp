// A template's layout file (INI, UTF-8 or GBK) read as the entry window
// reads it: checked, its sections and keys listed, every listed input box
// placed. Every input must end in placements or a refusal.

#include "FuzzInput.h"
#include "core/templates/LayoutIni.h"
#include "core/util/IniFile.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString path = fuzz::writeInput(QStringLiteral("kdd1.ini"),
                                          QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)kdd::checkLayoutFile(path).message();
    const kdd::IniFile ini(path);
    // A few of each: every look-up walks the lines, so more would measure
    // the harness rather than the reader.
    for (const QString &section : ini.sections().mid(0, 8))
        for (const QString &key : ini.keys(section).mid(0, 32))
            (void)ini.readString(section, key);
    const QStringList items = ini.readString(QStringLiteral("view"), QStringLiteral("configItems"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items.mid(0, 32))
        (void)kdd::readPlacement(ini, item.trimmed());
    return 0;
}
