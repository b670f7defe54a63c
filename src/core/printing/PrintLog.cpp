/*
 * Keeps a record of print jobs in the PrintLog table and their pages in PrintLogPage. States are
 * stored as words and kinds as their display text. record inserts a job row with its page rows in
 * one transaction. follow asks the scheduler about rows still open and updates them through
 * setStatus. prune deletes rows and spool PDFs older than the kept days. Every read selects
 * kColumns and converts rows through entryOf, so the queries return complete entries.
 */
#include "PrintLog.h"

#include "PrintScheduler.h"
#include "core/storage/Database.h"
#include "core/storage/Settings.h"
#include "core/util/Log.h"
#include "core/util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kdd {

namespace {

// The fixed-width, zero-padded format makes text order match time order, which the "printedAt < ?"
// comparison in prune relies on.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Pairs each log state with the word stored in the state column; stateKey and stateFromKey search
// this table in both directions.
struct StateName
{
    PrintLogEntry::State state;
    const char *key;
};
// Stored as words, so the table reads plainly in any SQLite tool.
const StateName kStates[] = {
    {PrintLogEntry::State::Waiting, "waiting"},   {PrintLogEntry::State::Held, "held"},
    {PrintLogEntry::State::Printing, "printing"}, {PrintLogEntry::State::Stopped, "stopped"},
    {PrintLogEntry::State::Cancelled, "cancelled"}, {PrintLogEntry::State::Aborted, "aborted"},
    {PrintLogEntry::State::Done, "done"},         {PrintLogEntry::State::Refused, "refused"},
    {PrintLogEntry::State::Unknown, "unknown"},
};

// A state not found in the table is stored as "unknown".
QString stateKey(PrintLogEntry::State state)
{
    for (const StateName &s : kStates)
        if (s.state == state)
            return QString::fromLatin1(s.key);
    return QStringLiteral("unknown");
}

// An unrecognised word in the database reads back as Unknown instead of failing.
PrintLogEntry::State stateFromKey(const QString &key)
{
    for (const StateName &s : kStates)
        if (key == QLatin1String(s.key))
            return s.state;
    return PrintLogEntry::State::Unknown;
}

// The text columns are NOT NULL: an absent text is stored empty.
QString text(const QString &s)
{
    // A null string becomes an empty one; any non-null string, empty or not, passes through
    // unchanged.
    return s.isNull() ? QStringLiteral("") : s;
}

PrintKind kindFromText(const QString &text)
{
    // Kind text that matches no kind reads back as Single.
    for (PrintKind k : {PrintKind::Single, PrintKind::Batch, PrintKind::Copies, PrintKind::TestPage, PrintKind::Reprint})
        if (printKindText(k) == text)
            return k;
    return PrintKind::Single;
}

const QString kColumns = QStringLiteral("id, printedAt, printer, jobId, templateId, templateName, kind, pages, state, "
                                        "reason, pagesCompleted, spoolFile, jobOptions, reprintOf");

PrintLogEntry entryOf(const RowSet &rows)
{
    PrintLogEntry e;
    e.id = rows.value(QStringLiteral("id")).toLongLong();
    // The text is parsed with the same format it was written in; text that does not match gives an
    // invalid QDateTime.
    e.printedAt = QDateTime::fromString(rows.text(QStringLiteral("printedAt")), kTimeFormat);
    e.printer = rows.text(QStringLiteral("printer"));
    e.jobId = rows.integer(QStringLiteral("jobId"));
    e.templateId = rows.integer(QStringLiteral("templateId"));
    e.templateName = rows.text(QStringLiteral("templateName"));
    e.kind = kindFromText(rows.text(QStringLiteral("kind")));
    e.pages = rows.integer(QStringLiteral("pages"));
    e.state = stateFromKey(rows.text(QStringLiteral("state")));
    e.reason = rows.text(QStringLiteral("reason"));
    e.pagesCompleted = rows.integer(QStringLiteral("pagesCompleted"));
    e.spoolFile = rows.text(QStringLiteral("spoolFile"));
    e.jobOptions = rows.text(QStringLiteral("jobOptions"));
    e.reprintOf = rows.value(QStringLiteral("reprintOf")).toLongLong();
    return e;
}

QList<PrintLogEntry> entriesOf(RowSet rows)
{
    QList<PrintLogEntry> out;
    // Each row from the first to the end becomes one entry, in query order.
    for (rows.first(); !rows.eof(); rows.next())
        out.append(entryOf(rows));
    return out;
}

} // namespace

QString printKindText(PrintKind kind)
{
    switch (kind) {
    case PrintKind::Single: return QStringLiteral("单张");
    case PrintKind::Batch: return QStringLiteral("批量");
    case PrintKind::Copies: return QStringLiteral("多份");
    case PrintKind::TestPage: return QStringLiteral("测试页");
    case PrintKind::Reprint: return QStringLiteral("重打");
    }
    // A value outside the enumerators gives an empty string.
    return {};
}

