// The waybill as data: the rules of the entry form over a draft, and a
// filled draft printed on the delivered template without any window.
#include "TestSupport.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillDraft.h"
#include "core/entry/WaybillRules.h"
#include "core/printing/DevicePrinters.h"
#include "core/printing/DraftPrintSource.h"
#include "core/printing/ItemPrinter.h"
#include "core/printing/PrintJob.h"
#include "core/printing/PrintJobState.h"
#include "core/printing/RecordingPrintDevice.h"
#include "core/storage/Database.h"
#include "core/templates/TemplateStore.h"
#include "core/templates/VisibleControls.h"

#include <QCoreApplication>
#include <QTest>

using namespace kdd;

namespace {

// Fills every field of a receiver party with distinct values. The telephone and mobile differ so
// that a merged phone shows both.
PartyRow receiverParty()
{
    PartyRow p;
    p.name = QStringLiteral("东方书店");
    p.province = QStringLiteral("浙江");
    p.city = QStringLiteral("杭州");
    p.town = QStringLiteral("西湖区");
    p.address = QStringLiteral("文三路9号");
    p.phone = QStringLiteral("0571-8888");
    p.mobile = QStringLiteral("13900000000");
    p.country = QStringLiteral("中国");
    p.contact = QStringLiteral("赵六");
    p.postcode = QStringLiteral("310000");
    return p;
}

// A negative `page` collects texts from all pages. Any other value keeps only the texts recorded
// for that page index.
QStringList drawnTexts(const RecordingPrintDevice &device, int page = -1)
{
    QStringList out;
    for (const auto &t : device.texts())
        if (page < 0 || t.page == page)
            out << t.text;
    return out;
}

} // namespace

class TestWaybillDraft : public QObject
{
    Q_OBJECT

private slots:
    // One table feeds every list: the sides, the columns and the walk.
    void catalogueSides()
    {
        // The side structs map each address part to a control object name.
        QCOMPARE(senderSide().company, QStringLiteral("zdHKR"));
        QCOMPARE(senderSide().telephone, QStringLiteral("zdhkrDH"));
        QCOMPARE(receiverSide().mobile, QStringLiteral("skrHandset"));
        QCOMPARE(receiverSide().address, QStringLiteral("zdSkrDZ"));
        // Lookup ignores case, so `ZDSKR` finds `zdSKR`.
        QCOMPARE(WaybillControls::find("ZDSKR")->name, QStringLiteral("zdSKR"));
        QCOMPARE(WaybillControls::find("defCheck3")->kind, ControlKind::TickBoxes);
        // A name outside the catalogue gives null.
        QVERIFY(!WaybillControls::find("defCheckX"));
    }

    // Which edits make a saved waybill unsaved: every stored box (remarks,
    // hour and stations included) and the tick options; not the signature,
    // the capitals or the date boxes.
    void editsThatCount_data()
    {
        // `control` names the box that is edited. `counts` says whether that edit should clear
        // `isSaved`.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("counts");
        for (const char *c : {"zdSKR", "zdBz", "zdTime", "cbFromSite", "cbDestSite", "edtWeight", "zdPJBH", "SelDate"})
            QTest::newRow(c) << QString::fromLatin1(c) << true;
        for (const char *c : {"zdSign", "zdJEDX1", "zdNian"})
            QTest::newRow(c) << QString::fromLatin1(c) << false;
    }
    void editsThatCount()
    {
        QFETCH(QString, control);
        QFETCH(bool, counts);
        WaybillDraft d;
        d.isSaved = true;
        // `setText` returns true only when the text actually changes.
        QVERIFY(d.setText(control, "x"));
        QCOMPARE(d.isSaved, !counts);
        d.isSaved = true;
        QVERIFY(!d.setText(control, "x"));   // the same text again is no edit
        QVERIFY(d.isSaved);
    }

    // Tick order on input does not matter: titles and indexes come out in index order, joined by
    // commas. `setTickedTitles` parses such a string back, and an empty string clears every tick.
    void tickOptions()
    {
        WaybillDraft d;
        d.setTickCaptions({"寄付", "到付", "保价"});
        d.isSaved = true;
        d.setTicked(2, true);
        d.setTicked(0, true);
        QVERIFY(!d.isSaved);
        QCOMPARE(d.tickedTitles(), QStringLiteral("寄付,保价"));
        QCOMPARE(d.tickedIndexes(), QList<int>({0, 2}));
        WaybillDraft opened;
        opened.setTickCaptions({"寄付", "到付", "保价"});
        opened.setTickedTitles("到付");
        QCOMPARE(opened.tickedIndexes(), QList<int>({1}));
        opened.setTickedTitles(QString());
        QVERIFY(opened.tickedIndexes().isEmpty());
    }

