// Imports one template of a package and is killed (SIGKILL) at the step
// given, as a seller's program killed half-way would be. Arguments: the
// program folder, the package, the template's name, "staged" or "committed".
#include "core/storage/Database.h"
#include "core/templates/PackageImport.h"
#include "core/templates/TemplatePackage.h"
#include "core/util/ProgramFolder.h"

#include <QCoreApplication>

#include <csignal>

using namespace kdd;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const ProgramFolder folder(QString::fromLocal8Bit(argv[1]));
    const QByteArray at(argv[4]);
    Database db(folder, QStringLiteral("worker"));
    TemplatePackage package(QString::fromLocal8Bit(argv[2]), TemplatePackage::Access::Read);
    TemplateImporter importer(db, folder, package);
    importer.setStepObserver([&at](TemplateImporter::Step step) {
        if ((step == TemplateImporter::Step::FilesStaged && at == "staged")
            || (step == TemplateImporter::Step::RowsCommitted && at == "committed"))
            std::raise(SIGKILL);
    });
    importer.aDoImportBill(QString::fromLocal8Bit(argv[3]));
    return 3;   // not killed: the step was never reached
}
