// What other windows and the record flow do to the waybill being edited,
// as rules over a draft, without any window.
#include "TestSupport.h"
#include "core/batch/BatchFill.h"
#include "core/batch/StandaloneDraft.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/RememberedOptions.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillDraft.h"
#include "core/entry/WaybillRecord.h"
#include "core/entry/WaybillRules.h"
#include "core/entry/DraftPaste.h"
#include "core/storage/Database.h"
#include "core/templates/BillKinds.h"
#include "core/templates/CurrentTemplate.h"
#include "core/templates/VisibleControls.h"
#include "core/util/IniFile.h"

#include <QSignalSpy>
#include <QTest>

using namespace kdd;

namespace {

using F = RecognizedFieldId;

// Builds a recognition result that holds text only for the listed fields. Every other field keeps
// its default, so a test can show that unlisted fields are not written.
RecognitionResult recognized(const QList<std::pair<F, QString>> &values)
{
    RecognitionResult r;
    for (const auto &[id, text] : values)
        r.field(id).text = text;
    return r;
}

// Both mobile boxes are visible, so a recognised mobile has a box of its own. An empty
// VisibleControls instead makes the telephone box take the mobile, as chosenPartyFillsItsSide
// shows.
const VisibleControls kWithMobiles{{"skrHandset", "hkrHandset"}};

} // namespace

class TestDraftRules : public QObject
{
    Q_OBJECT

private slots:
    // ---- a recognised address pasted into the draft

    void pasteAsReceiverWritesOnlyWhatWasRecognised()
    {
        // The postcode, the sender's country and the sender unit are filled beforehand to show
        // which boxes the paste leaves alone.
        WaybillDraft d;
        d.setText("zdSKRYB", "999999");
        d.setText("edtCountryFrom", QStringLiteral("日本"));
        d.setText("zdHKR", QStringLiteral("寄件公司"));
        const RecognitionResult r = recognized({{F::Unit, QStringLiteral("明华文具")},
                                                {F::Contact, QStringLiteral("张明华")},
                                                {F::Telephone, "0571-88886666"},
                                                {F::Mobile, "13912345678"},
                                                {F::City, QStringLiteral("杭州市")},
                                                {F::Address, QStringLiteral("文三路100号")},
                                                {F::Province, QStringLiteral("浙江省")},
                                                {F::Town, QStringLiteral("西湖区")},
                                                {F::Country, QStringLiteral("中国")}});
        // Pasted as receiver (false), with a remark that holds an empty line between two lines.
        pasteRecognized(d, false, r, {QStringLiteral("易碎品\n\n轻放"), true, true}, kWithMobiles);
        QCOMPARE(d.text("zdSKR"), QStringLiteral("明华文具"));
        QCOMPARE(d.text("zdSKRLXR"), QStringLiteral("张明华"));
        QCOMPARE(d.text("zdskrDH"), QStringLiteral("0571-88886666"));
        QCOMPARE(d.text("skrHandset"), QStringLiteral("13912345678"));
        QCOMPARE(d.text("zdSkrDZ"), QStringLiteral("文三路100号"));
        QCOMPARE(d.text("edtSJRTown"), QStringLiteral("西湖区"));
        QCOMPARE(d.text("zdSKRYB"), QStringLiteral("999999"));   // nothing recognised: kept
        // The recognised country goes to the destination country, while the sender's country set
        // beforehand stays.
        QCOMPARE(d.text("edtCountryDest"), QStringLiteral("中国"));
        QCOMPARE(d.text("edtCountryFrom"), QStringLiteral("日本"));
        QCOMPARE(d.text("zdHKR"), QStringLiteral("寄件公司"));
        // Goods take the remark with each line break turned into #, so the two breaks give ##. The
        // remark box keeps the breaks as pasted.
        QCOMPARE(d.text("zdWPNR"), QStringLiteral("易碎品##轻放"));
        QCOMPARE(d.text("zdBz"), QStringLiteral("易碎品\n\n轻放"));
    }

