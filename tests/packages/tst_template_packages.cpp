// Template packages without a window: export into a new package and import
// back (rows, print items, picture and layout), template numbers, the
// replacements for empty columns, and packages from elsewhere that must
// write nothing: bad picture names, pictures that are not JPEG, files that
// are not packages, failures halfway through one template.

#include "PackageFixture.h"
#include "TestSupport.h"
#include "core/storage/Database.h"
#include "core/templates/PackageExport.h"
#include "core/templates/InterruptedWork.h"
#include "core/templates/PackageImport.h"
#include "core/templates/PrintItemSettings.h"
#include "core/templates/TemplatePackage.h"
#include "core/templates/TemplateStore.h"
#include "core/util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kdd;
using namespace kdd::test;

namespace {

// The seeded database holds SF under CheckTypeID 1401 and STO under 1402, as the queries in the
// tests below rely on; both are exported and imported by name, never by number.
const QString SF = QStringLiteral("快递单(顺丰速运)");
const QString STO = QStringLiteral("快递单(申通快递)");

// A throw-away program folder with its database, and a folder for packages.
struct Fixture
{
    // Members are built in declaration order, so the program folder exists before the database
    // member opens inside it, and they are destroyed in reverse, which closes the database before
    // the folder goes.
    TempProgramFolder tmp;
    QTemporaryDir packages;
    Database db{tmp.folder(), QStringLiteral("test")};

    // Every test uses the default name unless it needs a second package beside the first, as the
    // export target in emptyColumnsArriveReplaced does.
    QString packagePath(const QString &name = QStringLiteral("模板.mbp")) const { return packages.filePath(name); }

    // A fresh exporter is built for each call over the same database and folder, so several
    // templates can go into one package the caller keeps open; the tests close it by leaving a
    // brace block before reading the file.
    ExportOutcome exportOne(const QString &typeName, TemplatePackage &package)
    {
        return TemplateExporter(db, tmp.folder()).aExportACheck(typeName, package);
    }
    // The package is opened read-only and destroyed again on each call, so every import sees the
    // file exactly as it is on disk at that moment.
    ImportOutcome importOne(const QString &typeName, const QString &path)
    {
        TemplatePackage package(path, TemplatePackage::Access::Read);
        return TemplateImporter(db, tmp.folder(), package).aDoImportBill(typeName);
    }
    // Runs a query that yields one value, with ? placeholders bound from params in order.
    QVariant field(const QString &sql, const QVariantList &params = {}) { return db.scalar(sql, params); }
};

// A template's rows as they compare after a trip through a package: the
// colour is not carried.
QStringList printItems(Database &db, int id)
{
    QStringList out;
    // Rows are sorted by CtlName so that two lists compare equal whatever order the rows were
    // inserted in; each row becomes one string of its columns joined by '|'.
    RowSet rows = db.openQuery(QStringLiteral("select CtlName,CtlCName,CtlX,CtlY,CtlFontName,CtlFontSize,BreakFontSize,"
                                              "Bold,Italic,UnderLine,FitParam,BreakNum,ShowOrd from ckControl"
                                              " where CheckTypeID=? order by CtlName"), {id});
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList fields;
        // A NULL column turns into an empty string here, so NULL and '' look the same in this
        // list; designedItemsComeBackExactly uses quote() where that difference matters.
        for (int c = 0; c < rows.columns().size(); ++c)
            fields << rows.at(r, c).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QString templateRow(Database &db, int id)
{
    RowSet rows = db.openQuery(QStringLiteral("select TypeName,TypeDescribe,XMove,YMove,THeight,TWidth,HVPrint,ImgFile,"
                                              "Visiable,CheckBoxs,ShowOrd from CKTypeTable where CheckTypeID=?"), {id});
    QStringList fields;
    // With no row for the id the loop never runs and the result is "", so a deleted template
    // compares as an empty string.
    for (int c = 0; c < rows.columns().size() && !rows.isEmpty(); ++c)
        fields << rows.at(0, c).toString();
    return fields.join(QLatin1Char('|'));
}

} // namespace

class TestTemplatePackages : public QObject
{
    Q_OBJECT

private slots:
    void roundTripBringsTemplatesBack()
    {
        Fixture f;
        const QString path = f.packagePath();
        {
            TemplatePackage package(path, TemplatePackage::Access::Write);
            QCOMPARE(f.exportOne(SF, package).result(), 1);
            QCOMPARE(f.exportOne(STO, package).result(), 1);
        }
        QCOMPARE(probePackageFormat(path), PackageFormat::Package);

        // A snapshot of each template before any change: its row, its print items, its picture
        // name with the picture's bytes, and its layout file's bytes.
        struct Original { int id; QString row; QStringList items; QString picture; QByteArray pictureBytes; QByteArray layout; };
        QList<Original> originals;
        for (int id : {1401, 1402}) {
            const QString picture = f.field("select ImgFile from CKTypeTable where CheckTypeID=?", {id}).toString();
            originals.append({id, templateRow(f.db, id), printItems(f.db, id), picture,
                              fileBytes(f.tmp.path("Image/" + picture)),
                              fileBytes(f.tmp.path(QStringLiteral("config/kdd%1.ini").arg(id)))});
            // These checks keep the test from passing on nothing: empty snapshots would make every
            // later comparison trivially equal.
            QVERIFY(!originals.last().items.isEmpty());
            QVERIFY(!originals.last().pictureBytes.isEmpty());
            QVERIFY(!originals.last().layout.isEmpty());
        }

        // A seller's later changes on this computer, all to be replaced.
        f.db.execCommand("update CKTypeTable set XMove=55, YMove=-20, TypeDescribe='改过', HVPrint=1, CheckBoxs='' where CheckTypeID in (1401,1402)");
        // Every print item is moved and its text columns changed, so the import has to write every
        // column back, not just add what is missing.
        f.db.execCommand("update ckControl set CtlX=CtlX+100, BreakFontSize=null, Bold=1 where CheckTypeID in (1401,1402)");
        // One item is removed and another added, so the import must both restore a dropped item
        // and remove one the package does not hold.
        f.db.execCommand("delete from ckControl where CheckTypeID=1402 and CtlName='ZDSKR'");
        f.db.execCommand("insert into ckControl (CheckTypeID,CtlName,CtlX,CtlY) values (1401,'ZDDEF5',1,1)");
        for (const Original &o : originals) {
            // The picture and layout files are overwritten with different content, a green JPEG
            // and a one-key layout, so the byte comparisons below show the import rewrote them.
            writeBytes(f.tmp.path("Image/" + o.picture), jpegPicture(Qt::green));
            QVERIFY(IniFile::writeText(f.tmp.path(QStringLiteral("config/kdd%1.ini").arg(o.id)), "[view]\nzdHKR.x=1\n"));
        }

        // Taken before importing so the comparison below proves the read-only access left the
        // package untouched.
        const QByteArray packageBefore = fileBytes(path);
        for (const QString &name : {SF, STO}) {
            // Both names already exist in the database, so each import reports replaced rather
            // than adding a template.
            const ImportOutcome outcome = f.importOne(name, path);
            QCOMPARE(outcome.result(), 1);
            QVERIFY(outcome.replaced);
        }
        QCOMPARE(fileBytes(path), packageBefore);   // reading never changes a package

        for (const Original &o : originals) {
            QCOMPARE(templateRow(f.db, o.id), o.row);
            QCOMPARE(printItems(f.db, o.id), o.items);
            QCOMPARE(fileBytes(f.tmp.path("Image/" + o.picture)), o.pictureBytes);
            QCOMPARE(fileBytes(f.tmp.path(QStringLiteral("config/kdd%1.ini").arg(o.id))), o.layout);
        }
        // Replacing keeps the count of templates at four; an import that added a row instead of
        // replacing one would raise it.
        QCOMPARE(f.field("select count(*) from CKTypeTable").toInt(), 4);
        // The default template stays the default one.
        QCOMPARE(f.field("select IsDefault from CKTypeTable where CheckTypeID=1401").toString(), QStringLiteral("默认"));
        // The flag of a template that was not the default comes back as the text "0".
        QCOMPARE(f.field("select IsDefault from CKTypeTable where CheckTypeID=1402").toString(), QStringLiteral("0"));
        // The store's own lookup of the default template must agree with the IsDefault column.
        QCOMPARE(TemplateStore(f.db).getDefaultDHDID().id, 1401);
    }

