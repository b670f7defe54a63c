// The delivered waybill templates: rows, print items, layout INI
// files, pictures and the label dictionary of a new installation.

#include "TestSupport.h"
#include "core/entry/WaybillControls.h"
#include "core/storage/Database.h"
#include "core/util/IniFile.h"

#include <QImage>
#include <QRect>
#include <QSet>
#include <QTest>

using namespace kdd;

namespace {

// The controls of the catalogue that print ...
QStringList printedInputs()
{
    // Tick boxes are left out because each template names its own defCheck items, added per
    // template.
    QStringList names;
    for (const WaybillControl &c : WaybillControls::all())
        if (c.printed && c.kind != ControlKind::TickBoxes)
            names << c.name;
    return names;
}

// ... and those the form shows without printing them (the customer numbers
// stay hidden: they only come from the address book).
QStringList unprintedInputs()
{
    QStringList names;
    for (const WaybillControl &c : WaybillControls::all())
        if (!c.printed && c.field != PartyField::CustomerNumber)
            names << c.name;
    return names;
}

// One waybill row of CKTypeTable, with the tick items its option list implies.
struct Template
{
    int id;
    QString typeName;
    QString imgFile;
    QSize size;
    QStringList ticks;   // defCheck0 ... per tick option
};

QList<Template> waybillTemplates(Database &db)
{
    QList<Template> list;
    // Ordering by CheckTypeID keeps a row's index the same between a data function and its test
    // function, which reopens the table.
    RowSet rows = db.openQuery("select * from CKTypeTable where TypeName like '快递单%' order by CheckTypeID");
    for (; !rows.eof(); rows.next()) {
        Template t{rows.integer("CheckTypeID"), rows.text("TypeName"), rows.text("ImgFile"),
                   QSize(rows.integer("TWidth"), rows.integer("THeight")), {}};
        // The option count is the number of comma-separated entries: "a,b,c" gives defCheck0 to
        // defCheck2.
        const qsizetype options = rows.text("CheckBoxs").trimmed().split(',').size();
        for (qsizetype i = 0; i < options; ++i)
            t.ticks << QStringLiteral("defCheck%1").arg(i);
        list << t;
    }
    return list;
}

// Item names are compared in upper case on both sides, so a name spelled with other letter case in
// a table still matches the catalogue.
QSet<QString> upper(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &n : names)
        set << n.toUpper();
    return set;
}

} // namespace

class TestDeliveredTemplates : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole class; every test function opens its own connection to it and only
    // reads.
    test::TempProgramFolder m_folder;

    // Data rows are named by TypeName and carry only the index; templateAt looks the template up
    // again by that index.
    void addTemplateRows()
    {
        QTest::addColumn<int>("index");
        Database db(m_folder.folder(), "rows");
        const QList<Template> list = waybillTemplates(db);
        for (int i = 0; i < list.size(); ++i)
            QTest::newRow(qPrintable(list[i].typeName)) << i;
    }

    Template templateAt(int index)
    {
        Database db(m_folder.folder(), "t");
        // An index past the end yields a default Template rather than a crash.
        return waybillTemplates(db).value(index);
    }

