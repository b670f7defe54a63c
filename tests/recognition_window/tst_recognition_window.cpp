/*
 * Drives the recognition window end to end on a fresh program folder. Each test builds a Fixture,
 * which seeds configtable and opens the main window. Unless told not to, it also opens the entry
 * window. It then puts kOrder on the clipboard and shows the recognition window with its fields
 * already filled from that text. Tests feed text in through the clipboard, key sequences or an
 * input-method event. They check the field boxes, the memo, stored settings, the entry window's
 * controls and the messages caught by MessageRecorder. Length limits are counted in GBK bytes: two
 * for each Chinese character, one for each ASCII one.
 */
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "AppFixture.h"
#include "ui/entry/CheckKDD.h"
#include "ui/recognition/MatchAddr.h"
#include "core/storage/Database.h"
#include "core/util/TextUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kdd;
using namespace kdd::ui;
using Field = RecognizedFieldId;

namespace {

// A realistic order copied from a shop's order page.
const QString kOrder = QStringLiteral(
    "公司:杭州明华文具有限公司\n姓名:张明华\n电话:0571-88886666\n手机:13912345678\n国家:中国\n"
    "省:浙江省\n市:杭州市\n地址:西湖区文三路100号创业大厦5楼\n邮编:310012");

// A main window on a fresh program folder, optionally with the entry window.
struct Fixture
{
    // The inner block closes the setup Database before the main window is built on the same
    // folder. Every fixture starts with '启用默认寄件人' set to 'no', plus any name and value rows it is
    // given.
    explicit Fixture(bool openEntry = true, const QList<std::pair<QString, QString>> &settings = {})
    {
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("update configtable set cvalue='no' where cname='启用默认寄件人'");
            for (const auto &[name, value] : settings)
                db.execCommand("insert into configtable (cname,cvalue) values(?,?)", {name, value});
        }
        main = std::make_unique<Tfm_Main>(tmp.folder(), test::quietServices(), false);
        main->FormCreate();
        main->resize(1100, 800);
        main->show();
        // Without the entry window the paste buttons have nowhere to write.
        // pastingWithoutAnEntryWindowKeepsTheWindowOpen relies on this.
        if (openEntry)
            QVERIFY(main->m_new_kddClick());
        // The clipboard holds kOrder before prepareForEntry and show, so every test starts from
        // that order already recognised.
        QGuiApplication::clipboard()->setText(kOrder);
        window = TfrmMatchAddr::instance(*main);
        window->prepareForEntry();
        window->show();
    }

    TfmCheckKDD *entry() const { return qobject_cast<TfmCheckKDD *>(main->entryWindow()); }
    // Looks up a child by object name. A wrong name gives a null pointer.
    template<typename T> T *child(const char *name) const { return window->findChild<T *>(QString::fromLatin1(name)); }
    QString memo() const { return child<QPlainTextEdit>("memoFrom")->toPlainText(); }
    void setField(Field id, const QString &text) { window->fieldBox(id)->setEditText(text); }
    // Reads the stored value through a connection of its own, so it shows what the window wrote to
    // configtable.
    QString setting(const QString &name) const
    {
        Database db(tmp.folder(), "read");
        return db.scalar("select cvalue from configtable where cname=?", {name}).toString();
    }

    // Declared first, so the folder is destroyed last, after the main window that uses it.
    test::TempProgramFolder tmp;
    test::MessageRecorder messages;
    std::unique_ptr<Tfm_Main> main;
    // Not owned by the fixture. instance hands out one window per main window, and a test may
    // delete it.
    TfrmMatchAddr *window = nullptr;
};

} // namespace