ScheduledJob PrintLogEntry::job() const
{
    ScheduledJob j;
    j.printer = printer;
    j.id = jobId;
    j.pages = pages;
    j.spoolFile = spoolFile;
    j.options = jobOptions;
    return j;
}

// Refused has no scheduler state in this mapping; Unknown and any unlisted value map to Unknown.
PrintLogEntry::State PrintLogEntry::stateOf(const JobStatus &status)
{
    switch (status.state) {
    case JobStatus::State::Waiting: return State::Waiting;
    case JobStatus::State::Held: return State::Held;
    case JobStatus::State::Printing: return State::Printing;
    case JobStatus::State::Stopped: return State::Stopped;
    case JobStatus::State::Cancelled: return State::Cancelled;
    case JobStatus::State::Aborted: return State::Aborted;
    case JobStatus::State::Done: return State::Done;
    case JobStatus::State::Unknown: break;
    }
    return State::Unknown;
}

QString PrintLogEntry::stateText() const
{
    switch (state) {
    case State::Waiting: return QStringLiteral("已送出，等待打印");
    case State::Held: return QStringLiteral("已送出，暂停中");
    case State::Printing: return QStringLiteral("正在打印");
    case State::Stopped: return QStringLiteral("打印机已停止");
    case State::Cancelled: return QStringLiteral("已取消");
    case State::Aborted: return QStringLiteral("打印服务已放弃");
    case State::Done: return QStringLiteral("已完成");
    case State::Refused: return QStringLiteral("未被接受");
    case State::Unknown: break;
    }
    return QStringLiteral("不明");
}

PrintLog::PrintLog(Database &db) : m_db(db) {}

qint64 PrintLog::record(const PrintLogEntry &e, const QList<PrintLogPage> &pages)
{
    // commit is reached only after the job row and every page row have been inserted.
    Database::Transaction t(m_db);
    const qint64 id = m_db.insertRow(
        QStringLiteral("INSERT INTO PrintLog (printedAt, printer, jobId, templateId, templateName, kind, pages, "
                       "state, reason, pagesCompleted, spoolFile, jobOptions, reprintOf) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {(e.printedAt.isValid() ? e.printedAt : QDateTime::currentDateTime()).toString(kTimeFormat), text(e.printer),
         e.jobId, e.templateId, text(e.templateName), printKindText(e.kind), e.pages, stateKey(e.state),
         text(e.reason), e.pagesCompleted, text(e.spoolFile), text(e.jobOptions), e.reprintOf});
    const QString pageSql = QStringLiteral("INSERT INTO PrintLogPage (logId, page, receiverName, receiverContact, "
                                           "receiverMobile, formNumber, waybillId) VALUES (?,?,?,?,?,?,?)");
    // Each page row refers to the job row just inserted through its id.
    for (const PrintLogPage &p : pages)
        m_db.execCommand(pageSql, {id, p.page, text(p.name), text(p.contact), text(p.mobile), text(p.formNumber),
                                   p.waybillId});
    t.commit();
    return id;
}

void PrintLog::setStatus(qint64 id, const JobStatus &status)
{
    // max() keeps pagesCompleted from going down; for example, with 3 stored and a status
    // reporting 2, the column stays 3.
    m_db.execCommand(QStringLiteral("UPDATE PrintLog SET state=?, reason=?, pagesCompleted=max(pagesCompleted, ?) "
                                    "WHERE id=?"),
                     {stateKey(PrintLogEntry::stateOf(status)), text(status.reason), status.pagesCompleted, id});
}

QList<PrintLogEntry> PrintLog::recent(int limit)
{
    return entriesOf(m_db.openQuery(
        QStringLiteral("SELECT %1 FROM PrintLog ORDER BY id DESC LIMIT ?").arg(kColumns), {limit}));
}

