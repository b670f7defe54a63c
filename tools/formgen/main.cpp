// kdd_formgen <program folder>
//
// Draws the pictures of a delivered program folder into its Image/ folder:
// the picture of every waybill template of Data/EPData.ini (ImgFile, at
// TWidth x THeight, grown from the input boxes of config/kdd<ID>.ini), the
// neutral dhd_default.jpg, the splash epr_boot.jpg and the main window's
// background main_bg.jpg. Everything is drawn; files are replaced
// atomically. The database is only read (through an ordinary connection:
// a read-only one would leave the WAL side files behind).

#include "FormSpec.h"
#include "OtherPictures.h"
#include "Painting.h"
#include "WaybillPicture.h"

#include "util/IniFile.h"
#include "util/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using namespace kdd;
using namespace kdd::formgen;

namespace {

int failures = 0;

void fail(const QString &message)
{
    std::fprintf(stderr, "kdd_formgen: %s\n", qPrintable(message));
    ++failures;
}

void save(const QImage &image, const QString &path)
{
    QString error;
    if (!saveJpeg(image, path, &error))
        fail(path + QStringLiteral(": ") + error);
}

// The boxes a layout INI shows, for the inputs NameDict names and the
// template's tick options.
QList<WaybillTemplate::Box> shownBoxes(const IniFile &ini, QStringList names, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        const QString tick = QStringLiteral("defCheck%1").arg(i);
        if (!names.contains(tick, Qt::CaseInsensitive))
            names.append(tick);
    }
    QList<WaybillTemplate::Box> boxes;
    const QString view = QStringLiteral("view");
    for (const QString &name : std::as_const(names)) {
        if (ini.readString(view, name + QStringLiteral(".v")) != QLatin1String("1"))
            continue;
        if (name.startsWith(QLatin1String("defCheck"), Qt::CaseInsensitive) && name.mid(8).toInt() >= ticks)
            continue;
        const QRect r(ini.readString(view, name + QStringLiteral(".x"), QStringLiteral("0")).toInt(),
                      ini.readString(view, name + QStringLiteral(".y"), QStringLiteral("0")).toInt(),
                      ini.readString(view, name + QStringLiteral(".w"), QStringLiteral("1")).toInt(),
                      ini.readString(view, name + QStringLiteral(".h"), QStringLiteral("1")).toInt());
        boxes.append({name, r});
    }
    return boxes;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kdd_formgen PROGRAM_FOLDER\n");
        return 2;
    }
    installFontSubstitutions();
    const ProgramFolder folder(args.at(1));
    const FormSpec formSpec(QStringLiteral(":/forms/forms.ini"));
    if (!formSpec.isValid()) {
        fail(QStringLiteral("the built-in forms.ini is missing"));
        return 1;
    }
    if (!QFileInfo::exists(folder.dataFile())) {
        fail(folder.dataFile() + QStringLiteral(" does not exist"));
        return 1;
    }
    if (!QDir().mkpath(folder.imageDir())) {
        fail(QStringLiteral("cannot create ") + folder.imageDir());
        return 1;
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("formgen"));
        db.setDatabaseName(folder.dataFile());
        if (!db.open()) {
            fail(folder.dataFile() + QStringLiteral(": ") + db.lastError().text());
            return 1;
        }
        QStringList names;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select CtlName from NameDict")))
            fail(q.lastError().text());
        while (q.next())
            if (const QString n = q.value(0).toString().trimmed(); !n.isEmpty() && !names.contains(n, Qt::CaseInsensitive))
                names.append(n);
        if (!q.exec(QStringLiteral("select CheckTypeID, TypeDescribe, TWidth, THeight, ImgFile, CheckBoxs "
                                   "from CKTypeTable where TypeName like '快递单%' order by CheckTypeID")))
            fail(q.lastError().text());
        while (q.next()) {
            WaybillTemplate t;
            t.id = q.value(0).toInt();
            t.describe = q.value(1).toString().trimmed();
            t.size = QSize(q.value(2).toInt(), q.value(3).toInt());
            const QString imgFile = q.value(4).toString().trimmed();
            t.captions = q.value(5).toString().trimmed().split(QLatin1Char(','));
            if (imgFile.isEmpty())
                continue;   // shows dhd_default.jpg
            if (t.size.width() < 1 || t.size.height() < 1) {
                fail(QStringLiteral("template %1 has no picture size").arg(t.id));
                continue;
            }
            const IniFile layout(folder.configFile(QStringLiteral("kdd%1.ini").arg(t.id)));
            t.boxes = shownBoxes(layout, names, int(t.captions.size()));
            save(drawWaybill(t, formSpec), folder.imageFile(imgFile));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("formgen"));

    save(drawDefaultForm(QSize(780, 420)), folder.imageFile(QStringLiteral("dhd_default.jpg")));
    save(drawSplash(QStringLiteral(KDD_VERSION)), folder.imageFile(QStringLiteral("epr_boot.jpg")));
    save(drawMainBackground(QSize(1024, 768)), folder.imageFile(QStringLiteral("main_bg.jpg")));
    return failures == 0 ? 0 : 1;
}
