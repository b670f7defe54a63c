#pragma once

#include "ScheduledJob.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kdd {

class Database;
class PrintScheduler;
class ProgramFolder;

namespace SettingName {
// configtable: days the print log keeps its rows and the documents sent
// (for reprinting).
inline const QString PrintFilesKeepDays = QStringLiteral("打印文件保留天数");
} // namespace SettingName

// What a job printed.
enum class PrintKind { Single, Batch, Copies, TestPage, Reprint };
// "单张", "批量", "多份", "测试页", "重打".
QString printKindText(PrintKind kind);

// What each page of a job holds, so the seller can see after a jam which
// form carries whom. Further per-page data (form numbers) belongs here.
struct PrintLogPage
{
    int page = 0;          // 1-based
    QString name;          // the receiver's company (or name)
    QString contact;
    QString mobile;
    QString formNumber;    // the number pre-printed on the form it went onto
    int waybillId = 0;     // the saved waybill (流水号) the page became, 0 when none
};

// One job of the print log (打印记录).
struct PrintLogEntry
{
    // The log's own states: the scheduler's, plus a job it never accepted.
    enum class State { Waiting, Held, Printing, Stopped, Cancelled, Aborted, Done, Refused, Unknown };

    qint64 id = 0;
    QDateTime printedAt;
    QString printer;
    int jobId = 0;            // 0 when the scheduler did not accept it
    int templateId = 0;
    QString templateName;
    PrintKind kind = PrintKind::Single;
    int pages = 0;
    State state = State::Waiting;
    QString reason;           // the printer's or the scheduler's words
    int pagesCompleted = 0;
    QString spoolFile;        // the document as sent, while it is kept
    QString jobOptions;       // the scheduler options it was sent with
    qint64 reprintOf = 0;     // the logged job this one reprints pages of

    ScheduledJob job() const;
    QString jobName() const { return jobId > 0 ? job().name() : QString(); }
    // Still to follow in the scheduler.
    bool active() const { return state == State::Waiting || state == State::Held || state == State::Printing
                                 || state == State::Stopped; }
    static State stateOf(const JobStatus &status);
    // The state for the seller ("等待打印", "已完成", …).
    QString stateText() const;
};

// The print log table: every job sent to a printer, its pages' receivers
// and the state followed from the scheduler. Writes are single
// transactions; a log that cannot be written never stops a print (the
// caller logs the failure and goes on).
class PrintLog
{
public:
    // Spool files and rows older than this many days go (setting
    // SettingName::PrintFilesKeepDays).
    static constexpr int kDefaultKeepDays = 7;

    explicit PrintLog(Database &db);

    // Stores the job and its pages in one transaction; returns its id.
    // Throws DbError.
    qint64 record(const PrintLogEntry &entry, const QList<PrintLogPage> &pages = {});
    void setStatus(qint64 id, const JobStatus &status);

    // Newest first.
    QList<PrintLogEntry> recent(int limit = 1000);
    std::optional<PrintLogEntry> entry(qint64 id);
    // The newest job of that scheduler name ("<printer>-<number>").
    std::optional<PrintLogEntry> byJobName(const QString &jobName);
    QList<PrintLogPage> pages(qint64 id);
    // The saved waybills the job's pages became, page by page from page 1
    // (ids of 0 are passed over).
    void setWaybillIds(qint64 id, const QList<int> &waybillIds);
    // A reprint put the pages on other forms: their numbers, page by page
    // from page 1.
    void setFormNumbers(qint64 id, const QStringList &numbers);

    // Asks the scheduler about every job still active and stores what it
    // says; returns how many are still active.
    int follow(PrintScheduler &scheduler);

    // Where the documents sent to printers are kept: Spool/ in the program
    // folder (owner-only).
    static QString spoolFolder(const ProgramFolder &folder);
    // The days spool files and rows are kept (setting, default 7).
    static int keepDays(Database &db);
    // Removes rows older than keepDays and their spool files, and any file
    // in spoolFolder older than that. Never throws: it runs beside prints.
    static void prune(Database &db, const QString &spoolFolder, const QDateTime &now = QDateTime::currentDateTime());

private:
    Database &m_db;
};

} // namespace kdd
