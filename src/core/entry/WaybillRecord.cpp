/*
 * Drives saving, copying, starting and reopening a WaybillDraft against the database through
 * WaybillStore. save is a repeatable step: when a decision is needed it returns Asking with the
 * question text, and the caller records the reply with Answers::give and calls save again with the
 * same Answers. Every step sets the draft's recordId, isSaved and fromHistory, which decide what
 * the next save does.
 */
#include "WaybillRecord.h"

#include "WaybillDraft.h"
#include "WaybillRules.h"
#include "core/storage/Database.h"
#include "core/util/Log.h"

namespace kdd {

WaybillRecord::WaybillRecord(Database &db) : m_db(db)
{
}

void WaybillRecord::Answers::give(Question question, bool yes)
{
    // A question other than these two, such as Question::None, is ignored.
    if (question == Question::SaveHistoryAsNew)
        saveHistoryAsNew = yes;
    else if (question == Question::CorrectDate)
        correctDate = yes;
}

QString WaybillRecord::historyQuestion()
{
    return QStringLiteral("该单据来自历史单据，历史单据不能修改！\n另存为新单据吗？");
}

QString WaybillRecord::dateQuestion(const QDate &today)
{
    return QStringLiteral("票据的日期与当前日期不符！\n修正为当前日期吗？(修正后日期：") + today.toString(Qt::ISODate)
        + QStringLiteral(")");
}

QString WaybillRecord::failedMessage()
{
    return QStringLiteral("有可能是某项数据太长或含有非法字符!");
}

WaybillRecord::SaveResult WaybillRecord::save(WaybillDraft &draft, const QDate &today, const Answers &answers)
{
    SaveResult result;
    // Questions come in a fixed order. A history draft dated other than today, with empty Answers,
    // is asked SaveHistoryAsNew first. Answering yes brings CorrectDate next, and a third call
    // then writes the row.
    if (draft.fromHistory) {
        if (!answers.saveHistoryAsNew) {
            result.status = SaveResult::Status::Asking;
            result.question = Question::SaveHistoryAsNew;
            result.text = historyQuestion();
            return result;
        }
        if (!*answers.saveHistoryAsNew) {
            result.status = SaveResult::Status::Declined;
            return result;
        }
        if (WaybillRules::sendDate(draft) != today) {
            if (!answers.correctDate) {
                result.status = SaveResult::Status::Asking;
                result.question = Question::CorrectDate;
                result.text = dateQuestion(today);
                result.asksQuestionIcon = true;
                return result;
            }
            // A "no" keeps the draft's own date but still saves it as a new row.
            if (*answers.correctDate)
                WaybillRules::setSendDate(draft, today);
        }
        // Saved as a new row: the history row stays as it was printed.
        draft.recordId = -1;
        draft.isSaved = false;
    }
    // A non-history draft that is already saved returns the default Unchanged status without
    // writing.
    if (draft.isSaved)
        return result;

    const WaybillTexts texts = draft.toTexts();
    bool updated = false;
    try {
        WaybillStore store(m_db);
        // Only a positive recordId tries an update. An update that changes no row falls through to
        // insert.
        if (draft.recordId > 0)
            updated = store.update(draft.recordId, texts) > 0;
        // A row deleted in the history meanwhile is written anew rather
        // than lost.
        if (!updated)
            draft.recordId = store.insert(texts);
    } catch (const DbError &e) {
        qCWarning(lcDb, "waybill not saved: %s", qUtf8Printable(e.message()));
        // recordId is reset to -1 unless the update had gone through, so the next try inserts a
        // new row.
        if (!updated)
            draft.recordId = -1;
        result.status = SaveResult::Status::Failed;
        // A lock held by another program is no fault of what was typed:
        // say so; the waybill stays as it is for the next try.
        result.text = e.busy() ? DbError::busyMessage() : failedMessage();
        return result;
    }
    result.status = SaveResult::Status::Saved;
    result.text = updated ? QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击[复制]按钮）！ ")
                          : QStringLiteral("新快递单保存成功！ ");
    // A later save of the same draft returns Unchanged until it is edited again, and then takes
    // the update path without asking the history question.
    draft.isSaved = true;
    draft.fromHistory = false;
    return result;
}

QString WaybillRecord::saveAsNew(WaybillDraft &draft)
{
    // -1 marks a draft never saved, so there is no row to copy away from.
    if (draft.recordId == -1)
        return QStringLiteral("未保存单据不需要复制即为一张新单！");
    draft.fromHistory = false;
    draft.recordId = -1;
    draft.isSaved = false;
    return {};
}

void WaybillRecord::startNew(WaybillDraft &draft, const QDate &today)
{
    WaybillRules::clearForNew(draft, today);
}

std::optional<WaybillTexts> WaybillRecord::load(int recordId)
{
    // An empty hash means no such row. A DbError from the store reaches the caller.
    const QHash<QString, QString> row = WaybillStore(m_db).load(recordId);
    if (row.isEmpty())
        return std::nullopt;
    return WaybillStore::opened(row);
}

void WaybillRecord::reopened(WaybillDraft &draft, const WaybillTexts &texts, int recordId)
{
    // A row without a readable date keeps the date the draft had.
    const QDate before = WaybillRules::sendDate(draft);
    draft.restore(texts);
    const QDate saved = WaybillRules::sendDate(draft);
    // The fallback order is the saved date, then the draft's previous date, then the system's
    // current date.
    WaybillRules::setSendDate(draft, saved.isValid() ? saved : before.isValid() ? before : QDate::currentDate());
    draft.recordId = recordId;
    // The flags are set after setSendDate, so a setText that unsaves the draft cannot leave it
    // unsaved.
    draft.fromHistory = true;
    draft.isSaved = true;
}

} // namespace kdd
