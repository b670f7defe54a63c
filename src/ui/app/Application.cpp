#include "Application.h"

#include "Boot.h"
#include "ui/entry/CheckKDD.h"
#include "MainMDI.h"
#include "ui/services/Messages.h"
#include "core/printing/PrintFonts.h"
#include "core/storage/DatabaseCheck.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/templates/InterruptedWork.h"
#include "core/templates/TemplatePaper.h"
#include "core/util/CharacterLocale.h"
#include "core/util/LogFile.h"
#include "core/util/ProgramFolder.h"
#include "core/util/ProgramOptions.h"
#include "core/util/Log.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace kdd::ui {

bool installQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qCWarning(lcUi, "Qt's Chinese translations (qtbase_zh_CN.qm) are not in %s: Qt's own dialogs stay in English",
                 qPrintable(folder));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool checkDatabaseAtStart(const ProgramFolder &folder)
{
    const DatabaseCheck database = DatabaseCheck::runFor(folder);
    if (database.problem == DatabaseCheck::Problem::None)
        return true;
    const QString text = database.message() + QStringLiteral("\n\n") + database.advice();
    if (!database.usable()) {
        Messages::error(text, QStringLiteral("错误"));
        return false;
    }
    Messages::warn(text, QStringLiteral("提示"));
    return true;
}

bool upgradeDatabaseAtStart(const ProgramFolder &folder)
{
    // A file that cannot be written was warned about already: it is read
    // as it stands, and what needs the newer schema (the print log) waits.
    if (DatabaseCheck::runFor(folder).readOnly())
        return true;
    const SchemaUpgrade upgrade = SchemaUpgrade::runFor(folder);
    switch (upgrade.outcome) {
    case SchemaUpgrade::Outcome::Current:
    case SchemaUpgrade::Outcome::Upgraded:
        return true;
    case SchemaUpgrade::Outcome::Newer:
        Messages::warn(upgrade.message(), QStringLiteral("提示"));
        return true;
    case SchemaUpgrade::Outcome::Failed:
        break;
    }
    Messages::error(upgrade.message(), QStringLiteral("错误"));
    return false;
}

QWidget *createEntryWindow(AppContext &context)
{
    // The entry window reads templates, lists and parties as it opens: say
    // why it cannot, rather than open nothing.
    const DatabaseCheck database = DatabaseCheck::runFor(context.programFolder());
    if (!database.usable()) {
        Messages::error(database.message() + QStringLiteral("\n\n") + database.advice(), QStringLiteral("错误"),
                        context.frame());
        return nullptr;
    }
    auto *entry = new TfmCheckKDD(context);
    entry->FormCreate();
    return entry;
}

int runApplication(int argc, char **argv)
{
    // Options are read before Qt starts, so that --help works without a display.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const ProgramOptions options = parseProgramOptions(given);
    if (options.help) {
        std::fputs(programUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (!options.unknown.isEmpty()) {
        std::fputs(unknownOptionsMessage(options.unknown).toUtf8().constData(), stderr);
        return 2;
    }

    installFontSubstitutions();
    QApplication app(argc, argv);
    ensureUtf8CharacterType();
    installQtTranslations();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));

    const bool checkFolder = options.checkFolder;
    QString folderProblem;
    const ProgramFolder folder = ProgramFolder::locateDataDir(options.dataDir, &folderProblem);
    if (folder.isNull()) {
        Messages::error(folderProblem, QStringLiteral("错误"));
        return 1;
    }
    const LogFile log(folder);
    // The installed icon, or the one drawn into the program folder.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("kddprint"), QIcon(folder.imageFile(QStringLiteral("kddprint.png")))));

    // The program never creates its database: without one it can read
    // nothing can work; a read-only one still shows and prints.
    if (!checkDatabaseAtStart(folder))
        return 1;
    // The schema steps run before any window reads the file.
    if (!upgradeDatabaseAtStart(folder))
        return 1;
    // What a killed earlier run left half-done (a template import, an INI
    // write) is completed or taken back before any window reads templates.
    settleInterruptedWork(folder);
    // Layouts of delivered forms laid out before templates had a paper size
    // get the delivered size, so the print preview shows them at true scale.
    TemplatePaper::fillMissingSizes(folder, ProgramFolder::deliveredFolder());

    Tfm_Main main(folder, WindowServices(), checkFolder);
    if (!main.FormCreate())
        return 0;
    QObject::connect(&main, &Tfm_Main::programEndRequested, &app, &QApplication::quit, Qt::QueuedConnection);

    if (options.splash) {
        Tfm_Boot boot(folder.imageFile(QStringLiteral("epr_boot.jpg")));
        boot.showForOneSecond();
    }
    main.showMaximized();
    main.FormShow();
    if (main.options().entryOpensAtStart())
        main.m_new_kddClick();
    return app.exec();
}

} // namespace kdd::ui