    // What design mode stores comes back from a package exactly: every
    // column the package carries, with its type (a whole position an
    // integer, a fraction a real) and its empty texts empty, not NULL.
    void designedItemsComeBackExactly()
    {
        Fixture f;
        // One panel with a fractional CtlY, a bold font and word wrap, and a second with only
        // fit-to-cell, to check that each kind of value is stored with its own type.
        PrintPanelValues wrapped;
        wrapped.ctlX = 123;
        wrapped.ctlY = 45.5;
        wrapped.fontName = QStringLiteral("黑体");
        wrapped.fontSize = 12;
        wrapped.bold = true;
        wrapped.wordBreak = true;
        wrapped.wrapNum = 14;
        wrapped.breakFontSize = 9;
        PrintPanelValues cells;
        cells.fitPrint = true;
        cells.fitParam = 40;
        PrintItemSettings settings(f.db);
        // The seeded template 1401 already has zdHKR, so storing it updates a row and inserted is
        // false; zdDef7 and zdDef6 are new rows.
        QVERIFY(!settings.store(1401, "zdHKR", QStringLiteral("寄方单位"), PrintItemSettings::fromPanel(wrapped)).inserted);
        QVERIFY(settings.store(1401, "zdDef7", QStringLiteral("自定义7"), PrintItemSettings::fromPanel(cells)).inserted);
        QVERIFY(settings.store(1401, "zdDef6", QString(), PrintItemSettings::fromPanel(PrintPanelValues{})).inserted);
        // quote() makes the type visible: an integer comes out bare, text in single quotes and
        // NULL as the word NULL, so 123 and '123' or '' and NULL no longer look alike.
        const auto item = [&](const char *name) {
            return f.field("select quote(CtlX)||'|'||quote(CtlY)||'|'||quote(CtlCName)||'|'||quote(FitParam)||'|'||"
                           "quote(BreakNum)||'|'||quote(BreakFontSize)||'|'||quote(Bold)||'|'||quote(ShowOrd)"
                           " from ckControl where CheckTypeID=1401 and CtlName=?", {QString::fromLatin1(name)})
                .toString();
        };
        // A whole CtlX is kept as the integer 123 and the fraction as the real 45.5.
        QCOMPARE(item("ZDHKR").section('|', 0, 1), QStringLiteral("123|45.5"));
        // From the fourth field on: FitParam empty text, BreakNum the text '14', BreakFontSize 9,
        // Bold 1 and ShowOrd 1.
        QCOMPARE(item("ZDHKR").section('|', 3), QStringLiteral("''|'14'|9|1|1"));
        // A fit-only panel keeps FitParam as the text '40' and leaves BreakNum as empty text, not
        // NULL; the names are looked up in capitals although they were stored as zdDef7 and
        // zdDef6.
        QCOMPARE(item("ZDDEF7"), QStringLiteral("0|0|'自定义7'|'40'|''|0|0|0"));
        // A panel left at its defaults gives zeros for the numbers and empty texts for the others,
        // with no NULL anywhere.
        QCOMPARE(item("ZDDEF6"), QStringLiteral("0|0|''|''|''|0|0|0"));
        // Each row becomes one string of quoted columns, so a change of type or a NULL in any
        // column makes the lists differ.
        const auto rows = [&] {
            QStringList out;
            RowSet r = f.db.openQuery(
                "select quote(CtlName)||quote(CtlCName)||quote(CtlX)||quote(CtlY)||quote(CtlFontName)||"
                "quote(CtlFontSize)||quote(BreakFontSize)||quote(Bold)||quote(Italic)||quote(UnderLine)||"
                "quote(FitParam)||quote(BreakNum)||quote(ShowOrd) from ckControl where CheckTypeID=1401 order by CtlName");
            for (int i = 0; i < r.recordCount(); ++i)
                out << r.at(i, 0).toString();
            return out;
        };
        const QStringList stored = rows();

        const QString path = f.packagePath();
        {
            TemplatePackage package(path, TemplatePackage::Access::Write);
            QCOMPARE(f.exportOne(SF, package).result(), 1);
        }
        // Positions are moved and the text columns set to NULL, so only a faithful import restores
        // the quoted forms recorded above.
        f.db.execCommand("update ckControl set CtlX=1, CtlY=1, FitParam=null, BreakNum=null where CheckTypeID=1401");
        QCOMPARE(f.importOne(SF, path).result(), 1);
        QCOMPARE(rows(), stored);
    }

