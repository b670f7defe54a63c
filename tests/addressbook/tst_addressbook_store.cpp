// The address book's queries and rules on a copy of the delivered database:
// filters, sorting, the default sender, the editor's save rules and the
// byte limits of its boxes.

#include "TestSupport.h"
#include "core/addressbook/AddressBook.h"
#include "core/addressbook/AddressBookModel.h"
#include "core/storage/Database.h"

#include <QRegularExpression>
#include <QTest>

using namespace kdd;

namespace {

// Builds a Party from the fields the tests vary; all other fields keep Party's defaults.
Party party(const QString &name, const QString &contact, const QString &phone, const QString &type,
            const QString &group = {}, int order = 0)
{
    Party p;
    p.name = name;
    p.contact = contact;
    p.phone = phone;
    p.type = type;
    p.group = group;
    p.order = order;
    return p;
}

// Walks the whole row set from its first row and collects each row's 全称 in query order.
QStringList names(RowSet rows)
{
    QStringList out;
    for (rows.first(); !rows.eof(); rows.next())
        out << rows.text(QStringLiteral("全称"));
    return out;
}

} // namespace

class TestAddressBookStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<Database> m_db;

    AddressBook book() { return AddressBook(*m_db); }
    // Counts stored parties matching the where clause; params are bound to its ? marks.
    int count(const QString &where = QStringLiteral("1=1"), const QVariantList &params = {})
    {
        return m_db->scalar(QStringLiteral("select count(*) from ckPersonalInfoTable where ") + where, params).toInt();
    }
    // Fails the running test unless the book inserts the party as new.
    void add(const Party &p) { QCOMPARE(book().save(p).outcome, AddressBook::SaveOutcome::Inserted); }