    void pasteMobileWithoutTelephone_data()
    {
        QTest::addColumn<bool>("asSender");
        QTest::newRow("receiver") << false;
        QTest::newRow("sender") << true;
    }
    void pasteMobileWithoutTelephone()
    {
        QFETCH(bool, asSender);
        // The same assertions run for either side through that side's WaybillSide box names.
        const WaybillSide &side = asSender ? senderSide() : receiverSide();
        WaybillDraft d;
        d.setText(side.mobile, "13000000000");
        // As receiver this postcode outlives the paste; as sender it is cleared with the rest of
        // the side.
        d.setText(side.postcode, "100000");
        d.setText("zdWPNR", QStringLiteral("书"));
        // Only a unit and a mobile are recognised, with no telephone.
        pasteRecognized(d, asSender, recognized({{F::Unit, "A"}, {F::Mobile, "13912345678"}}),
                        {QStringLiteral("备注"), true, true}, kWithMobiles);
        // With no recognised telephone, the mobile goes into the telephone box, and the mobile box
        // filled beforehand ends empty.
        QCOMPARE(d.text(side.telephone), QStringLiteral("13912345678"));
        QCOMPARE(d.text(side.mobile), QString());
        // As sender the side starts empty and goods and remark stay.
        QCOMPARE(d.text(side.postcode), asSender ? QString() : QStringLiteral("100000"));
        // As receiver, the goods typed beforehand give way to the remark.
        QCOMPARE(d.text("zdWPNR"), asSender ? QStringLiteral("书") : QStringLiteral("备注"));
    }

    void pasteOfAKnownUnitBringsItsValuesUnderTheRecognisedOnes()
    {
        WaybillDraft d;
        // With destSiteIsCity set, the city written into the receiver side is copied into the
        // destination site box.
        d.options.destSiteIsCity = true;
        PartyRow known;
        known.name = QStringLiteral("东方书店");
        known.postcode = "310000";
        known.city = QStringLiteral("宁波");
        known.contact = QStringLiteral("赵六");
        QStringList asked;
        // The callback is asked for the recognised unit name. The row it returns fills the boxes
        // the recognition left empty.
        pasteRecognized(d, false, recognized({{F::Unit, QStringLiteral("东方书店")}, {F::City, QStringLiteral("杭州")}}),
                        {}, kWithMobiles, [&](const QString &name) -> std::optional<PartyRow> {
                            asked << name;
                            return known;
                        });
        // The callback runs once, with the unit name as recognised.
        QCOMPARE(asked, QStringList{QStringLiteral("东方书店")});
        // Postcode and contact were not recognised, so they come from the known row.
        QCOMPARE(d.text("zdSKRYB"), QStringLiteral("310000"));
        QCOMPARE(d.text("zdSKRLXR"), QStringLiteral("赵六"));
        // The recognised city 杭州 wins over the known row's 宁波.
        QCOMPARE(d.text("zdSKRXS"), QStringLiteral("杭州"));
        QCOMPARE(d.text("cbDestSite"), QStringLiteral("杭州"));   // 目的站关联城市
    }

    // ---- a party chosen from the address book

    void chosenPartyFillsItsSide()
    {
        WaybillDraft d;
        // Stale values sit on the receiver side and in zdSFKHBM, which is not one of the side's
        // boxes.
        d.setText("zdSKR", QStringLiteral("旧客户"));
        d.setText("zdSKRYB", "999999");
        d.setText("zdSFKHBM", "K9");
        d.options.destSiteIsCity = true;
        PartyRow p;
        p.name = QStringLiteral("东方书店");
        p.city = QStringLiteral("杭州");
        p.mobile = "13900000000";
        // No receiver mobile box: the empty telephone takes the mobile.
        WaybillRules::fillChosenParty(d, receiverSide(), p, VisibleControls{});
        QCOMPARE(d.text("zdSKR"), QStringLiteral("东方书店"));
        QCOMPARE(d.text("zdSKRYB"), QString());   // the previous party's postcode goes
        QCOMPARE(d.text("zdskrDH"), QStringLiteral("13900000000"));
        QCOMPARE(d.text("cbDestSite"), QStringLiteral("杭州"));
        // zdSFKHBM lies outside the receiver side, so the typed code stays.
        QCOMPARE(d.text("zdSFKHBM"), QStringLiteral("K9"));
        // A receiver choice leaves the sender side untouched.
        QCOMPARE(d.text("zdHKR"), QString());
    }

    // ---- the last receiver of a batch

    void lastBatchReceiverIsCopiedOverTheReceiverOnly()
    {
        // Each box BatchFill copies holds its own name plus !, so a box copied from the wrong
        // source shows at once. The page also has a sender of its own.
        WaybillDraft page;
        for (const QString &c : BatchFill::filledControls())
            page.setText(c, c + "!");
        page.setText("zdHKR", QStringLiteral("别的寄件人"));
        WaybillDraft d;
        d.setText("zdHKR", QStringLiteral("寄件公司"));
        d.setText("zdSKR", QStringLiteral("旧"));
        BatchFill::copyReceiver(d, page);
        for (const QString &c : BatchFill::filledControls())
            QCOMPARE(d.text(c), c + "!");
        // The sender stays the draft's own, not the page's.
        QCOMPARE(d.text("zdHKR"), QStringLiteral("寄件公司"));
    }