std::optional<PrintLogEntry> PrintLog::entry(qint64 id)
{
    const QList<PrintLogEntry> found =
        entriesOf(m_db.openQuery(QStringLiteral("SELECT %1 FROM PrintLog WHERE id=?").arg(kColumns), {id}));
    // An id with no row gives nullopt.
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<PrintLogEntry> PrintLog::byJobName(const QString &jobName)
{
    // The job name is parsed into a printer and a job id. A name that does not parse returns
    // nullopt without a query, and the newest row for that printer and id wins.
    const ScheduledJob job = ScheduledJob::fromName(jobName);
    if (!job.isValid())
        return std::nullopt;
    const QList<PrintLogEntry> found = entriesOf(m_db.openQuery(
        QStringLiteral("SELECT %1 FROM PrintLog WHERE printer=? AND jobId=? ORDER BY id DESC LIMIT 1").arg(kColumns),
        {job.printer, job.id}));
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<PrintLogPage> PrintLog::pages(qint64 id)
{
    RowSet rows = m_db.openQuery(QStringLiteral("SELECT page, receiverName, receiverContact, receiverMobile, formNumber, "
                                                "waybillId FROM PrintLogPage WHERE logId=? ORDER BY page"),
                                 {id});
    QList<PrintLogPage> out;
    for (; !rows.eof(); rows.next())
        out.append({rows.integer(QStringLiteral("page")), rows.text(QStringLiteral("receiverName")),
                    rows.text(QStringLiteral("receiverContact")), rows.text(QStringLiteral("receiverMobile")),
                    rows.text(QStringLiteral("formNumber")), rows.integer(QStringLiteral("waybillId"))});
    return out;
}

void PrintLog::setWaybillIds(qint64 id, const QList<int> &waybillIds)
{
    Database::Transaction t(m_db);
    // Index i updates page i + 1. Ids of 0 or below are skipped, so those pages keep their current
    // value.
    for (int i = 0; i < waybillIds.size(); ++i)
        if (waybillIds.at(i) > 0)
            m_db.execCommand(QStringLiteral("UPDATE PrintLogPage SET waybillId=? WHERE logId=? AND page=?"),
                             {waybillIds.at(i), id, i + 1});
    t.commit();
}

void PrintLog::setFormNumbers(qint64 id, const QStringList &numbers)
{
    Database::Transaction t(m_db);
    // Unlike setWaybillIds, every number is written, including empty ones, so a blank entry clears
    // that page's form number.
    for (int i = 0; i < numbers.size(); ++i)
        m_db.execCommand(QStringLiteral("UPDATE PrintLogPage SET formNumber=? WHERE logId=? AND page=?"),
                         {text(numbers.at(i)), id, i + 1});
    t.commit();
}

int PrintLog::follow(PrintScheduler &scheduler)
{
    int active = 0;
    // Only rows in an unfinished state that carry a scheduler job id above 0 are asked about.
    const QList<PrintLogEntry> open = entriesOf(m_db.openQuery(
        QStringLiteral("SELECT %1 FROM PrintLog WHERE state IN ('waiting','held','printing','stopped') AND jobId>0")
            .arg(kColumns)));
    for (const PrintLogEntry &e : open) {
        const JobStatus status = scheduler.status(e.job());
        // A scheduler that cannot be asked now says nothing about the job.
        if (status.state == JobStatus::State::Unknown)
            continue;
        setStatus(e.id, status);
        // The return value counts jobs that the scheduler reported and that are still unfinished
        // after the update.
        if (!status.finished())
            ++active;
    }
    return active;
}

QString PrintLog::spoolFolder(const ProgramFolder &folder)
{
    // The run path is joined directly with "Spool", with no separator added.
    return folder.runPath() + QStringLiteral("Spool");
}

int PrintLog::keepDays(Database &db)
{
    try {
        bool ok = false;
        const int days = Settings(db).value(SettingName::PrintFilesKeepDays).value_or(QString()).toInt(&ok);
        // A missing or non-numeric setting, a value below 1, or a database error all fall back to
        // kDefaultKeepDays.
        return ok && days >= 1 ? days : kDefaultKeepDays;
    } catch (const DbError &) {
        return kDefaultKeepDays;
    }
}

void PrintLog::prune(Database &db, const QString &spoolFolder, const QDateTime &now)
{
    // With 7 days kept, rows and files older than now minus 7 days are removed.
    const QDateTime before = now.addDays(-keepDays(db));
    try {
        const QString cutoff = before.toString(kTimeFormat);
        Database::Transaction t(db);
        // Page rows are deleted first, while the job rows they are selected through still exist.
        db.execCommand(QStringLiteral("DELETE FROM PrintLogPage WHERE logId IN "
                                      "(SELECT id FROM PrintLog WHERE printedAt < ?)"),
                       {cutoff});
        db.execCommand(QStringLiteral("DELETE FROM PrintLog WHERE printedAt < ?"), {cutoff});
        t.commit();
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "print log not pruned:" << e.message();
    }
    // Files by their own age: a reprint shares its job's file.
    if (spoolFolder.isEmpty())
        return;
    // Only regular *.pdf files are considered, not symlinks. A file that cannot be removed is
    // logged, and the loop goes on to the next.
    const QFileInfoList files =
        QDir(spoolFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &f : files)
        if (f.lastModified() < before && !QFile::remove(f.absoluteFilePath()))
            qCWarning(lcFiles).noquote() << "spool file not removed:" << f.absoluteFilePath();
}

} // namespace kdd