    // A chosen receiver fills its side; the mobile goes into an empty
    // telephone when the template has no mobile box; merging and the
    // destination station follow the options.
    void receiverFill_data()
    {
        QTest::addColumn<bool>("mobileShown");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("cityIsStation");
        QTest::addColumn<QString>("telephone");   // the party's telephone
        QTest::addColumn<QString>("expectedPhone");
        QTest::addColumn<QString>("expectedStation");
        QTest::newRow("plain") << true << false << false << "0571-8888" << "0571-8888" << "";
        QTest::newRow("merged") << true << true << true << "0571-8888" << "0571-8888\\13900000000" << "杭州";
        QTest::newRow("no mobile box, no telephone") << false << false << false << "" << "13900000000" << "";
        QTest::newRow("no mobile box, telephone kept") << false << false << false << "0571-8888" << "0571-8888" << "";
    }
    void receiverFill()
    {
        QFETCH(bool, mobileShown);
        QFETCH(bool, merge);
        QFETCH(bool, cityIsStation);
        QFETCH(QString, telephone);
        QFETCH(QString, expectedPhone);
        QFETCH(QString, expectedStation);
        WaybillDraft d;
        d.options.handset2Phone = merge;
        d.options.destSiteIsCity = cityIsStation;
        // Only the listed controls count as shown. A hidden mobile box sends the mobile into an
        // empty telephone.
        VisibleControls shown({"zdSKR", "zdskrDH", "zdSkrDZ"});
        if (mobileShown)
            shown.insert("skrHandset");
        PartyRow p = receiverParty();
        p.phone = telephone;
        d.setText("zdHKR", "寄方");
        WaybillRules::fillParty(d, receiverSide(), p, shown);
        QCOMPARE(d.text("zdskrDH"), expectedPhone);
        QCOMPARE(d.text("cbDestSite"), expectedStation);
        QCOMPARE(d.text("zdSKRLXR"), QStringLiteral("赵六"));
        QCOMPARE(d.text("edtSJRTown"), QStringLiteral("西湖区"));
        QCOMPARE(d.text("zdHKR"), QStringLiteral("寄方"));   // the other side untouched
    }

    void newWaybillKeepsTheSender()
    {
        WaybillDraft d;
        d.setText("zdHKR", "寄方");
        d.setText("zdhkrDH", "0571");
        // Here only the receiver's mobile box is shown.
        WaybillRules::fillParty(d, receiverSide(), receiverParty(), VisibleControls({"skrHandset"}));
        d.setText("edtMoney", "12");
        d.setText("zdPJBH", "SF1");
        d.setText("zdBz", "易碎");
        d.recordId = 7;
        d.isSaved = d.fromHistory = true;
        // The date passed in becomes `SelDate` in ISO form and `zdYue` with two digits (`03`). The
        // id returns to -1, and both flags are cleared.
        WaybillRules::clearForNew(d, QDate(2024, 3, 5));
        for (const char *c : {"zdSKR", "zdSKRLXR", "zdSkrDZ", "skrHandset", "edtMoney", "zdPJBH", "zdBz"})
            QVERIFY2(d.text(c).isEmpty(), c);
        QCOMPARE(d.text("zdHKR"), QStringLiteral("寄方"));
        QCOMPARE(d.text("zdhkrDH"), QStringLiteral("0571"));
        QCOMPARE(d.text("SelDate"), QStringLiteral("2024-03-05"));
        QCOMPARE(d.text("zdYue"), QStringLiteral("03"));
        QCOMPARE(d.recordId, -1);
        QVERIFY(!d.isSaved && !d.fromHistory);
    }

    // A filled draft prints on the delivered template through the print
    // job with no widget anywhere (this test runs without QApplication);
    // two drafts make one document of two pages.
    void printsWithoutAWindow()
    {
        // The test runs under `QTEST_GUILESS_MAIN`, so only a `QCoreApplication` exists. The print
        // path must not need widgets.
        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "draft");
        const int id = 1401;
        WaybillDraft first;
        first.setTemplateId(id);
        // The title comes from the stored template row for id 1401.
        first.setTemplateTitle(TemplateStore(db).templateRow(id)->typeDescribe);
        first.setTickCaptions({"寄付", "到付"});
        first.setTicked(1, true);
        first.setText("zdHKR", "砚舟文具");
        first.setText("zdSKR", "东方书店");
        first.setText("zdSkrDZ", "文三路9号\n创业大厦");
        first.setText("edtWeight", "2.5");
        // A copy of the first draft that differs only in the receiver.
        WaybillDraft second = first;
        second.setText("zdSKR", "西湖书社");

        RecordingPrintDevice device;
        PrintJobState state;
        DevicePrinters printers(device);
        QStringList messages;
        ItemPrinter items(db, device, [&](const QString &t, const QString &) { messages << t; });
        // `VisibleControls::ofTemplate` reads the boxes shown by template 1401 from the database
        // and program folder.
        DraftPrintSource source(first, VisibleControls::ofTemplate(db, tmp.folder(), id));
        PrintJob job(state, db, items, printers, source, [&](const JobMessage &m) { messages << m.text; });
        // Call order: prepare, begin the document, send one page, start a new page, swap the
        // draft, send again, end. That makes one document of two pages.
        job.PrintPrepare();
        job.PrinterTransBegin();
        job.SendCheckToPrinter();
        job.NewCheckPage();
        // Swapping the source's draft makes the second page print `second`.
        source.setDraft(second);
        job.SendCheckToPrinter();
        job.PrinterTransEnd();

        // Both callbacks add to `messages`, so an empty list means neither the item printer nor
        // the job reported anything.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(device.documentsEnded(), 1);
        QCOMPARE(device.pages(), 2);
        const QStringList page0 = drawnTexts(device, 0), page1 = drawnTexts(device, 1);
        // The two-line address is expected to be drawn as two separate texts. `√` marks the ticked
        // option.
        for (const char *t : {"砚舟文具", "东方书店", "文三路9号", "创业大厦", "2.5", "√"})
            QVERIFY2(page0.contains(QString::fromUtf8(t)), t);
        QVERIFY(page1.contains(QStringLiteral("西湖书社")));
        QVERIFY(!page1.contains(QStringLiteral("东方书店")));
    }
};

QTEST_GUILESS_MAIN(TestWaybillDraft)
#include "tst_waybill_draft.moc"
