#include "Application.h"

#include "Boot.h"
#include "entry/CheckKDD.h"
#include "MainMDI.h"
#include "Messages.h"
#include "storage/Database.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QFont>

namespace kdd::ui {

void installFontSubstitutions()
{
    const QStringList song = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL SungtiL GB")};
    const QStringList hei = {QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("新宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("黑体"), hei);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), hei);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), hei);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), hei);
}

int runApplication(int argc, char **argv)
{
    installFontSubstitutions();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    const QStringList args = QApplication::arguments();

    const bool checkFolder = !args.contains(QStringLiteral("--no-folder-check"));
    QString folderProblem;
    const ProgramFolder folder = ProgramFolder::locate(args, &folderProblem);
    if (folder.isNull()) {
        Messages::error(folderProblem, QStringLiteral("错误"));
        return 1;
    }

    // The program never creates its database: without it nothing can work.
    const QString problem = Database::checkFile(folder.dataFile());
    if (!problem.isEmpty()) {
        Messages::error(problem + QStringLiteral("\n\n请确认软件目录完整，数据文件未被移动或删除。"),
                        QStringLiteral("错误"));
        return 1;
    }

    Tfm_Main::setEntryWindowFactory([](AppContext &m) {
        auto *entry = new TfmCheckKDD(m);
        entry->FormCreate();
        return entry;
    });
    Tfm_Main main(folder, checkFolder);
    if (!main.FormCreate())
        return 0;
    QObject::connect(&main, &Tfm_Main::programEndRequested, &app, &QApplication::quit, Qt::QueuedConnection);

    if (!args.contains(QStringLiteral("--no-splash"))) {
        Tfm_Boot boot(folder.imageFile(QStringLiteral("epr_boot.jpg")));
        boot.showForOneSecond();
    }
    QApplication::setApplicationDisplayName(QStringLiteral("砚舟快递打印"));
    main.showMaximized();
    main.FormShow();
    if (main.options().entryOpensAtStart())
        main.m_new_kddClick();
    return app.exec();
}

} // namespace kdd::ui
