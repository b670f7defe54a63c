// A template package file (an SQLite database) read as the package import
// reads it: checked and opened, its templates listed, each template and its
// print items loaded. Every input must end in data or a DbError.

#include "FuzzInput.h"
#include "core/templates/TemplatePackage.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString path = fuzz::writeInput(QStringLiteral("in.mbp"),
                                          QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        kdd::TemplatePackage package(path, kdd::TemplatePackage::Access::Read);
        package.open();
        const QStringList names = package.templateNames();
        for (const QString &n : names.mid(0, 16)) {
            try {
                const std::optional<kdd::PackageTemplate> t = package.aLoadPackageCheckInfo(n);
                if (t)
                    (void)package.printItems(t->id);
            } catch (const kdd::DbError &) {
            }
        }
    } catch (const kdd::DbError &) {
    }
    return 0;
}