private slots:
    void theCommonCouriersAreDeliveredWithExactlyOneDefault()
    {
        Database db(m_folder.folder(), "t");
        QVERIFY(waybillTemplates(db).size() >= 4);
        // Each of the four couriers has exactly one enabled row under its exact name.
        for (const char *name : {"快递单(顺丰速运)", "快递单(申通快递)", "快递单(圆通速递)", "快递单(EMS)"})
            QCOMPARE(db.scalar("select count(*) from CKTypeTable where TypeName=? and Visiable='启用'",
                               {QString::fromUtf8(name)}).toInt(), 1);
        const RowSet def = db.openQuery(
            "Select CheckTypeID From ckTypeTable Where trim(IsDefault)='默认' and typename like '快递单%'");
        // Exactly one waybill template is the default, and the check below finds it is the only
        // default row of the whole table.
        QCOMPARE(def.recordCount(), 1);
        QCOMPARE(db.scalar("select count(*) from CKTypeTable where trim(IsDefault)='默认'").toInt(), 1);
        // No CheckTypeID is shared by two rows.
        QCOMPARE(db.scalar("select count(distinct CheckTypeID) from CKTypeTable").toInt(),
                 db.scalar("select count(*) from CKTypeTable").toInt());
    }

    void everyTemplatePrintsEveryCatalogueItem_data() { addTemplateRows(); }
    void everyTemplatePrintsEveryCatalogueItem()
    {
        QFETCH(int, index);
        const Template t = templateAt(index);
        Database db(m_folder.folder(), "t");
        RowSet rows = db.openQuery("select * from ckControl where CheckTypeID=?", {t.id});
        QStringList names;
        for (; !rows.eof(); rows.next()) {
            const QString name = rows.text("CtlName");
            names << name.toUpper();
            // Values the print engine and design mode accept, wrapping and
            // cells as the Part defines them.
            QVERIFY2(rows.integer("CtlX") >= 0 && rows.integer("CtlX") <= 5000, qPrintable(name));
            QVERIFY2(rows.integer("CtlY") >= 0 && rows.integer("CtlY") <= 5000, qPrintable(name));
            QVERIFY2(rows.integer("CtlFontSize") >= 6 && rows.integer("CtlFontSize") <= 25, qPrintable(name));
            const QString fit = rows.text("FitParam"), brk = rows.text("BreakNum");
            QVERIFY2(fit.isEmpty() || fit.toInt() > 0, qPrintable(name));
            QVERIFY2(brk.isEmpty() || brk.toInt() > 0, qPrintable(name));
            // BreakNum and BreakFontSize are set together or not at all.
            QVERIFY2(brk.isEmpty() == (rows.integer("BreakFontSize") == 0), qPrintable(name));
        }
        // Duplicate item rows would show as a shorter set than list.
        QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());   // one row per item
        // The template prints exactly the printed catalogue items plus its own tick items: none
        // missing and none extra.
        QCOMPARE(QSet<QString>(names.begin(), names.end()), upper(printedInputs() + t.ticks));
        // Postcodes print in their cells.
        for (const char *postcode : {"ZDHKRYB", "ZDSKRYB"})
            QVERIFY(db.scalar("select FitParam from ckControl where CheckTypeID=? and CtlName=?",
                              {t.id, QString::fromLatin1(postcode)}).toInt() > 0);
    }

    void layoutBoxesLieOnThePictureWithoutOverlapping_data() { addTemplateRows(); }
    void layoutBoxesLieOnThePictureWithoutOverlapping()
    {
        QFETCH(int, index);
        const Template t = templateAt(index);
        // Each template's layout is read from its own kdd<id>.ini in the config folder.
        const IniFile ini(m_folder.folder().configFile(QStringLiteral("kdd%1.ini").arg(t.id)));
        const QRect picture(QPoint(0, 0), t.size);
        QList<QPair<QString, QRect>> shown;
        // Every box is compared with all boxes checked before it, so each pair is tested for
        // overlap once.
        for (const QString &name : printedInputs() + unprintedInputs() + t.ticks) {
            // A missing or non-numeric key reads as -1, which gives an empty or off-picture
            // rectangle and fails the check below.
            auto value = [&](const char *key) {
                bool ok = false;
                const int v = ini.readString("view", name + key).toInt(&ok);
                return ok ? v : -1;
            };
            // Every input of the catalogue is shown: a hidden one would never print.
            QVERIFY2(ini.readString("view", name + ".v") == "1", qPrintable(name));
            const QRect r(value(".x"), value(".y"), value(".w"), value(".h"));
            QVERIFY2(r.width() > 0 && r.height() > 0 && picture.contains(r),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y())
                                    .arg(r.width()).arg(r.height())));
            for (const auto &[other, o] : std::as_const(shown))
                QVERIFY2(!r.intersects(o), qPrintable(name + " overlaps " + other));
            shown.append({name, r});
            // The item must also be listed in configItems, not only carry its keys.
            QVERIFY2(ini.readString("view", "configItems").split(',').contains(name), qPrintable(name));
        }
        // The paper form's size, in the picture's proportions.
        const int paperWidth = ini.readString("paper", "width").toInt();
        const int paperHeight = ini.readString("paper", "height").toInt();
        QVERIFY2(paperWidth >= 1000 && paperWidth <= 5000 && paperHeight >= 500 && paperHeight <= 5000,
                 qPrintable(QStringLiteral("%1 x %2").arg(paperWidth).arg(paperHeight)));
        // The paper's width-to-height ratio must be within 3 percent of the picture's: a 1000x600
        // picture and 2300x1400 paper give 1.643 against 1.667, a deviation of about 1.4 percent.
        QVERIFY(qAbs(double(paperWidth) / paperHeight / (double(t.size.width()) / t.size.height()) - 1) < 0.03);
        QCOMPARE(ini.readString("config", "WantPrintRQ"), QStringLiteral("1"));
        QCOMPARE(ini.readString("config", "cbJEDXFormat"), QStringLiteral("打印小写金额"));
    }

    void picturesDecodeAtTheirTemplateSize_data() { addTemplateRows(); }
    void picturesDecodeAtTheirTemplateSize()
    {
        QFETCH(int, index);
        const Template t = templateAt(index);
        QVERIFY(!t.imgFile.isEmpty());
        const QImage image(m_folder.folder().imageFile(t.imgFile));
        QVERIFY2(!image.isNull(), qPrintable(t.imgFile));
        // The picture must decode at exactly TWidth by THeight, the size the layout boxes were
        // checked against.
        QCOMPARE(image.size(), t.size);
    }

    void theOtherPicturesDecode()
    {
        QVERIFY(!QImage(m_folder.folder().imageFile("dhd_default.jpg")).isNull());
        QCOMPARE(QImage(m_folder.folder().imageFile("epr_boot.jpg")).size(), QSize(370, 249));
        QVERIFY(!QImage(m_folder.folder().imageFile("main_bg.jpg")).isNull());
        // The help pictures at the sizes their windows show them.
        QCOMPARE(QImage(m_folder.folder().imageFile("exZX.jpg")).size(), QSize(400, 400));
        QCOMPARE(QImage(m_folder.folder().imageFile("exHX.jpg")).size(), QSize(400, 400));
        QCOMPARE(QImage(m_folder.folder().imageFile("positionExp.jpg")).size(), QSize(600, 360));
        const QImage icon(m_folder.folder().imageFile("kddprint.png"));
        QCOMPARE(icon.size(), QSize(256, 256));
        QVERIFY(icon.hasAlphaChannel());
    }

    void nameDictLabelsEveryInput()
    {
        Database db(m_folder.folder(), "t");
        int maxTicks = 0;
        // The dictionary must label every tick item of the template with the most options.
        for (const Template &t : waybillTemplates(db))
            maxTicks = std::max(maxTicks, int(t.ticks.size()));
        QStringList expected = printedInputs() + unprintedInputs();
        for (int i = 0; i < maxTicks; ++i)
            expected << QStringLiteral("defCheck%1").arg(i);

        // NameDict rows for waybills, read in their ShowOrd order.
        RowSet rows = db.openQuery("select * from NameDict where CheckTypeName='快递单' order by ShowOrd");
        QStringList names, labels;
        QSet<int> orders;
        for (; !rows.eof(); rows.next()) {
            names << rows.text("CtlName").toUpper();
            labels << rows.text("CtlLabel").trimmed();
            orders << rows.integer("ShowOrd");
            // A blank label fails and names the item it belongs to.
            QVERIFY2(!labels.last().isEmpty(), qPrintable(names.last()));
        }
        for (const QString &name : std::as_const(expected))
            QVERIFY2(names.contains(name.toUpper()), qPrintable(name));
        // Design mode finds an item by its label, so labels are unique, and
        // it lists them in ShowOrd order.
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
        // ShowOrd values are unique, so the listing order is fully determined.
        QCOMPARE(orders.size(), labels.size());
    }
};

QTEST_MAIN(TestDeliveredTemplates)
#include "tst_delivered_templates.moc"