    // ---- remembered options

    void rememberedOptionsRoundTripAndKeepTheLayout()
    {
        test::TempProgramFolder tmp;
        // With nothing written for this template, reading gives every flag off and the lowercase
        // amount style.
        const RememberedOptions none = RememberedOptions::read(tmp.folder(), 1499);
        QVERIFY(!none.printDate && !none.printSign && !none.destSiteIsCity && !none.handset2Phone);
        QCOMPARE(none.amountStyle, QStringLiteral("打印小写金额"));

        EntryOptions options;
        options.printDate = true;
        options.handset2Phone = true;
        const QString style = QStringLiteral("00000.00  限万位到分");
        // write returns true when it succeeds. Only the flags that were set and the chosen style
        // come back.
        QVERIFY(RememberedOptions::of(options, style).write(tmp.folder(), 1401));
        const RememberedOptions back = RememberedOptions::read(tmp.folder(), 1401);
        QVERIFY(back.printDate && back.handset2Phone && !back.printSign && !back.destSiteIsCity);
        QCOMPARE(back.amountStyle, style);
        // The layout in the same file is untouched.
        QCOMPARE(IniFile(layoutIniPath(tmp.folder(), 1401)).readString("view", "zdZYYYQC.w"), QStringLiteral("168"));

        // The command line's draft takes them from the same place.
        Database db(tmp.folder(), "t");
        const WaybillDraft draft = StandaloneDraft::forTemplate(db, tmp.folder(), 1401, std::nullopt, QDate(2024, 3, 5));
        QVERIFY(draft.options.printDate && draft.options.handset2Phone && !draft.options.printSign);

        // A file that cannot be written is named.
        QFile::remove(layoutIniPath(tmp.folder(), 1402));
        QVERIFY(QDir().mkpath(layoutIniPath(tmp.folder(), 1402)));   // a folder where the file goes
        QString failed;
        // The write fails with false and puts the path it could not write, the folder made above,
        // into failed.
        QVERIFY(!RememberedOptions::of(options, style).write(tmp.folder(), 1402, &failed));
        QCOMPARE(failed, layoutIniPath(tmp.folder(), 1402));
    }

    // ---- the record flow

    void saveInsertsThenUpdatesThenDoesNothing()
    {
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        WaybillRecord record(db);
        WaybillDraft d;
        // setSendDate fills SelDate and the day box zdRi, which the history test reads back.
        WaybillRules::setSendDate(d, QDate(2024, 3, 5));
        d.setText("zdSKR", QStringLiteral("东方书店"));
        // The first save of an unsaved draft inserts a row and stores its id in the draft.
        auto r = record.save(d, QDate(2024, 3, 5));
        QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Saved);
        QCOMPARE(r.text, QStringLiteral("新快递单保存成功！ "));
        QVERIFY(d.recordId > 0 && d.isSaved);
        const int id = d.recordId;

        // Saving again with no change writes nothing.
        QCOMPARE(record.save(d, QDate(2024, 3, 5)).status, WaybillRecord::SaveResult::Status::Unchanged);
        d.setText("edtMoney", "20");
        // A change to a saved draft updates the same row instead of inserting a new one.
        r = record.save(d, QDate(2024, 3, 5));
        QCOMPARE(r.text, QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击[复制]按钮）！ "));
        QCOMPARE(d.recordId, id);
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 1);

