#include "Application.h"

#include "Messages.h"
#include "storage/Database.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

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
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    const QString problem = Database::checkFile(folder.dataFile());
    if (!problem.isEmpty()) {
        Messages::error(problem, QStringLiteral("错误"));
        return 1;
    }
    QString name;
    try {
        Database db(folder, QStringLiteral("start"));
        const RowSet rows = db.openQuery(
            QStringLiteral("Select TypeDescribe From ckTypeTable Where trim(IsDefault)='默认' and typename like '快递单%'"));
        name = rows.text(QStringLiteral("TypeDescribe"));
    } catch (const DbError &e) {
        Messages::error(e.message(), QStringLiteral("错误"));
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("砚舟快递打印"));
    w.setCentralWidget(new QLabel(QStringLiteral("默认快递单：") + name));
    w.resize(640, 400);
    w.show();
    return app.exec();
}

} // namespace kdd::ui
