// kdd_formgen layouts DATA_FOLDER
//   Lays out the delivered waybill forms and writes their data files below
//   DATA_FOLDER: sql/10_templates.sql, sql/11_namedict.sql and
//   config/kdd<ID>.ini (the build target kdd_layouts writes them into the
//   source tree's data/; a test writes them into a temporary folder and
//   compares them with the committed files).
//
// kdd_formgen pictures PROGRAM_FOLDER
//   Draws the pictures of a delivered program folder into its Image/ folder:
//   the picture of every waybill template of Data/EPData.ini (ImgFile, at
//   TWidth x THeight, grown from the input boxes of config/kdd<ID>.ini), the
//   neutral dhd_default.jpg, the splash epr_boot.jpg, the main window's
//   background main_bg.jpg, the help pictures and the application icon.
//   Everything is drawn; files are replaced atomically. The database is only
//   read (through an ordinary connection: a read-only one would leave the
//   WAL side files behind).

#include "DeliveredForms.h"
#include "FormSheet.h"
#include "HelpPictures.h"
#include "LayoutFiles.h"
#include "OtherPictures.h"
#include "Painting.h"
#include "WaybillPicture.h"

#include "core/printing/PrintFonts.h"
#include "core/util/IniFile.h"
#include "core/util/ProgramFolder.h"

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
// template's tick options, in pixels of the picture.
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
        boxes.append({name, r.translated(-PictureInset, -PictureInset)});
    }
    return boxes;
}

int writeLayouts(const FormSheet &sheet, const QString &dataFolder)
{
    try {
        const QList<DeliveredForm> forms = layOutDeliveredForms(sheet);
        QString error;
        if (!writeLayoutFiles(dataFolder, forms, sheet, engineCompensation(), &error))
            fail(error);
    } catch (const LayoutError &e) {
        fail(QString::fromStdString(e.what()));
    }
    return failures == 0 ? 0 : 1;
}

int drawPictures(const FormSheet &sheet, const ProgramFolder &folder)
{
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
            save(drawWaybill(t, sheet), folder.imageFile(imgFile));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("formgen"));

    save(drawDefaultForm(QSize(780, 420)), folder.imageFile(QStringLiteral("dhd_default.jpg")));
    save(drawSplash(QStringLiteral(KDD_VERSION)), folder.imageFile(QStringLiteral("epr_boot.jpg")));
    save(drawMainBackground(QSize(1024, 768)), folder.imageFile(QStringLiteral("main_bg.jpg")));
    save(drawFeedHelp(Feed::Upright), folder.imageFile(QStringLiteral("exZX.jpg")));
    save(drawFeedHelp(Feed::Sideways), folder.imageFile(QStringLiteral("exHX.jpg")));
    save(drawPositionHelp(), folder.imageFile(QStringLiteral("positionExp.jpg")));
    QString error;
    if (!savePng(drawAppIcon(256), folder.imageFile(QStringLiteral("kddprint.png")), &error))
        fail(folder.imageFile(QStringLiteral("kddprint.png")) + QStringLiteral(": ") + error);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installFontSubstitutions();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString command = args.value(1);
    if (args.size() != 3 || (command != QLatin1String("layouts") && command != QLatin1String("pictures"))) {
        std::fprintf(stderr, "usage: kdd_formgen layouts DATA_FOLDER\n       kdd_formgen pictures PROGRAM_FOLDER\n");
        return 2;
    }
    const FormSheet sheet(QStringLiteral(":/forms/forms.ini"));
    if (!sheet.isValid()) {
        fail(QStringLiteral("the built-in forms.ini is missing"));
        return 1;
    }
    if (command == QLatin1String("layouts"))
        return writeLayouts(sheet, args.at(2));
    return drawPictures(sheet, ProgramFolder(args.at(2)));
}
