#pragma once

#include "ImportColumns.h"

#include <QString>

#include <functional>

namespace kdd {

class Database;
struct SheetText;

// What the user ticked and chose in the import window.
struct ImportOptions
{
    ImportScene scene = ImportScene::AddressBook;
    QString batchGroup;              // "批打分组->" (batch scene)
    bool judgeRepeated = true;       // "判断重复"
    bool byName = true;              // "单位全称"
    bool byContact = true;           // "联系人"
    bool byPhone = true;             // "联系电话"
    bool alertOnDuplicate = false;   // "发现重复记录弹出提示确认"
    bool orderIdOn = false;          // "订单号"
    bool memberIdOn = false;         // "会员名"
};

// A Yes/No question the import asks; the window shows it, the command line
// answers it itself.
struct ImportQuestion
{
    enum class Kind { NoCriteria, FillUnitFromContact, Duplicate };
    Kind kind;
    QString text;
    QString caption;
};

struct ImportResult
{
    enum class Outcome {
        Done,              // rows were read (possibly none added)
        Declined,          // a question was answered No
        NoUnitOrContact,   // neither a unit nor a contact column
        Failed,            // the database refused to store what was added
        Stopped,           // the user stopped it; the rows added so far stay
    };
    Outcome outcome = Outcome::Done;
    int added = 0;
    int skipped = 0;      // duplicates, invalid rows and rows that failed
    int duplicates = 0;
    int invalid = 0;
    int failed = 0;
    QString summary;      // the summary text (also in the log's INFO)
    QString problem;      // Failed: what went wrong
    bool logWritten = true;
};

// Adds the rows of a sheet to the address book or to a batch list, as the
// import window does: invalid rows and duplicates skipped and logged, rows
// that fail logged as errors. Duplicates are found in memory (the table's
// rows read once, and every row added by this import), so a large import
// does not search the table once per row; when another program committed
// rows meanwhile (the same file imported twice at once), the table is read
// again under the next batch's write lock, so those rows count too.
//
// Rows are committed in batches of a few hundred, and before every
// question, so a crash or a kill keeps whole rows already committed and no
// half-written one, and no write lock is held while the user reads a
// question. Run again with "判断重复" ticked, the import skips the rows a
// broken run already stored.
class PartyImporter
{
public:
    using Ask = std::function<bool(const ImportQuestion &)>;
    using Status = std::function<void(const QString &)>;
    using Progress = std::function<void(int value, int maximum)>;
    // Asked before each row: true stops the import there.
    using StopRequested = std::function<bool()>;

    static const QString AllLists;          // "全部列表"
    static constexpr int BatchSize = 500;

    PartyImporter(Database &db, QString logPath);

    void setAsk(Ask ask) { m_ask = std::move(ask); }
    void setStatus(Status status) { m_status = std::move(status); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setStopRequested(StopRequested stop) { m_stop = std::move(stop); }

    ImportResult run(const SheetText &sheet, ColumnMatch match, const ImportOptions &options);

    // The texts of the import, for the window and the tests.
    static QString duplicateQuestion(const QString &unit, const QString &contact, bool byContact);
    static QString summaryText(int added, int skipped, int unreadFormulas);

private:
    bool ask(ImportQuestion::Kind kind, const QString &text, const QString &caption);
    void status(const QString &text);

    Database &m_db;
    QString m_logPath;
    Ask m_ask;
    Status m_status;
    Progress m_progress;
    StopRequested m_stop;
};

} // namespace kdd
