/*
 * Fills a program folder's database with a repeatable synthetic history: an address book, a long
 * run of saved waybills spread over a range of days, and one batch list. Maker wraps one seeded
 * generator and builds names, companies, streets and phone numbers from fixed tables, so the same
 * settings give the same rows on every run as long as the calls happen in the same order. fill
 * upgrades the schema, reads the regions and ticket titles it needs, then writes the three tables
 * through one reused prepared QSqlQuery, one transaction per table, reporting progress every
 * 10,000 rows. A failing statement or a DbError ends the fill with a message through failWith.
 */
#include "FiveYearShop.h"

#include "core/storage/Database.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/util/ProgramFolder.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

namespace kdd::bench {

namespace {

// Splitting on an empty separator with SkipEmptyParts gives one entry per character, so
// pick(kSurnames) always returns a single character.
const QStringList kSurnames = QString::fromUtf8(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾萧田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤欧阳司马上官诸葛")
    .split(QString(), Qt::SkipEmptyParts);
// Kept as one string and indexed by character in name() and company(); a character that appears
// twice in it is drawn twice as often.
const QString kGiven = QString::fromUtf8(
    "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彩春菊兰凤洁梅琳素云莲真环雪荣爱妹霞香月莺媛瑞凡佳嘉琼勤珍贞莉桂娣叶璧璐娅琦晶妍茜秋珊莎锦黛青倩婷姣婉娴瑾颖露瑶怡婵雁蓓纨仪荷丹蓉眉君琴蕊薇菁梦岚苑婕馨瑗琰韵融园艺咏卿聪澜纯毓悦昭冰爽琬茗羽希宁欣飘育滢馥筠柔竹霭凝晓欢霄枫芸菲寒伊亚宜可姬舒影荔枝思丽");
const QStringList kRoads = {QStringLiteral("人民路"), QStringLiteral("解放路"), QStringLiteral("中山路"),
                            QStringLiteral("建设路"), QStringLiteral("文三路"), QStringLiteral("和平路"),
                            QStringLiteral("新华路"), QStringLiteral("长江路"), QStringLiteral("黄河路"),
                            QStringLiteral("延安路"), QStringLiteral("胜利路"), QStringLiteral("科技路"),
                            QStringLiteral("工业大道"), QStringLiteral("滨江大道"), QStringLiteral("学院路")};
const QStringList kPlaces = {QStringLiteral("阳光花园"), QStringLiteral("锦绣小区"), QStringLiteral("东方大厦"),
                             QStringLiteral("世纪广场"), QStringLiteral("翠苑新村"), QStringLiteral("金色家园"),
                             QStringLiteral("创业园"),   QStringLiteral("幸福里"),   QStringLiteral("国际商务中心")};
// Goods names, used for the waybills' contents and the batch rows' item description.
const QStringList kGoods = {QStringLiteral("衣服"), QStringLiteral("鞋子"),  QStringLiteral("书籍"),
                            QStringLiteral("茶叶"), QStringLiteral("化妆品"), QStringLiteral("手机配件"),
                            QStringLiteral("玩具"), QStringLiteral("零食"),  QStringLiteral("文具"),
                            QStringLiteral("饰品"), QStringLiteral("家居用品"), QStringLiteral("数码产品")};
// Endings appended by company() after a surname and one given character.
const QStringList kTrades = {QStringLiteral("商行"), QStringLiteral("贸易有限公司"), QStringLiteral("电子商务有限公司"),
                             QStringLiteral("服饰店"), QStringLiteral("工作室")};

// One region row: the two columns the region query returns, used for both senders and receivers.
struct Place
{
    QString province;
    QString city;
};

// Every method draws from the one generator, so adding, removing or reordering a call changes
// every value made after it.
class Maker
{
public:
    // The fixed seed is what makes two fills with the same settings produce identical data.
    explicit Maker(QVector<Place> places) : m_places(std::move(places)), m_rng(20261214) {}

    // Returns 0 to n-1; n must be positive, which is why fill stops on an empty region list before
    // any place() call.
    int below(int n) { return int(m_rng.bounded(n)); }
    QString pick(const QStringList &list) { return list.at(below(int(list.size()))); }
    QString name()
    {
        QString n = pick(kSurnames);
        // One name in three gets a single given character, the rest two, so names are two or three
        // characters long.
        const int len = below(3) == 0 ? 1 : 2;
        for (int i = 0; i < len; ++i)
            n += kGiven.at(below(int(kGiven.size())));
        return n;
    }
    // Surname, one given character and a trade ending, e.g. a surname plus one character plus a
    // company suffix.
    QString company() { return pick(kSurnames) + kGiven.at(below(int(kGiven.size()))) + pick(kTrades); }
    // Returns a reference into m_places; it stays valid while the Maker lives because the vector
    // is never changed after construction.
    const Place &place() { return m_places.at(below(int(m_places.size()))); }
    QString street()
    {
        // Road, house number 1 to 999, estate, building 1 to 30 and room 101 to 2600 (below(2500)
        // gives 0 to 2499).
        return pick(kRoads) + QString::number(1 + below(999)) + QStringLiteral("号") + pick(kPlaces)
               + QString::number(1 + below(30)) + QStringLiteral("幢") + QString::number(101 + below(2500))
               + QStringLiteral("室");
    }
    // Eleven digits: "1", a digit 3 to 9, then nine digits from 100000000 to 999999999; below(7)=2
    // and below(...)=0 give "15100000000".
    QString mobile() { return QStringLiteral("1%1%2").arg(3 + below(7)).arg(100000000 + below(900000000)); }
    // "0", an area part 10 to 899 (two or three digits), a dash and eight digits 60000000 to
    // 89999999.
    QString phone() { return QStringLiteral("0%1-%2").arg(10 + below(890)).arg(60000000 + below(30000000)); }

private:
    QVector<Place> m_places;
    QRandomGenerator m_rng;
};

// Writes the reason only when the caller passed a slot for it, and returns false so callers can
// write return failWith(...).
bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// Writes parties, then waybills, then batch rows; the waybill loop depends on the sender names
// collected while writing parties.
bool FiveYearShop::fill(const QString &root, QString *error,
                        const std::function<void(qint64, qint64)> &progress) const
{
    const ProgramFolder folder(root);
    // The upgrade runs before the database is opened for writing so the tables and columns named
    // by the inserts exist.
    const SchemaUpgrade upgrade = SchemaUpgrade::run(folder.dataFile());
    if (!upgrade.ok())
        return failWith(error, upgrade.detail);
    try {
        Database db(folder, QStringLiteral("five-years"));
        QVector<Place> places;
        // Each region row of DMTable2 becomes a Place; with none, place() could not pick, so the
        // fill stops with a message.
        const RowSet rows = db.openQuery(QStringLiteral("select 一级代码, 二级代码 from DMTable2 where 类型='省市'"));
        for (int r = 0; r < rows.recordCount(); ++r)
            places.append({rows.at(r, 0).toString(), rows.at(r, 1).toString()});
        if (places.isEmpty())
            return failWith(error, QStringLiteral("no regions in the database"));
        // Ticket titles in CheckTypeID order; each waybill gets one at random.
        const QStringList titles =
            db.openQuery(QStringLiteral("select TypeDescribe from CKTypeTable order by CheckTypeID")).columnTexts();
        Maker make(places);
        // Summed in 64 bits so large counts cannot overflow int; with the defaults total is
        // 1,070,000.
        const qint64 total = qint64(waybills) + parties + batchRows;
        qint64 done = 0;
        // Counts a row only when a callback exists and reports every 10,000th; with the defaults
        // that is 107 reports, the last at 1,070,000.
        auto tick = [&] {
            if (progress && ++done % 10000 == 0)
                progress(done, total);
        };

        // One transaction per table turns each block of inserts into one commit instead of one per
        // row.
        QSqlDatabase c = db.connection();
        QSqlQuery q(c);

        // The address book: shops that send (a few) and customers.
        c.transaction();
        // Twelve placeholders; the addBindValue calls below must follow this column order exactly.
        q.prepare(QStringLiteral("insert into ckPersonalInfoTable (全称, 省, 市, 地址, 电话, 手机, 联系人, 邮编, 助记码, "
                                 "单位类型, 分组, 排序) values (?,?,?,?,?,?,?,?,?,?,?,?)"));
        QStringList senders;
        for (int i = 0; i < parties; ++i) {
            const Place &p = make.place();
            // The first 20 parties are the sending shops; their names are kept for the waybill
            // loop.
            const bool sender = i < 20;
            const QString contact = make.name();
            // Senders are always companies; because of the short-circuit, below(4) is drawn only
            // for receivers, who become a company one time in four and otherwise carry the
            // contact's name.
            const QString whole = sender || make.below(4) == 0 ? make.company() : contact;
            if (sender)
                senders << whole;
            q.addBindValue(whole);
            q.addBindValue(p.province);
            q.addBindValue(p.city);
            q.addBindValue(make.street());
            // One party in three has a landline; the rest get an empty string.
            q.addBindValue(make.below(3) == 0 ? make.phone() : QString());
            q.addBindValue(make.mobile());
            q.addBindValue(contact);
            // Six-digit postcode from 100000 to 899999.
            q.addBindValue(QString::number(100000 + make.below(800000)));
            q.addBindValue(QString());
            q.addBindValue(sender ? QStringLiteral("发件单位") : QStringLiteral("收件单位"));
            // Group label with a two-digit zero-padded number cycling 1 to groups; with groups 30,
            // i=45 gives 45 % 30 + 1 = 16, "分组16".
            q.addBindValue(QStringLiteral("分组%1").arg(1 + i % groups, 2, 10, QLatin1Char('0')));
            q.addBindValue(0);
            if (!q.exec())
                return failWith(error, q.lastError().text());
            tick();
        }
        c.commit();

        // The history: about as many waybills every day, numbered forms.
        const QDate last(2026, 12, 13);
        // first is days-1 before last, so the range holds exactly days days, both ends included.
        const QDate first = last.addDays(-(days - 1));
        c.transaction();
        q.prepare(QStringLiteral("insert into dataKDDTable (快递单号, 寄件单位, 寄件地址, 寄件省, 寄件市县, 寄件联系人, 寄方手机, "
                                 "收件单位, 收件地址, 收件省, 收件市县, 收件联系人, 收件电话, 收方手机, 物品内容, 件数, 重量, "
                                 "总费用, 寄件日期, 寄件时间, 票据标题, 其他选项, 订单号, 会员名) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < waybills; ++i) {
            // Days rise with i and are computed in 64 bits; with 1,000,000 waybills over 1,800
            // days, i=555 gives day 0, i=556 gives day 1, and the last waybill lands on the last
            // day.
            const QDate day = first.addDays(qint64(i) * days / waybills);
            const QString title = titles.at(make.below(int(titles.size())));
            // Senders' regions cycle through the first seven regions read, while receivers come
            // from any region.
            const Place &from = places.at(i % 7);
            const Place &to = make.place();
            const QString contact = make.name();
            // EMS titles get "EE", nine digits and "CN"; every other title gets twelve digits,
            // 300000000000 plus i, so numbers are unique and follow insertion order.
            q.addBindValue(title == QLatin1String("EMS") ? QStringLiteral("EE%1CN").arg(100000000 + i)
                                                         : QStringLiteral("%1").arg(300000000000LL + i));
            // Sender names cycle through the shops collected above.
            q.addBindValue(senders.at(i % senders.size()));
            q.addBindValue(make.street());
            q.addBindValue(from.province);
            q.addBindValue(from.city);
            // Every waybill carries the same sender contact and mobile.
            q.addBindValue(QStringLiteral("店主"));
            q.addBindValue(QStringLiteral("13800001234"));
            // The receiving unit is a company one time in five, otherwise the receiver's own name.
            q.addBindValue(make.below(5) == 0 ? make.company() : contact);
            q.addBindValue(make.street());
            q.addBindValue(to.province);
            q.addBindValue(to.city);
            q.addBindValue(contact);
            // One receiver in four has a landline.
            q.addBindValue(make.below(4) == 0 ? make.phone() : QString());
            q.addBindValue(make.mobile());
            q.addBindValue(make.pick(kGoods));
            q.addBindValue(QString::number(1 + make.below(3)));
            // Weight 0.5 to 5.4 in steps of 0.1; below(50)=5 gives 1.0, written as "1".
            q.addBindValue(QString::number(make.below(50) / 10.0 + 0.5));
            // Fee 8.00 to 29.99, always with two decimals.
            q.addBindValue(QString::number(8 + make.below(2200) / 100.0, 'f', 2));
            q.addBindValue(day.toString(Qt::ISODate));
            // Time of day from 09 to 18 hours with zero-padded minutes and seconds always 00.
            q.addBindValue(QStringLiteral("%1:%2:00").arg(9 + make.below(10), 2, 10, QLatin1Char('0'))
                               .arg(make.below(60), 2, 10, QLatin1Char('0')));
            q.addBindValue(title);
            q.addBindValue(QStringLiteral("寄付"));
            // Order number: the day as yyMMdd followed by nine digits, 100000000 plus i, so it is
            // unique per waybill.
            q.addBindValue(QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(100000000 + i));
            q.addBindValue(QStringLiteral("买家") + make.name());
            if (!q.exec())
                return failWith(error, q.lastError().text());
            tick();
        }
        c.commit();

        // One long batch list of a sale day.
        c.transaction();
        q.prepare(QStringLiteral("insert into ReceiverList (全称, 省, 市, 地址, 电话, 联系人, 手机, 内件说明, 件数, 重量, 费用, "
                                 "批打分组, 订单号, 会员名) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Every batch row goes into the one group batchGroup, so the whole list opens as a single
        // batch.
        for (int i = 0; i < batchRows; ++i) {
            const Place &to = make.place();
            const QString contact = make.name();
            // The contact's name is used both as the full name and as the contact.
            q.addBindValue(contact);
            q.addBindValue(to.province);
            q.addBindValue(to.city);
            q.addBindValue(make.street());
            // Phone, weight and fee are left empty and the piece count is always 1.
            q.addBindValue(QString());
            q.addBindValue(contact);
            q.addBindValue(make.mobile());
            q.addBindValue(make.pick(kGoods));
            q.addBindValue(QStringLiteral("1"));
            q.addBindValue(QString());
            q.addBindValue(QString());
            q.addBindValue(batchGroup);
            // "1111" followed by seven digits, 1000000 plus i.
            q.addBindValue(QStringLiteral("1111%1").arg(1000000 + i));
            q.addBindValue(QStringLiteral("买家") + make.name());
            if (!q.exec())
                return failWith(error, q.lastError().text());
            tick();
        }
        c.commit();
        // Refreshes SQLite's statistics after the bulk load, outside the three transactions, so
        // queries are planned for the new row counts.
        QSqlQuery(c).exec(QStringLiteral("ANALYZE"));
        // A last report so the caller sees done equal to total even when total is not a multiple
        // of 10,000.
        if (progress)
            progress(total, total);
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    return true;
}

} // namespace kdd::bench