    void deletedTemplateComesBackUnderANewNumber()
    {
        Fixture f;
        const QString path = f.packagePath();
        {
            TemplatePackage package(path, TemplatePackage::Access::Write);
            QCOMPARE(f.exportOne(STO, package).result(), 1);
        }
        const QStringList items = printItems(f.db, 1402);
        const QByteArray picture = fileBytes(f.tmp.path("Image/kdd_sto.jpg"));
        const QByteArray layout = fileBytes(f.tmp.path("config/kdd1402.ini"));
        // The template's rows, picture and layout are all removed, so the import meets a database
        // with no trace of it.
        f.db.execCommand("delete from ckControl where CheckTypeID=1402");
        f.db.execCommand("delete from CKTypeTable where CheckTypeID=1402");
        QFile::remove(f.tmp.path("Image/kdd_sto.jpg"));
        QFile::remove(f.tmp.path("config/kdd1402.ini"));

        const ImportOutcome outcome = f.importOne(STO, path);
        QCOMPARE(outcome.result(), 1);
        // 1402 is not reused although it is free; the new number follows the highest remaining
        // waybill number.
        QCOMPARE(outcome.number, 1405);   // 1401, 1403 and 1404 remain
        QCOMPARE(printItems(f.db, 1405), items);
        QCOMPARE(fileBytes(f.tmp.path("Image/kdd_sto.jpg")), picture);
        // The layout travels under the new number, not the package's.
        QCOMPARE(fileBytes(f.tmp.path("config/kdd1405.ini")), layout);
        // No layout file is left under the number the template had in the package.
        QVERIFY(!QFile::exists(f.tmp.path("config/kdd1402.ini")));
    }

    void numbering_data()
    {
        // In every row the imported name is the last one the database lacks, except "same TypeName
        // keeps its number".
        QTest::addColumn<QStringList>("existing");   // "number:TypeName" rows that replace the delivered ones
        QTest::addColumn<QString>("imported");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("layoutFile");

        // With no waybill templates at all, numbering starts at 1400 and the layout file is named
        // after that number.
        QTest::newRow("no waybill templates") << QStringList() << "快递单(新快递)" << 1400 << "kdd1400.ini";
        QTest::newRow("after 1417") << QStringList{"1401:快递单(甲)", "1417:快递单(乙)"} << "快递单(新快递)" << 1418 << "kdd1418.ini";
        // A name written with full-width brackets still counts as a waybill template when looking
        // for the highest number.
        QTest::newRow("full-width names count") << QStringList{"1405:快递单(甲)", "1417:快递单（乙）"} << "快递单(新快递)" << 1418 << "kdd1418.ini";
        // The same holds for the imported name itself: full-width brackets still select waybill
        // numbering.
        QTest::newRow("full-width import") << QStringList{"1417:快递单(乙)"} << "快递单（新快递）" << 1418 << "kdd1418.ini";
        // 2001 belongs to another kind and is ignored when the next waybill number is worked out.
        QTest::newRow("other kinds do not count") << QStringList{"1417:快递单(乙)", "2001:海关载货单(丙)"} << "快递单(新快递)" << 1418 << "kdd1418.ini";
        // 1418 is taken by a name without brackets, which belongs to no kind, so the next free
        // number 1419 is used instead.
        QTest::newRow("a number taken by a template of no kind is passed")
            << QStringList{"1417:快递单(乙)", "1418:快递单 旧"} << "快递单(新快递)" << 1419 << "kdd1419.ini";
        // A template of another kind is numbered from its kind's own start, 100 here, with a
        // layout file named with the prefix "zp".
        QTest::newRow("another kind starts at its own first number") << QStringList{"1401:快递单(甲)"} << "支票(工商银行)" << 100 << "zp100.ini";
        // A TypeName already present keeps its existing 1403 even though 1417 is higher.
        QTest::newRow("same TypeName keeps its number") << QStringList{"1403:快递单(新快递)", "1417:快递单(乙)"} << "快递单(新快递)" << 1403 << "kdd1403.ini";
    }

    void numbering()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, imported);
        QFETCH(int, number);
        QFETCH(QString, layoutFile);

        Fixture f;
        // Both tables are emptied so that the numbering sees only the rows the data row lists.
        f.db.execCommand("delete from CKTypeTable");
        f.db.execCommand("delete from ckControl");
        for (const QString &row : existing)
            f.db.execCommand("insert into CKTypeTable (CheckTypeID, TypeName, Visiable) values (?, ?, '启用')",
                             {row.section(':', 0, 0).toInt(), row.section(':', 1)});
        // A stale item under 1403; where the import replaces 1403 it must go, as the check that
        // only ZDHKR remains under the new number shows.
        f.db.execCommand("insert into ckControl (CheckTypeID, CtlName) values (1403, 'ZDOLD')");
        // The package keeps the template under 1500, which must not leak into the database or the
        // layout name, as the last check shows.
        PackageMaker(f.packagePath()).add(1500, imported);