        // The row deleted in the history meanwhile: written anew, not lost.
        db.execCommand("delete from dataKDDTable");
        d.setText("edtMoney", "30");
        // The draft still holds the old id, yet the missing row is inserted again and reported as
        // new.
        r = record.save(d, QDate(2024, 3, 5));
        QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Saved);
        QCOMPARE(r.text, QStringLiteral("新快递单保存成功！ "));
        QCOMPARE(db.scalar("select 总费用 from dataKDDTable where 流水号=?", {d.recordId}).toString(), QStringLiteral("30"));

        // "复制" and "新建".
        WaybillDraft unsaved;
        // On an unsaved draft saveAsNew returns a message. On a saved one it returns an empty
        // string and detaches the draft from its row, so the next save inserts.
        QCOMPARE(WaybillRecord::saveAsNew(unsaved), QStringLiteral("未保存单据不需要复制即为一张新单！"));
        QCOMPARE(WaybillRecord::saveAsNew(d), QString());
        QVERIFY(d.recordId == -1 && !d.isSaved && !d.fromHistory);
        d.setText("zdHKR", QStringLiteral("寄件公司"));
        // startNew empties zdSKR but keeps zdHKR, and fills the month box from the given date, so
        // April gives 04.
        WaybillRecord::startNew(d, QDate(2024, 4, 1));
        QCOMPARE(d.text("zdSKR"), QString());
        QCOMPARE(d.text("zdHKR"), QStringLiteral("寄件公司"));
        QCOMPARE(d.text("zdYue"), QStringLiteral("04"));
    }

    // A waybill from the history is never changed: the questions come back
    // one at a time, and each answer decides.
    void historyWaybillSavesAsNewAfterTheQuestions_data()
    {
        QTest::addColumn<bool>("asNew");
        QTest::addColumn<bool>("correctDate");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes, keep the date") << true << false;
        QTest::newRow("yes, today's date") << true << true;
    }
    void historyWaybillSavesAsNewAfterTheQuestions()
    {
        QFETCH(bool, asNew);
        QFETCH(bool, correctDate);
        test::TempProgramFolder tmp;
        Database db(tmp.folder(), "t");
        WaybillRecord record(db);
        // Today differs from the stored date, 2024-03-05, so the date question is asked.
        const QDate today(2024, 6, 1);
        WaybillDraft saved;
        WaybillRules::setSendDate(saved, QDate(2024, 3, 5));
        saved.setText("zdSKR", QStringLiteral("东方书店"));
        QCOMPARE(record.save(saved, QDate(2024, 3, 5)).status, WaybillRecord::SaveResult::Status::Saved);
        const int id = saved.recordId;

        WaybillDraft d;
        const std::optional<WaybillTexts> texts = record.load(id);
        QVERIFY(texts);
        // An id with no row loads nothing.
        QVERIFY(!record.load(id + 100));
        // reopened fills the draft from the stored texts and marks it as saved, from history, and
        // tied to that id.
        WaybillRecord::reopened(d, *texts, id);
        QVERIFY(d.fromHistory && d.isSaved && d.recordId == id);
        QCOMPARE(d.text("zdSKR"), QStringLiteral("东方书店"));
        QCOMPARE(d.text("zdRi"), QStringLiteral("05"));

        // Each save that meets an unanswered question stops with Asking and that question. give
        // records the answer, and the save is then run again.
        WaybillRecord::Answers answers;
        auto r = record.save(d, today, answers);
        QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Asking);
        QCOMPARE(r.text, WaybillRecord::historyQuestion());
        answers.give(r.question, asNew);
        r = record.save(d, today, answers);
        if (!asNew) {
            // Declining leaves the draft tied to its history row and writes nothing.
            QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Declined);
            QVERIFY(d.fromHistory && d.recordId == id);
            QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 1);
            return;
        }
        QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Asking);
        // The second question names today's date.
        QCOMPARE(r.text, QStringLiteral("票据的日期与当前日期不符！\n修正为当前日期吗？(修正后日期：2024-06-01)"));
        answers.give(r.question, correctDate);
        r = record.save(d, today, answers);
        QCOMPARE(r.status, WaybillRecord::SaveResult::Status::Saved);
        QCOMPARE(r.text, QStringLiteral("新快递单保存成功！ "));
        // A new row is inserted and the history row stays, which makes two.
        QVERIFY(d.recordId != id && !d.fromHistory && d.isSaved);
        QCOMPARE(db.scalar("select count(*) from dataKDDTable").toInt(), 2);
        // The answer decides whether the copy takes today's date or keeps the stored one, in
        // SelDate and the day box alike.
        QCOMPARE(d.text("SelDate"), correctDate ? QStringLiteral("2024-06-01") : QStringLiteral("2024-03-05"));
        QCOMPARE(d.text("zdRi"), correctDate ? QStringLiteral("01") : QStringLiteral("05"));
    }

    // ---- the current template

    void currentTemplateOpensOnceElsewhere()
    {
        CurrentTemplate current;
        QSignalSpy selected(&current, &CurrentTemplate::selected);
        // Selecting the same template twice signals only once.
        current.select(1401);
        current.select(1401);
        QCOMPARE(selected.size(), 1);
        // takeOpening hands out the selected id.
        QCOMPARE(current.takeOpening(), 1401);
        // openNextOn queues another id for opening without changing the current one. The next take
        // returns the queued id, and the one after falls back to the current id.
        current.openNextOn(1403);
        QCOMPARE(current.id(), 1401);
        QCOMPARE(current.takeOpening(), 1403);
        QCOMPARE(current.takeOpening(), 1401);

        QSignalSpy changed(&current, &CurrentTemplate::changed);
        current.notifyChanged(0);   // no template: nobody to tell
        current.notifyChanged(1402);
        // Only the non-zero id signals, and the signal carries that id.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 1402);
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDraftRules)
#include "tst_draft_rules.moc"
