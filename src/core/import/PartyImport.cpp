#include "PartyImport.h"

#include "ImportLog.h"
#include "core/addressbook/AddressBook.h"
#include "core/batch/ReceiverList.h"
#include "core/office/SpreadsheetReader.h"
#include "core/storage/Database.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace kdd {

const QString PartyImporter::AllLists = QStringLiteral("全部列表");

namespace {

using F = ImportField;

// One spreadsheet row, read through the chosen columns.
struct ImportRow : Address
{
    QString remark;
    QString inputCode, type, group;                          // address book
    QString goods, destSite, amount, weight, money;          // batch list
    QString batchGroup;
    QString orderNumber, memberName;                         // batch list, values of their own

    Party party() const
    {
        Party p;
        static_cast<Address &>(p) = *this;
        p.inputCode = inputCode;
        p.type = type;
        p.group = group;
        p.remark = remark;
        return p;
    }
    Receiver receiver() const
    {
        Receiver r = Receiver::withAddress(*this);
        r.goods = goods;
        r.destSite = destSite;
        r.amount = amount;
        r.weight = weight;
        r.money = money;
        r.remark = remark;
        r.group = batchGroup;
        r.orderNumber = orderNumber;
        r.memberName = memberName;
        return r;
    }
};

// Values compare as the columns do (COLLATE NOCASE: ASCII letters fold).
QString folded(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

struct Criteria
{
    bool name, contact, phone;
    bool any() const { return name || contact || phone; }

    // The duplicate key of a stored row; none when a compared column is
    // NULL (NULL equals nothing).
    std::optional<QString> key(const QVariant &n, const QVariant &c, const QVariant &p) const
    {
        QString k;
        const auto part = [&k](bool on, const QVariant &v) {
            if (!on)
                return true;
            if (v.isNull())
                return false;
            k += folded(v.toString()) + QChar(0x1F);
            return true;
        };
        if (!part(name, n) || !part(contact, c) || !part(phone, p))
            return std::nullopt;
        return k;
    }
    QString key(const ImportRow &r) const { return *key(r.name, r.contact, r.phone); }
};

struct CommitFailed
{
    QString why;
};

} // namespace

PartyImporter::PartyImporter(Database &db, QString logPath)
    : m_db(db), m_logPath(std::move(logPath))
{
}

bool PartyImporter::ask(ImportQuestion::Kind kind, const QString &text, const QString &caption)
{
    return m_ask ? m_ask({kind, text, caption}) : true;
}

void PartyImporter::status(const QString &text)
{
    if (m_status)
        m_status(text);
}

QString PartyImporter::duplicateQuestion(const QString &unit, const QString &contact, bool byContact)
{
    const QString who = byContact ? unit + QStringLiteral("(联系人:") + contact + QLatin1Char(')') : unit;
    return QStringLiteral("单位\"") + who + QStringLiteral("\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！");
}

QString PartyImporter::summaryText(int added, int skipped, int unreadFormulas)
{
    QString text = QStringLiteral("导入完成，共有 %1 条导入成功！\r\n").arg(added);
    if (skipped > 0)
        text += QStringLiteral(" 其中跳过了%1 条重复的或无效(单位、联系人、电话都为空)的记录！").arg(skipped);
    if (unreadFormulas > 0)
        text += QStringLiteral("%1注意：表格中有 %2 个公式单元格没有保存计算结果，已按空白导入。"
                               "请在电子表格软件中打开并保存该文件后再导入。")
                    .arg(text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\r\n"))
                    .arg(unreadFormulas);
    return text;
}

ImportResult PartyImporter::run(const SheetText &sheet, ColumnMatch match, const ImportOptions &options)
{
    ImportResult result;
    ImportLog log(m_logPath);
    result.logWritten = log.begin();

    const bool book = options.scene == ImportScene::AddressBook;
    if (!options.byName && !options.byContact && !options.byPhone
        && !ask(ImportQuestion::Kind::NoCriteria,
                QStringLiteral("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"),
                QStringLiteral("重复匹配确认"))) {
        result.outcome = ImportResult::Outcome::Declined;
        return result;
    }
    if (!match.has(F::Name) && match.has(F::Contact)
        && ask(ImportQuestion::Kind::FillUnitFromContact,
               QStringLiteral("你未匹配【单位全称】的Excel列，系统将会以【联系人】列填充。你同意自动匹配吗？"),
               QStringLiteral("全称匹配确认")))
        match.set(F::Name, match.column(F::Contact));

    status(QStringLiteral("正在验证数据文件有效性！"));
    if (!match.has(F::Name) && !match.has(F::Contact)) {
        result.outcome = ImportResult::Outcome::NoUnitOrContact;
        return result;
    }
    status(QStringLiteral("数据文件有效！"));
    const int maximum = sheet.rowCount + 1;
    if (m_progress)
        m_progress(0, maximum);
    if (sheet.rowCount <= 0) {
        if (m_progress)
            m_progress(100, 100);
        result.summary = QStringLiteral("导入完成，所选数据文件不存在有效数据！");
        result.logWritten = log.finish(result.summary) && result.logWritten;
        return result;
    }

    // The batch group a row gets; "全部列表" stands for every list and is
    // no list of its own, so rows imported under it join the unnamed list
    // as rows added by hand do.
    const QString batchGroup = trimBlanks(options.batchGroup);
    const QString storedGroup = batchGroup == AllLists ? QString() : batchGroup;
    const Criteria criteria{options.byName, options.byContact, options.byPhone};
    const bool checkDuplicates = options.judgeRepeated && criteria.any();

    QSqlDatabase conn = m_db.connection();
    QSet<QString> known;
    qint64 knownVersion = 0;
    // Rows go in batches, each in one transaction; none is open while the
    // user answers a question.
    bool stopped = false;
    std::optional<Database::Transaction> batch;
    int pendingAdded = 0;
    int batchRows = 0;
    try {
        // The stored keys, as of the database's version read with them.
        const auto loadKnown = [&] {
            known.clear();
            QSqlQuery q(conn);
            q.setForwardOnly(true);
            const bool oneList = !book && !batchGroup.isEmpty() && batchGroup != AllLists;
            q.prepare(book ? QStringLiteral("select 全称,联系人,电话 from CKPersonalInfoTable")
                           : oneList ? QStringLiteral("select 全称,联系人,电话 from ReceiverList where 批打分组=?")
                                     : QStringLiteral("select 全称,联系人,电话 from ReceiverList"));
            if (oneList)
                q.addBindValue(batchGroup);
            if (!q.exec())
                throw CommitFailed{q.lastError().text()};
            while (q.next())
                if (const auto k = criteria.key(q.value(0), q.value(1), q.value(2)))
                    known.insert(*k);
            try {
                knownVersion = m_db.dataVersion();
            } catch (const DbError &e) {
                throw CommitFailed{e.message()};
            }
        };
        if (checkDuplicates)
            loadKnown();
        // Each batch holds the write lock from its start. Rows another
        // program committed since the keys were read (the same file
        // imported twice at once) count before this batch adds any: the
        // keys are read again under the lock.
        const auto openBatch = [&] {
            if (batch)
                return;
            try {
                batch.emplace(m_db);
                batchRows = 0;
                if (checkDuplicates && m_db.dataVersion() != knownVersion)
                    loadKnown();
            } catch (const DbError &e) {
                throw CommitFailed{e.message()};
            }
        };

        // The rows go in through the tables' own column lists, each insert
        // failing through the connection's logged failure path.
        std::optional<Database::Statement> insert;
        try {
            insert.emplace(m_db, book ? AddressBook::columns().insertStatement()
                                      : ReceiverList::columns().insertStatement());
        } catch (const DbError &e) {
            throw CommitFailed{e.message()};
        }

        // Why the last row failed: when the database rolled the batch back
        // itself (disk full), committing only says no transaction is open,
        // and the row's error is the cause to report.
        QString rowError;
        const auto commit = [&] {
            if (batch) {
                try {
                    batch->commit();
                } catch (const DbError &e) {
                    batch.reset();
                    throw CommitFailed{rowError.isEmpty() ? e.message() : rowError};
                }
                batch.reset();
            }
            pendingAdded = 0;
            batchRows = 0;
            if (!log.flush())
                result.logWritten = false;
        };

        for (int r = 1; r < sheet.rowCount; ++r) {
            if (m_stop && m_stop()) {
                stopped = true;
                break;
            }
            const auto cell = [&](F f) { return matchedCell(sheet, match, r, f); };
            ImportRow row;
            row.name = cell(F::Name);
            row.contact = cell(F::Contact);
            row.phone = cell(F::Phone);
            row.mobile = cell(F::Mobile);
            row.country = cell(F::Country);
            row.province = cell(F::Province);
            row.city = cell(F::City);
            row.town = cell(F::Town);
            row.address = cell(F::Address);
            row.postcode = cell(F::Postcode);
            row.remark = cell(F::Remark);
            if (match.has(F::OrderNumber) && options.orderIdOn)
                row.remark += QStringLiteral(" 订单:") + cell(F::OrderNumber);
            if (match.has(F::MemberName) && options.memberIdOn)
                row.remark += QStringLiteral(" 会员ID:") + cell(F::MemberName);
            if (book) {
                row.inputCode = cell(F::InputCode);
                row.type = cell(F::AccType) == QStringLiteral("发件单位") ? QStringLiteral("发件单位")
                                                                         : QStringLiteral("收件单位");
                row.group = cell(F::Group);
            } else {
                row.goods = cell(F::Goods);
                row.destSite = cell(F::DestSite);
                row.amount = cell(F::Amount);
                row.weight = cell(F::Weight);
                row.money = cell(F::Money);
                row.batchGroup = storedGroup;
                // Kept as values of their own whatever the remark boxes say:
                // the printed waybill carries them back to the shop.
                row.orderNumber = cell(F::OrderNumber);
                row.memberName = cell(F::MemberName);
            }

            if (row.name.isEmpty() && row.contact.isEmpty() && row.phone.isEmpty()) {
                log.skipped(QStringLiteral("无效行，地址：") + row.address);
                ++result.invalid;
                ++result.skipped;
            } else {
                if (checkDuplicates)
                    openBatch();
                ++batchRows;
                const QString key = checkDuplicates ? criteria.key(row) : QString();
                bool skip = false;
                if (checkDuplicates && known.contains(key)) {
                    skip = true;
                    if (options.alertOnDuplicate) {
                        commit();   // nothing stays locked while the user reads
                        skip = ask(ImportQuestion::Kind::Duplicate,
                                   duplicateQuestion(row.name, row.contact, options.byContact),
                                   QStringLiteral("记录已经存在"));
                    }
                }
                if (skip) {
                    log.skipped(QStringLiteral("重复，单位：%1,联系人：%2,电话：%3").arg(row.name, row.contact, row.phone));
                    ++result.duplicates;
                    ++result.skipped;
                } else {
                    openBatch();
                    // An empty field is stored as an empty text, never NULL,
                    // so a later import's duplicate search finds it.
                    const Receiver receiver = book ? Receiver() : row.receiver();
                    const QVariantList values = book
                        ? AddressBook::columns().values(row.party(), ColumnTable<Party>::Nulls::AsEmpty)
                        : ReceiverList::columns().values(receiver, ColumnTable<Receiver>::Nulls::AsEmpty);
                    bool stored = false;
                    try {
                        const qint64 id = insert->insert(values);
                        if (!book)
                            ReceiverList::storeOrder(m_db, int(id), receiver);
                        stored = true;
                    } catch (const DbError &e) {
                        // Logged by the connection; kept to tell the cause
                        // when the database rolls the batch back.
                        rowError = e.message();
                    }
                    if (stored) {
                        ++result.added;
                        ++pendingAdded;
                        if (checkDuplicates)
                            known.insert(key);
                    } else {
                        log.failed(QStringLiteral("错误，单位：%1,联系人：%2,电话：%3").arg(row.name, row.contact, row.phone));
                        ++result.failed;
                        ++result.skipped;
                        // The database may have ended the transaction itself
                        // (disk full): committing now tells.
                        commit();
                        rowError.clear();
                    }
                }
            }
            if (pendingAdded >= BatchSize || batchRows >= BatchSize)
                commit();
            if (m_progress && (r % 50 == 0 || r + 1 == sheet.rowCount))
                m_progress(r + 1, maximum);
        }
        commit();
    } catch (const CommitFailed &failure) {
        batch.reset();   // rolls the open batch back
        result.added -= pendingAdded;
        result.outcome = ImportResult::Outcome::Failed;
        result.problem = failure.why;
        result.summary = QStringLiteral("导入中断：数据库写入失败（%1）。已经导入 %2 条。请检查磁盘空间和数据库文件后再导入，"
                                        "勾选“判断重复”可跳过已经导入的记录。")
                             .arg(failure.why)
                             .arg(result.added);
        result.logWritten = log.finish(result.summary) && result.logWritten;
        return result;
    }

    if (stopped) {
        result.outcome = ImportResult::Outcome::Stopped;
        result.summary = QStringLiteral("导入已停止：已经导入 %1 条，跳过 %2 条，其余的行没有导入。"
                                        "再次导入时勾选“判断重复”可跳过已经导入的记录。")
                             .arg(result.added)
                             .arg(result.skipped);
    } else {
        result.summary = summaryText(result.added, result.skipped, sheet.unreadFormulaCells);
    }
    result.logWritten = log.finish(result.summary) && result.logWritten;
    return result;
}

} // namespace kdd