private slots:
    // Seeds four parties through the book, including names with an apostrophe and a percent sign.
    // A fifth party is inserted directly with no contact, telephone or group, to test values the
    // editor would not write.
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_db = std::make_unique<Database>(m_folder->folder(), QStringLiteral("test"));
        add(party("华南电子", "张三", "0755-1", "发件单位", "默认寄件人", 3));
        add(party("O'Brien Trading", "李四", "010-2", "收件单位", "老客户", 1));
        add(party("百分比%商行", "王五", "021-3", "收件单位", "老客户", 5));
        add(party("abc shop", "赵六", "13800000000", "收件单位", {}, 2));
        m_db->execCommand(QStringLiteral("insert into ckPersonalInfoTable (全称,单位类型,排序) values('无分组','收件单位',0)"));
    }
    void cleanup()
    {
        // The database is closed before its temporary folder is removed.
        m_db.reset();
        m_folder.reset();
    }

    void query_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("expected");   // sorted by name
        // 所有分组 means no group filter, so all five parties match.
        QTest::newRow("nothing: every party") << "" << "所有分组" << "" << QStringList{"abc shop", "O'Brien Trading", "华南电子", "无分组", "百分比%商行"};
        QTest::newRow("type only") << "" << "" << "发件单位" << QStringList{"华南电子"};
        QTest::newRow("keyword, group and type together") << "李" << "老客户" << "收件单位" << QStringList{"O'Brien Trading"};
        QTest::newRow("keyword in the telephone") << "021" << "所有分组" << "" << QStringList{"百分比%商行"};
        QTest::newRow("apostrophe is a plain character") << "O'B" << "" << "" << QStringList{"O'Brien Trading"};
        QTest::newRow("percent is a plain character") << "%" << "" << "" << QStringList{"百分比%商行"};
        // Underscore is matched literally, not as a single-character wildcard, so it finds no
        // name.
        QTest::newRow("underscore matches nothing here") << "_" << "" << "" << QStringList{};
        QTest::newRow("underscore after a name is a plain character") << "华_" << "" << "" << QStringList{};
        QTest::newRow("latin letters in any case") << "ABC" << "" << "" << QStringList{"abc shop"};
        QTest::newRow("keyword is trimmed") << "  赵六 " << "" << "" << QStringList{"abc shop"};
        // The quotes are taken as part of the group's value, so no party matches.
        QTest::newRow("group with apostrophe finds nothing") << "" << "x' or '1'='1" << "" << QStringList{};
    }
    void query()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, group);
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        QStringList got = names(book().query({keyword, group, type, QStringLiteral("全称"), QStringLiteral("ASC")}));
        // Both lists are sorted here because the query's pinyin order differs from QStringList's
        // sort; the comparison checks membership only.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    void orderClause_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("clause");
        // Text columns sort in the code page's (pinyin) order.
        QTest::newRow("initial sort") << "排序,全称" << "DESC" << " order by 排序,全称 collate GBK DESC";
        // The column name is normalised to its stored case and the direction is uppercased; ID is
        // not a text column, so it gets no collation.
        QTest::newRow("any letter case of a column") << "id" << "asc" << " order by ID ASC";
        // A blank field and direction fall back to 全称 descending.
        QTest::newRow("blank sort") << "" << "" << " order by 全称 collate GBK DESC";
        // A field that is not a known column is replaced by 全称, while the valid direction is kept.
        QTest::newRow("unknown column dropped") << "全称; delete from DMTable" << "ASC" << " order by 全称 collate GBK ASC";
        // A direction that is not exactly a sort word becomes DESC.
        QTest::newRow("direction is a word, nothing else") << "电话" << "ASC; drop table x" << " order by 电话 collate GBK DESC";
    }
    void orderClause()
    {
        QFETCH(QString, field);
        QFETCH(QString, order);
        QFETCH(QString, clause);
        QCOMPARE(book().orderClause(field, order), clause);
    }

    void initialSortIsAscendingUsageThenDescendingName()
    {
        // With every usage count equal, the second sort key, the name, decides the order.
        m_db->execCommand(QStringLiteral("update ckPersonalInfoTable set 排序=1"));
        // Names descending in the code page's pinyin order: wú, huá, bǎi, then Latin letters.
        QCOMPARE(names(book().listAll(AddressBook::InitialSortField, AddressBook::InitialSortOrder)),
                 (QStringList{"无分组", "华南电子", "百分比%商行", "O'Brien Trading", "abc shop"}));
        // The direction toggles without regard to letter case and comes back uppercase.
        QCOMPARE(AddressBook::toggledOrder(QStringLiteral("asc")), QStringLiteral("DESC"));
        QCOMPARE(AddressBook::toggledOrder(QStringLiteral("DESC")), QStringLiteral("ASC"));
    }

    void groupsHoldTheEmptyGroupOnce()
    {
        // The seeded party with no group and abc shop with an empty group collapse into one empty
        // entry.
        QCOMPARE(book().groups(), (QStringList{"默认寄件人", "老客户", ""}));
    }

    void defaultSenderStaysUnique()
    {
        const int obrien = m_db->scalar(QStringLiteral("select ID from ckPersonalInfoTable where 全称=?"), {"O'Brien Trading"}).toInt();
        const int abc = m_db->scalar(QStringLiteral("select ID from ckPersonalInfoTable where 全称='abc shop'")).toInt();
        book().setDefaultSender(obrien);
        book().setDefaultSender(abc);
        // Only the party set last keeps the group. Both the earlier choice and the seeded default
        // sender are left with an empty group.
        QCOMPARE(count(QStringLiteral("分组='默认寄件人'")), 1);
        QCOMPARE(book().byId(abc)->group, QStringLiteral("默认寄件人"));
        QCOMPARE(book().byId(obrien)->group, QString());
        QCOMPARE(count(QStringLiteral("全称='华南电子' and 分组=''")), 1);
    }

    void usageCounterCountsFromNull()
    {
        const int id = m_db->scalar(QStringLiteral("select ID from ckPersonalInfoTable where 全称='无分组'")).toInt();
        m_db->execCommand(QStringLiteral("update ckPersonalInfoTable set 排序=null where ID=?"), {id});
        // A null usage count is treated as zero, so two raises give 2.
        book().raiseUsage(id);
        book().raiseUsage(id);
        QCOMPARE(book().byId(id)->order, 2);
    }

    void removeAllOfType()
    {
        // The return value is the number of rows deleted. An empty type deletes every remaining
        // party: four after the one sender is gone.
        QCOMPARE(book().removeAllOfType(QStringLiteral("发件单位")), 1);
        QCOMPARE(count(), 4);
        QCOMPARE(book().removeAllOfType(QString()), 4);
        QCOMPARE(count(), 0);
    }

    void editorSaveRules()
    {
        // Same name, contact and telephone as a stored party: that party changes.
        Party p = party("华南电子", "张三", "0755-1", "发件单位");
        p.address = QStringLiteral("新地址");
        auto r = book().save(p);
        QCOMPARE(r.outcome, AddressBook::SaveOutcome::UpdatedByKey);
        QCOMPARE(r.rowsChanged, 1);
        QCOMPARE(count(QStringLiteral("全称='华南电子'")), 1);
        // Another telephone: a second party under the same name.
        p.phone = QStringLiteral("0755-9");
        QCOMPARE(book().save(p).outcome, AddressBook::SaveOutcome::Inserted);
        QCOMPARE(count(QStringLiteral("全称='华南电子'")), 2);
        // Two parties share the key: both change, and the count says so.
        m_db->execCommand(QStringLiteral("insert into ckPersonalInfoTable (全称,联系人,电话) values('华南电子','张三','0755-9')"));
        p.remark = QStringLiteral("两条");
        r = book().save(p);
        // Both rows sharing name, contact and telephone are updated, and rowsChanged reports 2.
        QCOMPARE(r.rowsChanged, 2);
        QCOMPARE(count(QStringLiteral("扩展信息='两条'")), 2);
        // A party deleted meanwhile: nothing is saved.
        p.id = 9999;
        r = book().save(p);
        QCOMPARE(r.outcome, AddressBook::SaveOutcome::IdGone);
        QCOMPARE(r.rowsChanged, 0);
        // The five seeded parties, plus the one inserted by save and the one inserted directly,
        // make seven; the IdGone save added none.
        QCOMPARE(count(), 7);
    }

    void apostrophesInEveryValue()
    {
        Party p;
        p.name = "a'1"; p.province = "b'2"; p.city = "c'3"; p.town = "d'4"; p.address = "e'5"; p.phone = "f'6";
        p.mobile = "g'7"; p.country = "h'8"; p.contact = "i'9"; p.postcode = "j'0"; p.inputCode = "k'"; p.type = "收件单位";
        p.group = "l'"; p.order = 4; p.remark = "m'";
        const auto r = book().save(p);
        QCOMPARE(r.rowsChanged, 1);
        Party back = *book().byId(r.newId);
        QCOMPARE(back.name + back.province + back.city + back.town + back.address + back.phone + back.mobile
                     + back.country + back.contact + back.postcode + back.inputCode + back.group + back.remark,
                 QStringLiteral("a'1b'2c'3d'4e'5f'6g'7h'8i'9j'0k'l'm'"));
        back.city = "x'y";
        // The party read back carries its id, so this save updates that row.
        QCOMPARE(book().save(back).rowsChanged, 1);
        QCOMPARE(book().findByNameContact("a'1", "i'9")->city, QStringLiteral("x'y"));
        // insertFromWaybill adds a new row even though the same party already exists, giving two
        // of that name.
        QCOMPARE(book().insertFromWaybill(back, true), 1);
        QCOMPARE(count(QStringLiteral("全称=?"), {"a'1"}), 2);
    }

    // The grid's model: the filter's parties in its order, fetched a chunk
    // at a time; a row reads back as the party stored.
    void modelFetchesInOrder()
    {
        {
            // The 300 inserts are made in one transaction. Zero-padded names such as 客户007 make
            // text order match number order.
            Database::Transaction t(*m_db);
            for (int i = 0; i < 300; ++i)
                m_db->insertRow("insert into ckPersonalInfoTable (全称,联系人,单位类型,排序) values (?,?,'收件单位',0)",
                                {QStringLiteral("客户%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("联系人")});
            t.commit();
        }
        AddressBookModel model(*m_db);
        model.load({QStringLiteral("客户"), {}, AddressBook::ReceiverType, QStringLiteral("全称"), QStringLiteral("DESC")});
        QCOMPARE(model.totalRows(), 300);
        // The model loads only a first chunk; the rest comes through fetchMore or fetchAll.
        QVERIFY(model.rowCount() < 300 && model.canFetchMore());
        QCOMPARE(model.text(0, "全称"), QStringLiteral("客户299"));
        model.fetchAll();
        QCOMPARE(model.text(299, "全称"), QStringLiteral("客户000"));
        // Sorting through the view's column reorders the rows but keeps the keyword filter, as the
        // next check shows.
        model.sort(model.columnOf("全称"), Qt::AscendingOrder);
        QCOMPARE(model.text(0, "全称"), QStringLiteral("客户000"));
        QCOMPARE(model.filter().keyword, QStringLiteral("客户"));

        // The same order as the address book's own query (pinyin order).
        model.load({{}, {}, {}, QStringLiteral("全称"), QStringLiteral("ASC")});
        QStringList shown;
        model.fetchAll();
        for (int r = 0; r < model.rowCount(); ++r)
            if (!model.text(r, "全称").startsWith(QStringLiteral("客户")))
                shown << model.text(r, "全称");
        // The regular expression keeps names not starting with 客户, so only the parties seeded in
        // init are compared, in both orders.
        QCOMPARE(shown, names(book().query({{}, {}, {}, QStringLiteral("全称"), QStringLiteral("ASC")}))
                            .filter(QRegularExpression(QStringLiteral("^(?!客户)"))));

        const Party first = model.partyAt(0);
        QCOMPARE(first.id, model.keyAt(0));
        const Party stored = *book().byId(first.id);
        // Only the Address part of both parties is compared, through a cast to that base.
        QCOMPARE(static_cast<const Address &>(first), static_cast<const Address &>(stored));
        QCOMPARE(first.type, stored.type);
        QCOMPARE(first.order, stored.order);
    }

    void findByNameContact()
    {
        QVERIFY(!book().findByNameContact("华南电子", "李四"));
        // An empty contact matches the name alone; a different contact matches nothing.
        QCOMPARE(book().findByNameContact("华南电子", "")->contact, QStringLiteral("张三"));
        QCOMPARE(book().findByNameContact("华南电子", "张三")->order, 3);
    }

    void insertFromWaybillSetsTheType()
    {
        Party p = party("新客户", "钱七", "1", {});
        // The second argument sets the type: false stores 发件单位 and true stores 收件单位, replacing the
        // empty type given.
        QCOMPARE(book().insertFromWaybill(p, false), 1);
        QCOMPARE(book().findByNameContact("新客户", "钱七")->type, QStringLiteral("发件单位"));
        p.contact = QStringLiteral("孙八");
        book().insertFromWaybill(p, true);
        QCOMPARE(book().findByNameContact("新客户", "孙八")->type, QStringLiteral("收件单位"));
    }

    void truncateToGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six Chinese characters fill twelve bytes") << "一二三四五六七" << 12 << "一二三四五六";
        // abc takes 3 bytes and four Chinese characters take 8, making 11; a fifth would make 13,
        // over the limit of 12.
        QTest::newRow("a Chinese character is never cut in half") << "abc一二三四五六" << 12 << "abc一二三四";
        QTest::newRow("ASCII counts one") << "0123456789012345678" << 16 << "0123456789012345";
        QTest::newRow("within the limit unchanged") << "张三" << 16 << "张三";
        // The apostrophe is counted as one byte, not doubled.
        QTest::newRow("apostrophe counts one") << "a'b'c" << 3 << "a'b";
    }
    void truncateToGbk()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(kdd::truncateToGbk(text, limit), expected);
    }

    void addressWithTown_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("town");
        QTest::addColumn<QString>("expected");
        QTest::newRow("town put in front") << "人民路1号" << "虎门镇" << "虎门镇人民路1号";
        // The town is not added again when the address already starts with it.
        QTest::newRow("already there") << "虎门镇人民路1号" << "虎门镇" << "虎门镇人民路1号";
        QTest::newRow("empty town") << "人民路1号" << "" << "人民路1号";
    }
    void addressWithTown()
    {
        QFETCH(QString, address);
        QFETCH(QString, town);
        QFETCH(QString, expected);
        QCOMPARE(kdd::addressWithTown(address, town), expected);
    }
};

QTEST_GUILESS_MAIN(TestAddressBookStore)
#include "tst_addressbook_store.moc"