        const ImportOutcome outcome = f.importOne(imported, f.packagePath());
        QCOMPARE(outcome.result(), 1);
        QCOMPARE(outcome.number, number);
        QCOMPARE(f.field("select count(*) from CKTypeTable where TypeName=?", {imported}).toInt(), 1);
        QCOMPARE(f.field("select CheckTypeID from CKTypeTable where TypeName=?", {imported}).toInt(), number);
        // The layout is expected byte for byte, with \r\n line ends, under the name the data row
        // gives.
        QCOMPARE(fileBytes(f.tmp.path("config/" + layoutFile)), QByteArray("[view]\r\nzdHKR.x=10\r\nzdHKR.v=1\r\n"));
        QCOMPARE(f.field("select group_concat(CtlName) from ckControl where CheckTypeID=?", {number}).toString(),
                 QStringLiteral("ZDHKR"));
        // Imported templates are listed. These databases have no default
        // waybill template: the package's default waybill template becomes
        // it; other kinds keep the package's flag as "1".
        QCOMPARE(f.field("select Visiable||'/'||IsDefault from CKTypeTable where CheckTypeID=?", {number}).toString(),
                 imported.startsWith(QStringLiteral("快递单")) ? QStringLiteral("启用/默认") : QStringLiteral("启用/1"));
        QVERIFY(!QFile::exists(f.tmp.path("config/kdd1500.ini")));
    }

    void emptyColumnsArriveReplaced()
    {
        Fixture f;
        PackageMaker maker(f.packagePath());
        maker.add(1500, QStringLiteral("快递单(新快递)"));
        // Guards the premise: the package's only item has NULL in every column whose replacement
        // is checked below.
        QCOMPARE(maker.db().scalar("select count(*) from _ckControl where BreakFontSize is null and Bold is null"
                                   " and Italic is null and UnderLine is null and ShowOrd is null"
                                   " and fitParam is null and BreakNum is null").toInt(), 1);
        QCOMPARE(f.importOne(QStringLiteral("快递单(新快递)"), maker.path()).number, 1405);
        // In SQLite || with a NULL gives NULL, so a single NULL left in any of these columns would
        // turn the whole string NULL and fail the comparison.
        QCOMPARE(f.field("select BreakFontSize||'/'||Bold||'/'||Italic||'/'||UnderLine||'/'||ShowOrd||'/'||"
                         "quote(FitParam)||'/'||quote(BreakNum)||'/'||CtlX||'/'||CtlY||'/'||CtlFontSize"
                         " from ckControl where CheckTypeID=1405").toString(),
                 QStringLiteral("7/0/0/0/0/''/''/100/200/11"));

        // Export applies the same replacements to the database's rows.
        f.db.execCommand("update ckControl set BreakFontSize=null, Bold=null, FitParam=null, ShowOrd=null"
                         " where CheckTypeID=1403");
        const QString out = f.packagePath("出.mbp");
        TemplatePackage package(out, TemplatePackage::Access::Write);
        QCOMPARE(f.exportOne(QStringLiteral("快递单(圆通速递)"), package).result(), 1);
        package.close();
        Database check(out, "check", Database::Mode::ReadOnly);
        // Comparing with the number of 1403's items means every exported row, not only some, must
        // carry the replaced values.
        QCOMPARE(check.scalar("select count(*) from _ckControl where BreakFontSize=7 and Bold=0 and fitParam=''"
                              " and ShowOrd=0").toInt(),
                 f.field("select count(*) from ckControl where CheckTypeID=1403").toInt());
    }

    void packagePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("exportTo");
        // Only the lower-case .mbp extension is accepted for both import and export.
        QTest::newRow("mbp") << "/home/a/模板.mbp" << true << true;
        // .qdz is accepted for import only.
        QTest::newRow("qdz") << "/home/a/模板.qdz" << true << false;
        // The extension check is case-sensitive: capital extensions are refused both ways.
        QTest::newRow("capitals") << "/home/a/模板.MBP" << false << false;
        QTest::newRow("capital qdz") << "/home/a/模板.QDZ" << false << false;
        QTest::newRow("other") << "/home/a/模板.zip" << false << false;
        // An empty path is neither.
        QTest::newRow("none") << "" << false << false;
    }

    void packagePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, import);
        QFETCH(bool, exportTo);
        QCOMPARE(isImportPackagePath(path), import);
        QCOMPARE(isExportPackagePath(path), exportTo);
    }

    void badTemplatesWriteNothing_data()
    {
        QTest::addColumn<QString>("imgFile");
        QTest::addColumn<QVariant>("imgBytes");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QVariant>("ctlX");

        // A valid red JPEG, so in the rows that use it only the picture name is at fault.
        const QVariant jpeg = jpegPicture(Qt::red);
        const QString name = QStringLiteral("快递单(申通快递)");   // replaces 1402 if it got in
        QTest::newRow("parent folder") << "../x.jpg" << jpeg << name << QVariant(100);
        QTest::newRow("two levels up") << "../../x.jpg" << jpeg << name << QVariant(100);
        QTest::newRow("backslash") << "..\\x.jpg" << jpeg << name << QVariant(100);
        QTest::newRow("absolute") << "/tmp/kdd-package-x.jpg" << jpeg << name << QVariant(100);
        QTest::newRow("sub folder") << "sub/x.jpg" << jpeg << name << QVariant(100);
        // A name that climbs out of Image into config would overwrite template 1401's layout file.
        QTest::newRow("into config") << "../config/kdd1401.ini" << jpeg << name << QVariant(100);
        QTest::newRow("dots") << ".." << jpeg << name << QVariant(100);
        QTest::newRow("empty") << "" << jpeg << name << QVariant(100);
        // GIF header bytes under a .jpg name must fail, so the content is checked rather than the
        // extension.
        QTest::newRow("not a JPEG") << "x.jpg" << QVariant(QByteArray("GIF89a not a picture at all")) << name << QVariant(100);
        // A real PNG image saved into a buffer, likewise refused despite its .jpg name.
        QTest::newRow("PNG bytes") << "x.jpg" << QVariant([] {
            QImage i(8, 8, QImage::Format_RGB32); i.fill(Qt::blue);
            QBuffer b; b.open(QIODevice::WriteOnly); i.save(&b, "PNG"); return b.data(); }()) << name << QVariant(100);
        // An invalid QVariant gives the template no picture data at all.
        QTest::newRow("no picture") << "x.jpg" << QVariant() << name << QVariant(100);
        // A name without the bracketed part belongs to no kind and is refused.
        QTest::newRow("no bill kind") << "x.jpg" << jpeg << "新快递" << QVariant(100);
        // A print item whose CtlX is text rather than a number fails the whole template.
        QTest::newRow("print item not a number") << "x.jpg" << jpeg << name << QVariant("abc");
    }

    void badTemplatesWriteNothing()
    {
        QFETCH(QString, imgFile);
        QFETCH(QVariant, imgBytes);
        QFETCH(QString, typeName);
        QFETCH(QVariant, ctlX);

        Fixture f;
        PackageMaker maker(f.packagePath());
        // Every data row builds the same package shape, one template with one item ZDSKR at CtlY
        // 10, so only the faulty value differs.
        maker.add(1500, typeName, imgFile, imgBytes);
        maker.item(1500, "ZDSKR", ctlX, 10);
        // Rows and files are captured after the package is made and before the import, so any
        // write by the import shows up.
        const QStringList rows = templateRows(f.db);
        const auto files = folderFiles(f.tmp);

        const ImportOutcome outcome = f.importOne(typeName, maker.path());
        QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
        QCOMPARE(outcome.result(), 0);
        // A failed import leaves no row and no file behind, including parts written before the
        // fault was found.
        QCOMPARE(templateRows(f.db), rows);
        QCOMPARE(folderFiles(f.tmp), files);
        // The three checks cover the places a bad name could have reached: the program folder
        // itself, /tmp and the folder above the program folder.
        QVERIFY(!QFile::exists(f.tmp.path("x.jpg")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/kdd-package-x.jpg")));
        QVERIFY(!QFileInfo::exists(f.tmp.path("../x.jpg")));
    }

    void filesThatAreNotPackages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        // Kinds are carried as int so the data column needs no metatype for the enum.
        const int notPackage = int(PackageError::Kind::NotPackage);
        const int access = int(PackageError::Kind::AccessFormat);
        // Both fake files are 2048 bytes sharing the same four-byte start and differ only in the
        // fifteen text bytes at offset 4; both are expected as AccessFormat.
        QByteArray jet(2048, '\0');
        jet.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4)).replace(4, 15, "Standard Jet DB");
        QByteArray ace = jet;
        ace.replace(4, 15, "Standard ACE DB");
        QTest::newRow("text file") << QByteArray("[view]\nzdHKR.x=1\n这不是票据包\n") << notPackage;
        QTest::newRow("empty file") << QByteArray() << notPackage;
        QTest::newRow("Access 2000 package") << jet << access;
        QTest::newRow("Access 2007 package") << ace << access;
        // "truncate" and "other database" are markers the test method turns into real files rather
        // than content written as is.
        QTest::newRow("truncated package") << QByteArray("truncate") << notPackage;
        QTest::newRow("database without package tables") << QByteArray("other database") << notPackage;
    }

    void filesThatAreNotPackages()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        Fixture f;
        const QString path = f.packagePath();
        // A real two-template package is exported and then cut to its first half, so the file
        // starts like a package but cannot be read.
        if (content == "truncate") {
            {
                TemplatePackage package(path, TemplatePackage::Access::Write);
                QCOMPARE(f.exportOne(SF, package).result(), 1);
                QCOMPARE(f.exportOne(STO, package).result(), 1);
            }
            const QByteArray whole = fileBytes(path);
            writeBytes(path, whole.left(whole.size() / 2));
        } else if (content == "other database") {
            // A copy of the program's own database file, which opens as a database but has none of
            // the package tables.
            QFile::copy(f.tmp.folder().dataFile(), path);
        } else {
            writeBytes(path, content);
        }
        // Taken before any access so both the read and the refused export can be shown to leave
        // the bytes alone.
        const QByteArray before = fileBytes(path);
        TemplatePackage package(path, TemplatePackage::Access::Read);
        // templateNames must throw a PackageError of the expected kind; reaching QFAIL means the
        // file was accepted.
        try {
            package.templateNames();
            QFAIL("a file that is not a package was read");
        } catch (const PackageError &e) {
            QCOMPARE(int(e.kind()), kind);
        }
        QCOMPARE(fileBytes(path), before);
        // Exporting into it is refused as well, and leaves it alone.
        if (!before.isEmpty()) {
            TemplatePackage target(path, TemplatePackage::Access::Write);
            QVERIFY_THROWS_EXCEPTION(PackageError, target.open());
            QCOMPARE(fileBytes(path), before);
        }
    }

    void failureAfterTheRowsTakesEverythingBack_data()
    {
        QTest::addColumn<bool>("commitFails");
        QTest::newRow("layout file cannot be written") << false;
        QTest::newRow("commit fails") << true;
    }

    void failureAfterTheRowsTakesEverythingBack()
    {
        QFETCH(bool, commitFails);
        Fixture f;
        const QString path = f.packagePath();
        {
            TemplatePackage package(path, TemplatePackage::Access::Write);
            QCOMPARE(f.exportOne(SF, package).result(), 1);
        }
        // The picture is changed before the snapshot, so the green picture, not the exported one,
        // is what must survive the failed import.
        writeBytes(f.tmp.path("Image/kdd_sf.jpg"), jpegPicture(Qt::green));
        // XMove 55 differs from the package's value; seeing 55 afterwards shows the replaced row
        // was rolled back.
        f.db.execCommand("update CKTypeTable set XMove=55 where CheckTypeID=1401");
        if (commitFails) {
            // A deferred constraint breaks only at commit.
            f.db.execCommand("PRAGMA foreign_keys=ON");
            f.db.execCommand("create table guard_parent (id integer primary key)");
            f.db.execCommand("create table guard_child (pid integer references guard_parent(id) deferrable initially deferred)");
            // The trigger fires on any insert into CKTypeTable, so an import that writes the
            // template row through an insert reaches the failing commit.
            f.db.execCommand("create trigger guard after insert on CKTypeTable begin insert into guard_child values (99); end");
        } else {
            // The layout file is replaced by a folder of the same name holding a subfolder, so
            // writing the layout fails after the rows are already written.
            QVERIFY(QFile::remove(f.tmp.path("config/kdd1401.ini")));
            QVERIFY(QDir().mkpath(f.tmp.path("config/kdd1401.ini/blocked")));
        }
        const QStringList rows = templateRows(f.db);
        const auto files = folderFiles(f.tmp);

        const ImportOutcome outcome = f.importOne(SF, path);
        QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
        QCOMPARE(templateRows(f.db), rows);
        QCOMPARE(folderFiles(f.tmp), files);   // the picture written before is back as it was
        QCOMPARE(f.field("select XMove from CKTypeTable where CheckTypeID=1401").toInt(), 55);
    }

    void exportRefusesIncompleteTemplates_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        // A blank name is refused with result 0, the other failures with -1.
        QTest::newRow("empty name") << "  " << "" << 0 << int(ExportOutcome::Status::EmptyName);
        QTest::newRow("no such template") << "快递单(无)" << "" << -1 << int(ExportOutcome::Status::NoTemplate);
        QTest::newRow("picture missing") << SF << "rm Image/kdd_sf.jpg" << -1 << int(ExportOutcome::Status::NoPicture);
        // Each change is either "rm " followed by a path to delete or "sql " followed by a
        // statement to run, decoded in the test method.
        QTest::newRow("empty ImgFile") << SF << "sql update CKTypeTable set ImgFile='' where CheckTypeID=1401" << -1
                                       << int(ExportOutcome::Status::NoPicture);
        // A picture name reaching outside Image counts as no picture.
        QTest::newRow("picture outside Image") << SF << "sql update CKTypeTable set ImgFile='../Data/EPData.ini' where CheckTypeID=1401"
                                               << -1 << int(ExportOutcome::Status::NoPicture);
        QTest::newRow("layout missing") << SF << "rm config/kdd1401.ini" << -1 << int(ExportOutcome::Status::NoLayout);
    }

    void exportRefusesIncompleteTemplates()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, change);
        QFETCH(int, result);
        QFETCH(int, status);
        Fixture f;
        // mid(3) and mid(4) drop the "rm " and "sql " prefixes.
        if (change.startsWith("rm "))
            QVERIFY(QFile::remove(f.tmp.path(change.mid(3))));
        else if (change.startsWith("sql "))
            f.db.execCommand(change.mid(4));
        TemplatePackage package(f.packagePath(), TemplatePackage::Access::Write);
        const ExportOutcome outcome = f.exportOne(typeName, package);
        QCOMPARE(outcome.result(), result);
        QCOMPARE(int(outcome.status), status);
        // A refused export writes nothing into the package, which keeps no template names.
        QCOMPARE(package.templateNames(), QStringList());
    }

    void packageKeepsOneRowPerTemplateAndItsOwnKeys()
    {
        Fixture f;
        // A package begun on another computer, where 1401 is another courier.
        PackageMaker maker(f.packagePath());
        // The package already holds a template under key 1401, the same number SF has in this
        // database.
        maker.add(1401, QStringLiteral("快递单(别家快递)"));
        TemplatePackage package(maker.path(), TemplatePackage::Access::Write);
        QCOMPARE(f.exportOne(SF, package).result(), 1);
        f.db.execCommand("update CKTypeTable set XMove=33 where CheckTypeID=1401");
        // Exporting the same name twice keeps one entry, now with the changed XMove, as the name
        // list and the value 33 below show.
        QCOMPARE(f.exportOne(SF, package).result(), 1);   // again, after a change

        QCOMPARE(package.templateNames(), (QStringList{"快递单(别家快递)", SF}));
        const std::optional<PackageTemplate> sf = package.aLoadPackageCheckInfo(SF);
        QVERIFY(sf);
        QCOMPARE(sf->xMove.toInt(), 33);
        // SF gets a key of its own in the package instead of reusing 1401, which the other
        // template already holds there.
        QVERIFY(sf->id.toInt() != 1401);
        QCOMPARE(package.printItems(sf->id).size(), f.field("select count(*) from ckControl where CheckTypeID=1401").toInt());
        // The other template keeps its single item under 1401; SF's items went under SF's own key.
        QCOMPARE(package.printItems(1401).size(), 1);   // the other courier's items are its own
    }

    // A key the package uses once only, by a template row without items or
    // by items left without their row, is taken all the same.
    void keyUsedOnceIsNotReused_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("template row only") << "delete from _ckControl where checktypeid=1401";
        QTest::newRow("print item only") << "delete from _ckTypeTable where checktypeid=1401";
    }
    void keyUsedOnceIsNotReused()
    {
        QFETCH(QString, left);
        Fixture f;
        PackageMaker maker(f.packagePath());
        maker.add(1401, QStringLiteral("快递单(别家快递)"));
        // Deleting one side leaves key 1401 used by exactly one table, which the next check
        // confirms.
        maker.db().execCommand(left);
        QCOMPARE(maker.db().scalar("select (select count(*) from _ckTypeTable where checktypeid=1401)"
                                   " + (select count(*) from _ckControl where checktypeid=1401)").toInt(), 1);
        TemplatePackage package(maker.path(), TemplatePackage::Access::Write);
        QCOMPARE(f.exportOne(SF, package).result(), 1);
        const std::optional<PackageTemplate> sf = package.aLoadPackageCheckInfo(SF);
        QVERIFY(sf);
        QVERIFY(sf->id.toInt() != 1401);
        QCOMPARE(package.printItems(sf->id).size(), f.field("select count(*) from ckControl where CheckTypeID=1401").toInt());
        // The other template's single item stays under 1401 only when its items were the part
        // kept.
        QCOMPARE(package.printItems(1401).size(), left.contains("_ckTypeTable") ? 1 : 0);
    }

    void pictureOfAnotherTemplateIsNotReplaced()
    {
        Fixture f;
        const QByteArray sfPicture = fileBytes(f.tmp.path("Image/kdd_sf.jpg"));
        PackageMaker maker(f.packagePath());
        // Same picture name as template 1401 but different bytes, so the local picture must not be
        // overwritten.
        maker.add(1500, QStringLiteral("快递单(新快递)"), QStringLiteral("kdd_sf.jpg"), jpegPicture(Qt::blue));
        // Same name and the same bytes as the local kdd_sto.jpg picture.
        maker.add(1501, QStringLiteral("快递单(同图快递)"), QStringLiteral("kdd_sto.jpg"),
                  fileBytes(f.tmp.path("Image/kdd_sto.jpg")));

        const ImportOutcome other = f.importOne(QStringLiteral("快递单(新快递)"), maker.path());
        QCOMPARE(other.result(), 1);
        // A clashing picture gets the new template's number appended before the extension:
        // kdd_sf.jpg becomes kdd_sf_1405.jpg.
        QCOMPARE(other.imgFile, QStringLiteral("kdd_sf_1405.jpg"));
        QCOMPARE(fileBytes(f.tmp.path("Image/kdd_sf.jpg")), sfPicture);
        QCOMPARE(fileBytes(f.tmp.path("Image/kdd_sf_1405.jpg")), jpegPicture(Qt::blue));
        QCOMPARE(f.field("select ImgFile from CKTypeTable where CheckTypeID=1405").toString(), other.imgFile);

        // The same picture under the same name is simply shared.
        QCOMPARE(f.importOne(QStringLiteral("快递单(同图快递)"), maker.path()).imgFile, QStringLiteral("kdd_sto.jpg"));
    }

    // A template picture named like one of the program's own pictures (the
    // main window's background) gets a name of its own.
    void programPicturesAreNotReplaced()
    {
        Fixture f;
        const QString background = f.tmp.path("Image/main_bg.jpg");
        const QByteArray before = fileBytes(background);
        PackageMaker maker(f.packagePath());
        // MAIN_BG.jpg differs from main_bg.jpg only in case and is still renamed, so the clash
        // test ignores case; the new name keeps the package's spelling.
        maker.add(1500, QStringLiteral("快递单(新快递)"), QStringLiteral("MAIN_BG.jpg"), jpegPicture(Qt::blue));
        const ImportOutcome outcome = f.importOne(QStringLiteral("快递单(新快递)"), maker.path());
        QCOMPARE(outcome.result(), 1);
        QCOMPARE(outcome.imgFile, QStringLiteral("MAIN_BG_1405.jpg"));
        QCOMPARE(fileBytes(background), before);
        QCOMPARE(fileBytes(f.tmp.path("Image/MAIN_BG_1405.jpg")), jpegPicture(Qt::blue));
    }

    // Image/link.jpg and config/kdd1405.ini are links to files outside the
    // program folder (or to nowhere): the import replaces the links and
    // leaves the outside alone.
    void linksInTheFolderAreReplacedNotFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("links to files") << false;
        QTest::newRow("dangling links") << true;
    }
    void linksInTheFolderAreReplacedNotFollowed()
    {
        QFETCH(bool, dangling);
        Fixture f;
        QTemporaryDir outside;
        // Two files outside the program folder; in the dangling case they are never created, so
        // the links point nowhere.
        const QString picture = outside.filePath("photo.jpg"), layout = outside.filePath("layout.ini");
        if (!dangling) {
            writeBytes(picture, "precious");
            writeBytes(layout, "[view]\nmine=1\n");
        }
        QVERIFY(QFile::link(picture, f.tmp.path("Image/link.jpg")));
        // The layout link sits at kdd1405.ini because 1405 is the number the import is expected to
        // assign.
        QVERIFY(QFile::link(layout, f.tmp.path("config/kdd1405.ini")));
        PackageMaker maker(f.packagePath());
        maker.add(1500, QStringLiteral("快递单(新快递)"), QStringLiteral("link.jpg"));

        const ImportOutcome outcome = f.importOne(QStringLiteral("快递单(新快递)"), maker.path());
        QCOMPARE(outcome.result(), 1);
        QCOMPARE(outcome.number, 1405);
        QCOMPARE(outcome.imgFile, QStringLiteral("link.jpg"));
        if (dangling) {
            // Following a dangling link would have created its target; both must still be missing.
            QVERIFY(!QFileInfo::exists(picture));
            QVERIFY(!QFileInfo::exists(layout));
        } else {
            QCOMPARE(fileBytes(picture), QByteArray("precious"));
            QCOMPARE(fileBytes(layout), QByteArray("[view]\nmine=1\n"));
        }
        // After the import both names are ordinary files rather than links, holding the package's
        // red picture and layout.
        for (const char *inFolder : {"Image/link.jpg", "config/kdd1405.ini"})
            QVERIFY(!QFileInfo(f.tmp.path(inFolder)).isSymLink());
        QCOMPARE(fileBytes(f.tmp.path("Image/link.jpg")), jpegPicture(Qt::red));
        QCOMPARE(fileBytes(f.tmp.path("config/kdd1405.ini")), QByteArray("[view]\r\nzdHKR.x=10\r\nzdHKR.v=1\r\n"));
    }

    // The program killed (SIGKILL) half-way through an import that
    // replaces a template: before the commit the old template stays whole,
    // after it the new one arrives whole at the next start; no picture or
    // layout of one goes with the rows of the other, and nothing is left.
    void killedImportLeavesNoHalfTemplate_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("newTemplate");
        QTest::newRow("killed before the commit") << "staged" << false;
        QTest::newRow("killed after the commit") << "committed" << true;
    }
    void killedImportLeavesNoHalfTemplate()
    {
        QFETCH(QString, step);
        QFETCH(bool, newTemplate);
        Fixture f;
        // The package replaces 申通 with another picture, layout and positions.
        PackageMaker maker(f.packagePath());
        // The package's STO differs from the local one in picture, layout and positions, so either
        // whole version is easy to tell apart.
        maker.add(1500, STO, QStringLiteral("kdd_sto.jpg"), jpegPicture(Qt::blue), QStringLiteral("[view]\nzdSKR.x=77\n"));
        // A second template, absent from the database, used for the later new-template case.
        maker.add(1501, QStringLiteral("快递单(新快递)"), QStringLiteral("kdd_new.jpg"));
        const QString oldRow = templateRow(f.db, 1402);
        const QStringList oldItems = printItems(f.db, 1402);
        const QByteArray oldPicture = fileBytes(f.tmp.path("Image/kdd_sto.jpg"));
        const QByteArray oldLayout = fileBytes(f.tmp.path("config/kdd1402.ini"));
        const auto filesBefore = folderFiles(f.tmp);
        // The database is closed so the worker process works on it alone.
        f.db.close();

        QProcess worker;
        // KDD_IMPORT_WORKER names a helper program that runs the import on the given folder,
        // package and name and dies at the given step.
        worker.start(QStringLiteral(KDD_IMPORT_WORKER), {f.tmp.path(QString()), maker.path(), STO, step});
        QVERIFY(worker.waitForFinished(60000));
        // A crash exit shows the worker was killed at that step rather than finishing.
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);   // killed at that step

        // Runs the recovery of interrupted work that the next program start would run, before
        // anything is checked.
        settleInterruptedWork(f.tmp.folder());
        if (newTemplate) {
            QVERIFY(templateRow(f.db, 1402) != oldRow);
            // 12 is the XMove of the package's row, so the committed template arrived whole.
            QCOMPARE(f.field("select XMove from CKTypeTable where CheckTypeID=1402").toInt(), 12);
            QCOMPARE(printItems(f.db, 1402).size(), 1);
            QCOMPARE(fileBytes(f.tmp.path("Image/kdd_sto.jpg")), jpegPicture(Qt::blue));
            QCOMPARE(fileBytes(f.tmp.path("config/kdd1402.ini")), QByteArray("[view]\nzdSKR.x=77\n"));
            // The new picture and layout change file contents, so only the set of file names is
            // compared.
            QCOMPARE(folderFiles(f.tmp).keys(), filesBefore.keys());
        } else {
            QCOMPARE(templateRow(f.db, 1402), oldRow);
            QCOMPARE(printItems(f.db, 1402), oldItems);
            QCOMPARE(fileBytes(f.tmp.path("Image/kdd_sto.jpg")), oldPicture);
            QCOMPARE(fileBytes(f.tmp.path("config/kdd1402.ini")), oldLayout);
            QCOMPARE(folderFiles(f.tmp), filesBefore);
        }
        // Recovery leaves no pending-import entry in configtable in either case.
        QCOMPARE(f.field("select count(*) from configtable where cname='PackageImportPending'").toInt(), 0);

        // A new template killed before its commit leaves no picture, no
        // layout and no row behind.
        const auto filesNow = folderFiles(f.tmp);
        // Closed again so the second worker runs alone on the database.
        f.db.close();
        worker.start(QStringLiteral(KDD_IMPORT_WORKER), {f.tmp.path(QString()), maker.path(), "快递单(新快递)", "staged"});
        QVERIFY(worker.waitForFinished(60000));
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
        settleInterruptedWork(f.tmp.folder());
        // A new template killed before commit leaves the folder exactly as it was.
        QCOMPARE(folderFiles(f.tmp), filesNow);
        QCOMPARE(f.field("select count(*) from CKTypeTable where TypeName='快递单(新快递)'").toInt(), 0);
    }

    // A package kept in WAL mode is read without leaving "-wal" or "-shm"
    // files beside it.
    void readingAPackageLeavesNothingBesideIt()
    {
        Fixture f;
        {
            PackageMaker maker(f.packagePath());
            maker.add(1500, QStringLiteral("快递单(新快递)"));
            // Switching the package to WAL inside the block means the maker closes it before
            // reading begins.
            maker.db().execCommand(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        // Before the import only the package file itself lies in the folder.
        const QStringList before = QDir(f.packages.path()).entryList(QDir::Files);
        QCOMPARE(before, QStringList{"模板.mbp"});
        QCOMPARE(f.importOne(QStringLiteral("快递单(新快递)"), f.packagePath()).result(), 1);
        // Reading it must leave no -wal or -shm file behind.
        QCOMPARE(QDir(f.packages.path()).entryList(QDir::Files), before);
    }

    // A name the package keeps with a blank at its end is found and stored
    // without it; a package's default template becomes the default when
    // the database has none, and only the first one.
    void namesWithBlanksAndTheDefaultTemplate()
    {
        Fixture f;
        // Every template loses its default flag, so the database has no default.
        f.db.execCommand(QStringLiteral("update CKTypeTable set IsDefault='0'"));
        PackageMaker maker(f.packagePath());
        // add returns the maker, so calls chain; the first name ends in a blank.
        maker.add(1500, QStringLiteral("快递单(甲) ")).add(1501, QStringLiteral("快递单(乙)"));
        TemplatePackage package(maker.path(), TemplatePackage::Access::Read);
        // The package keeps the trailing blank in the stored name.
        QCOMPARE(package.templateNames().first(), QStringLiteral("快递单(甲) "));

        // Importers built directly over one open package share it across all three imports.
        const ImportOutcome first = TemplateImporter(f.db, f.tmp.folder(), package).aDoImportBill(QStringLiteral("快递单(甲) "));
        QCOMPARE(first.result(), 1);
        // The stored name is trimmed.
        QCOMPARE(first.typeName, QStringLiteral("快递单(甲)"));
        QVERIFY(first.madeDefault);
        QCOMPARE(f.field("select TypeName||'/'||IsDefault from CKTypeTable where CheckTypeID=?", {first.number}).toString(),
                 QStringLiteral("快递单(甲)/默认"));
        QCOMPARE(TemplateStore(f.db).getDefaultDHDID().id, first.number);

        const ImportOutcome second = TemplateImporter(f.db, f.tmp.folder(), package).aDoImportBill(QStringLiteral("快递单(乙)"));
        // Only the first import becomes the default; the second keeps the flag "1".
        QVERIFY(!second.madeDefault);
        QCOMPARE(f.field("select IsDefault from CKTypeTable where CheckTypeID=?", {second.number}).toString(),
                 QStringLiteral("1"));

        // A name of blanks only is refused with result 0 and a reason to show.
        const ImportOutcome blank = TemplateImporter(f.db, f.tmp.folder(), package).aDoImportBill(QStringLiteral("   "));
        QCOMPARE(blank.result(), 0);
        QVERIFY(!blank.reason.isEmpty());
    }
};

// Builds a main that runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTemplatePackages)
#include "tst_template_packages.moc"