class TestRecognitionWindow : public QObject
{
    Q_OBJECT

private slots:
    void showingRecognisesTheClipboard()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("砚舟软件-收发件人资料识别"));
        const QList<std::pair<Field, QString>> expected = {
            {Field::Unit, QStringLiteral("杭州明华文具有限公司")}, {Field::Contact, QStringLiteral("张明华")},
            {Field::Telephone, QStringLiteral("0571-88886666")}, {Field::Mobile, QStringLiteral("13912345678")},
            {Field::Country, QStringLiteral("中国")}, {Field::Province, QStringLiteral("浙江省")},
            {Field::City, QStringLiteral("杭州市")}, {Field::Town, QStringLiteral("西湖区")},
            {Field::Address, QStringLiteral("文三路100号创业大厦5楼")}, {Field::Postcode, QStringLiteral("310012")},
        };
        // Each labelled line of kOrder lands in its own field. The address loses the 西湖区 that went
        // to Town.
        for (const auto &[id, text] : expected)
            QCOMPARE(f.window->fieldText(id), text);
        // The memo keeps the clipboard text itself, labels included.
        QVERIFY(f.memo().contains(QStringLiteral("地址:西湖区文三路100号")));
        // Closing only hides: the next opening finds the same window.
        f.window->close();
        QCOMPARE(TfrmMatchAddr::instance(*f.main), f.window);
    }

    void clipboardLengthIsCountedInGbkBytes_data()
    {
        // What the input box shows, as the normalisation pass leaves it.
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        const QString nineteen = QStringLiteral("收货人一二三四五六x");     // 9 Chinese + 1 ASCII
        const QString twenty = QStringLiteral("收货人一二三四五六七");      // 10 Chinese, 10 characters
        const QString tooShort = QStringLiteral("剪切板中没有复制");
        // The accepted range is 20 to 2048 bytes inclusive. 19 bytes and 2049 bytes are each
        // replaced by their own message.
        QTest::newRow("empty") << QString() << tooShort;
        QTest::newRow("19 bytes") << nineteen << tooShort;
        QTest::newRow("20 bytes") << twenty << twenty;
        QTest::newRow("2048 bytes") << QString(1024, QChar(0x5730)) << QString(1024, QChar(0x5730));
        // 1024 copies of U+5730 make exactly 2048 bytes, and one more ASCII letter makes 2049.
        QTest::newRow("2049 bytes") << QString(1024, QChar(0x5730)) + QLatin1Char('x')
                                    << QStringLiteral("剪切板数据过长");
    }
    void clipboardLengthIsCountedInGbkBytes()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        Fixture f;
        QGuiApplication::clipboard()->setText(clipboard);
        // btPasteClipClick reads the clipboard again. It fills the memo with that text or with a
        // message.
        f.window->btPasteClipClick();
        QVERIFY2(f.memo().contains(shown), qPrintable(f.memo()));
        // Only the refused rows contain an 'x', so no 'x' may reach the memo.
        QVERIFY(!f.memo().contains(QLatin1Char('x')));
        // The messages are recognised too and leave no party behind.
        QCOMPARE(f.window->fieldText(Field::Telephone), QString());
        QCOMPARE(f.window->fieldText(Field::Mobile), QString());
    }

    void typingStopsAtTheByteLimits()
    {
        Fixture f;
        auto *remark = f.child<QPlainTextEdit>("edtRemark");
        remark->clear();
        remark->setFocus();
        // This is 57 one-byte characters. The remark's limit is 60 bytes, as the end of
        // pastingKeepsTheRemarkWithinItsLimit checks.
        QTest::keyClicks(remark, QString(57, QLatin1Char('a')));
        remark->insertPlainText(QStringLiteral("物品"));      // 61 bytes: refused
        // A text that would cross the limit is refused whole, not cut to fit.
        QCOMPARE(remark->toPlainText(), QString(57, QLatin1Char('a')));
        remark->insertPlainText(QStringLiteral("物"));        // 59
        QTest::keyClicks(remark, QStringLiteral("bc"));       // the second one would make 61
        // The limit is inclusive, so exactly 60 bytes stay.
        QCOMPARE(remark->toPlainText(), QString(57, QLatin1Char('a')) + QStringLiteral("物b"));
        auto *memo = f.child<QPlainTextEdit>("memoFrom");
        memo->clear();
        memo->insertPlainText(QString(513, QChar(0x5730)));  // 1026 bytes
        // The memo refuses 1026 bytes whole, yet takes 512 Chinese characters, which is 1024
        // bytes.
        QCOMPARE(memo->toPlainText(), QString());
        memo->insertPlainText(QString(512, QChar(0x5730)));
        QCOMPARE(memo->toPlainText().size(), 512);
    }

    void pastingKeepsTheRemarkWithinItsLimit()
    {
        Fixture f;
        QClipboard *clipboard = QGuiApplication::clipboard();
        auto *remark = f.child<QPlainTextEdit>("edtRemark");
        remark->clear();
        remark->setFocus();
        // Pastes through the standard key sequence, as Ctrl+V would, and returns what the remark
        // then holds.
        const auto paste = [&](const QString &text) {
            clipboard->setText(text);
            QTest::keySequence(remark, QKeySequence::Paste);
            return remark->toPlainText();
        };
        QCOMPARE(paste(QString(40, QChar(0x7269))), QString());                     // 80 bytes
        QCOMPARE(paste(QStringLiteral("易碎轻放")), QStringLiteral("易碎轻放"));
        // A selection replaced by fewer but wider characters.
        remark->setPlainText(QString(40, QLatin1Char('a')));
        remark->selectAll();
        // Forty one-byte characters would give way to 39 two-byte ones. That is fewer characters
        // but 78 bytes, so the paste is refused and the old text stays.
        QCOMPARE(paste(QString(39, QChar(0x7269))), QString(40, QLatin1Char('a')));  // 78 bytes
        remark->selectAll();
        // Thirty wide characters make exactly 60 bytes and are accepted.
        QCOMPARE(paste(QString(30, QChar(0x7269))), QString(30, QChar(0x7269)));     // 60 bytes
        QVERIFY(gbkLength(remark->toPlainText()) <= 60);
    }

    void brokenEmojiDoesNotBlankTheFields()
    {
        Fixture f;
        // Half of a surrogate pair, as a web page cut in the middle of an emoji leaves it.
        QGuiApplication::clipboard()->setText(kOrder + QChar(0xD83D) + QStringLiteral("\n备注:尽快发货"));
        f.window->btPasteClipClick();
        // Recognition still fills the fields around the broken character.
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("张明华"));
        QCOMPARE(f.window->fieldText(Field::Mobile), QStringLiteral("13912345678"));
        QCOMPARE(f.window->fieldText(Field::City), QStringLiteral("杭州市"));
        // The lone surrogate shows in the memo as U+FFFD.
        QVERIFY(f.memo().contains(QChar(QChar::ReplacementCharacter)));
    }

    void pasteAsReceiverFromTheEntryWindow()
    {
        Fixture f;
        f.window->hide();
        // Each checkbox click is stored at once as 'checked' in configtable.
        f.child<QCheckBox>("ckWPNR")->click();
        f.child<QCheckBox>("ckRemark")->click();
        QCOMPARE(f.setting("ckWPNR"), QStringLiteral("checked"));
        QCOMPARE(f.setting("ckRemark"), QStringLiteral("checked"));
        TfmCheckKDD *entry = f.entry();
        // Values set in the entry window beforehand show which boxes the paste overwrites and
        // which it leaves alone.
        entry->setControlText("zdSKRYB", "999999");
        entry->setControlText("edtCountryFrom", QStringLiteral("日本"));

        bool senderEnabled = false, keepHidden = false;
        // The zero timer fires inside the event loop that the btPaste click runs. The lambda
        // therefore acts on the window before the click returns, and the checks after the click
        // depend on that.
        QTimer::singleShot(0, f.window, [&] {
            senderEnabled = f.child<QPushButton>("btPasteSender")->isEnabled();
            keepHidden = f.child<QPushButton>("btPasteKeep")->isHidden();
            f.setField(Field::Postcode, QString());    // nothing recognised: the box keeps its text
            f.setField(Field::Contact, QStringLiteral("O'Neil 张"));
            // The two line breaks come out in zdWPNR as '##'.
            f.child<QPlainTextEdit>("edtRemark")->setPlainText(QStringLiteral("易碎品\n\n轻放"));
            f.child<QPushButton>("btPasteReceiver")->click();
            // If the receiver paste left the window open, rejecting it lets the click return so
            // the test can go on.
            if (f.window->isVisible())
                f.window->reject();
        });
        entry->findChild<QPushButton *>("btPaste")->click();
        QVERIFY(senderEnabled);
        QVERIFY(keepHidden);
        QVERIFY(!f.window->isVisible());

        // zdHKR stays empty and edtCountryFrom keeps 日本. This paste writes the destination country
        // and leaves those sender boxes alone.
        const QList<std::pair<const char *, QString>> written = {
            {"zdSKR", QStringLiteral("杭州明华文具有限公司")}, {"zdSKRLXR", QStringLiteral("O'Neil 张")},
            {"zdskrDH", QStringLiteral("0571-88886666")}, {"skrHandset", QStringLiteral("13912345678")},
            {"zdSKRXS", QStringLiteral("杭州市")}, {"zdSkrDZ", QStringLiteral("文三路100号创业大厦5楼")},
            {"zdSKRS", QStringLiteral("浙江省")}, {"edtSJRTown", QStringLiteral("西湖区")},
            {"zdSKRYB", QStringLiteral("999999")}, {"edtCountryDest", QStringLiteral("中国")},
            {"edtCountryFrom", QStringLiteral("日本")},
            {"zdWPNR", QStringLiteral("易碎品##轻放")},
        };
        for (const auto &[name, text] : written)
            QCOMPARE(entry->controlText(QString::fromLatin1(name)), text);
        // With ckRemark checked, the remark also reaches zdBz.
        QVERIFY(entry->controlText("zdBz").contains(QStringLiteral("轻放")));
        QCOMPARE(entry->controlText("zdHKR"), QString());

        // The remembered boxes come back in a window created afresh.
        delete f.window;
        // A window built afresh reads both checkboxes back from configtable. Unticking one then
        // stores 'no'.
        f.window = TfrmMatchAddr::instance(*f.main);
        QVERIFY(f.child<QCheckBox>("ckWPNR")->isChecked());
        QVERIFY(f.child<QCheckBox>("ckRemark")->isChecked());
        f.child<QCheckBox>("ckRemark")->click();
        QCOMPARE(f.setting("ckRemark"), QStringLiteral("no"));
    }

    void mobileStandsInForAMissingTelephone()
    {
        Fixture f;
        TfmCheckKDD *entry = f.entry();
        // The old handset must not survive. With no telephone recognised, the mobile goes to
        // zdskrDH and skrHandset is emptied.
        entry->setControlText("skrHandset", "13000000000");
        f.setField(Field::Telephone, QString());
        f.window->btPasteReceiverClick();
        QCOMPARE(entry->controlText("zdskrDH"), QStringLiteral("13912345678"));
        QCOMPARE(entry->controlText("skrHandset"), QString());
    }

    void pasteAsSenderEmptiesTheSenderBoxesOnly()
    {
        Fixture f;
        TfmCheckKDD *entry = f.entry();
        entry->setControlText("hkrHandset", "13000000000");
        entry->setControlText("zdHKRYB", "100000");
        entry->setControlText("edtCountryDest", QStringLiteral("日本"));
        entry->setControlText("zdWPNR", QStringLiteral("书"));
        // With mobile and postcode empty, the sender's handset and postcode boxes are emptied.
        // This differs from zdSKRYB in the receiver paste, which kept its text.
        f.setField(Field::Mobile, QString());
        f.setField(Field::Postcode, QString());
        f.child<QCheckBox>("ckWPNR")->setChecked(true);
        f.window->btPasteSenderClick();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(entry->controlText("zdHKR"), QStringLiteral("杭州明华文具有限公司"));
        QCOMPARE(entry->controlText("zdhkrDH"), QStringLiteral("0571-88886666"));
        QCOMPARE(entry->controlText("hkrHandset"), QString());
        QCOMPARE(entry->controlText("zdHKRYB"), QString());
        QCOMPARE(entry->controlText("zdHkrDZ"), QStringLiteral("文三路100号创业大厦5楼"));
        // The recognised country goes to the origin box. The destination and goods boxes stay as
        // they were, even with ckWPNR checked.
        QCOMPARE(entry->controlText("edtCountryFrom"), QStringLiteral("中国"));
        QCOMPARE(entry->controlText("edtCountryDest"), QStringLiteral("日本"));
        QCOMPARE(entry->controlText("zdWPNR"), QStringLiteral("书"));
    }

    void pastingWithoutAnEntryWindowKeepsTheWindowOpen()
    {
        // With no entry window, both paste buttons return without hiding the window or raising a
        // message.
        Fixture f(false);
        f.window->btPasteReceiverClick();
        f.window->btPasteSenderClick();
        QVERIFY(f.window->isVisible());
        QVERIFY(f.messages.messages.isEmpty());
    }

    void containProvinceCityComesFromTheSetting()
    {
        // The stored 'checked' ticks the box, and the address keeps province and city in front.
        // The value 'yes' below does not tick it.
        Fixture f(true, {{"checkContainSS", "checked"}});
        auto *contain = f.child<QCheckBox>("ckContainProviceCity");
        QVERIFY(contain->isChecked());
        QCOMPARE(f.window->fieldText(Field::Address), QStringLiteral("浙江省杭州市西湖区文三路100号创业大厦5楼"));
        // Unticking recognises again without the prefix, but the stored setting is not touched.
        contain->click();
        QCOMPARE(f.window->fieldText(Field::Address), QStringLiteral("文三路100号创业大厦5楼"));
        QCOMPARE(f.setting("checkContainSS"), QStringLiteral("checked"));   // never written here

        Fixture plain(true, {{"checkContainSS", "yes"}});
        QVERIFY(!plain.child<QCheckBox>("ckContainProviceCity")->isChecked());
    }

    void remarkIsStoredAsACodeValueOnce()
    {
        Fixture f;
        auto *remark = f.child<QPlainTextEdit>("edtRemark");
        // A remark of blanks counts as empty.
        remark->setPlainText(QStringLiteral("  "));
        f.child<QPushButton>("btSaveRemark")->click();
        QCOMPARE(f.messages.last(), QStringLiteral("未输入附注内容~"));

        // Quotes and SQL punctuation must be stored exactly as typed.
        const QString value = QStringLiteral("O'Neil's 礼品');--");
        remark->setPlainText(value);
        f.child<QPushButton>("btSaveRemark")->click();
        QCOMPARE(f.messages.last(), QStringLiteral("添加基础资料\"附注内容\"成功！"));
        QCOMPARE(f.messages.messages.last().caption, QStringLiteral("提示"));
        {
            Database db(f.tmp.folder(), "check");
            // The value is stored exactly once, in the code list 附注内容 under CheckTypeID 0.
            QCOMPARE(db.scalar("select count(*) from DMTable where CheckTypeID=0 and DMname='附注内容' and DMvalue=?",
                               {value}).toInt(), 1);
        }
        auto *base = f.child<QListWidget>("lstBase");
        QCOMPARE(base->findItems(value, Qt::MatchExactly).size(), 1);

        // Saving the same text again is refused with a message that quotes it.
        f.child<QPushButton>("btSaveRemark")->click();
        QCOMPARE(f.messages.last(), QLatin1Char('"') + value + QStringLiteral("\" 已经存在！"));

        // Choosing a listed value makes it the remark.
        remark->clear();
        // The signal is emitted directly, as a mouse click on the item would emit it.
        base->itemClicked(base->findItems(value, Qt::MatchExactly).first());
        QCOMPARE(remark->toPlainText(), value);
    }

    void nameBoxTakesShortClipboardTexts()
    {
        Fixture f;
        QClipboard *clipboard = QGuiApplication::clipboard();
        // An empty clipboard leaves the recognised name in place.
        clipboard->setText(QString());
        f.window->edtNameExit();
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("张明华"));   // not wiped

        // The clipboard text loses its blanks and line break. The cleaned text becomes the name
        // and is put back on the clipboard.
        clipboard->setText(QStringLiteral("  李四\r\n"));
        f.window->edtNameExit();
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("李四"));
        QCOMPARE(clipboard->text(), QStringLiteral("李四"));

        clipboard->setText(QString(21, QChar(0x738B)));   // 42 bytes: too long on leaving
        f.window->edtNameExit();
        // The limit on leaving the box is 40 bytes, so the name stays 李四.
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("李四"));
    }

    void nameBoxCleansWhatTheKeyboardPastes()
    {
        Fixture f;
        // The paste key needs an active window. Where the platform gives none, the test is
        // skipped.
        QApplication::setActiveWindow(f.window);
        if (!QTest::qWaitForWindowActive(f.window))
            QSKIP("no active window on this platform");
        QClipboard *clipboard = QGuiApplication::clipboard();
        QComboBox *name = f.window->fieldBox(Field::Contact);
        // Keys reach the focused combo box, as they do from the keyboard.
        name->setFocus();
        clipboard->setText(QStringLiteral(" 李四\r\n"));
        // Ctrl+V cleans the text just as leaving the box does, and writes the cleaned text back to
        // the clipboard.
        QTest::keySequence(name, QKeySequence::Paste);
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("李四"));
        QCOMPARE(clipboard->text(), QStringLiteral("李四"));

        clipboard->setText(QString(21, QChar(0x738B)) + QStringLiteral("\r\n"));  // up to 65 bytes on Ctrl+V
        QTest::keySequence(name, QKeySequence::Paste);
        // 42 bytes plus CR and LF are taken on paste, although leaving the box would refuse them.
        QCOMPARE(f.window->fieldText(Field::Contact), QString(21, QChar(0x738B)));

        // Leaving the box takes a short clipboard text over (up to 40 bytes).
        clipboard->setText(QStringLiteral("王五\r\n"));
        // Moving focus to another box runs the leaving step.
        f.window->fieldBox(Field::Telephone)->setFocus();
        QCOMPARE(f.window->fieldText(Field::Contact), QStringLiteral("王五"));
        QCOMPARE(clipboard->text(), QStringLiteral("王五"));
    }

    void samplesRecogniseForEachSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("postcode");
        // Each source radio button has its own sample, recognised with the mobile and postcode
        // given here.
        QTest::newRow("taobao") << "ckTaoBaoAddr" << "13912345678" << "310012";
        QTest::newRow("paipai") << "ckPaiPaiAddr" << "13800138000" << "518057";
        QTest::newRow("other") << "ckOtherAddr" << "13698765432" << "100080";
    }
    void samplesRecogniseForEachSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, mobile);
        QFETCH(QString, postcode);
        Fixture f;
        f.window->findChild<QRadioButton *>(source)->click();
        // btSample loads the chosen source's sample, and the fields are filled from it.
        f.child<QPushButton>("btSample")->click();
        QCOMPARE(f.window->fieldText(Field::Mobile), mobile);
        QCOMPARE(f.window->fieldText(Field::Postcode), postcode);
        QVERIFY(!f.window->fieldText(Field::Address).isEmpty());
        QVERIFY(!f.window->fieldText(Field::Contact).isEmpty());
    }

    void eachNetOnlyExplainsItself()
    {
        Fixture f;
        f.setField(Field::Mobile, "13000000000");
        // This source only changes the announcement label, so the hand-typed mobile survives.
        f.window->findChild<QRadioButton *>("ckEachNetAddr")->click();
        QVERIFY(f.child<QLabel>("lbAnounce")->text().contains(QStringLiteral("暂时不支持特别对待易趣的收货地址")));
        QCOMPARE(f.window->fieldText(Field::Mobile), QStringLiteral("13000000000"));
        f.window->findChild<QRadioButton *>("ckOtherAddr")->click();   // recognises again
        QCOMPARE(f.window->fieldText(Field::Mobile), QStringLiteral("13912345678"));
    }

    void typingTheProvinceIntoTheAddressTakesItOut()
    {
        Fixture f;
        QLineEdit *address = f.window->fieldBox(Field::Address)->lineEdit();
        address->clear();
        address->setFocus();
        QInputMethodEvent typed;                 // how Chinese text arrives from an input method
        typed.setCommitString(QStringLiteral("浙江省,文三路1号"));
        QApplication::sendEvent(address, &typed);
        // The committed text loses 浙江省 and the comma after it.
        QCOMPARE(address->text(), QStringLiteral("文三路1号"));
    }

    void clearUnitCommand()
    {
        Fixture f;
        // Clicking CheckBox1 clears the unit field.
        f.child<QCheckBox>("CheckBox1")->click();
        QCOMPARE(f.window->fieldText(Field::Unit), QString());
    }
};

// Unlike the other test programs, this one needs widgets and so a full QApplication.
QTEST_MAIN(TestRecognitionWindow)
#include "tst_recognition_window.moc"
