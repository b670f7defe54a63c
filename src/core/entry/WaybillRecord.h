#pragma once

#include "WaybillStore.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kdd {

class Database;
class WaybillDraft;

// The record flow of the waybill being edited: saving it (a new row, or the
// row it was saved to), saving it as a new one, starting a new one and
// reopening a saved one. Where the seller must decide, a step returns the
// question instead of asking; the caller asks and calls the step again with
// the answer. The texts of the results are the ones the seller is shown.
class WaybillRecord
{
public:
    explicit WaybillRecord(Database &db);

    enum class Question {
        None,
        SaveHistoryAsNew,   // a waybill opened from the history cannot change
        CorrectDate,        // its date is not today's
    };
    // The answers given so far; an unanswered question is asked.
    struct Answers
    {
        std::optional<bool> saveHistoryAsNew;
        std::optional<bool> correctDate;
        void give(Question question, bool yes);
    };

    struct SaveResult
    {
        enum class Status {
            Saved,        // written; message says which way
            Unchanged,    // saved already, nothing written
            Asking,       // question must be answered first
            Declined,     // the seller said no: nothing changed
            Failed,       // not written; message says why (may be empty)
        };
        Status status = Status::Unchanged;
        Question question = Question::None;
        QString text;    // the question or the message
        bool asksQuestionIcon = false;   // the question is a question, not a notice
    };

    // Saves the draft as it stands; today decides whether a waybill from the
    // history keeps its date. On success the draft is saved, with its row.
    SaveResult save(WaybillDraft &draft, const QDate &today, const Answers &answers = {});

    // "复制": the saved waybill becomes a new unsaved one. The message when
    // there is nothing to copy (never saved), empty otherwise.
    static QString saveAsNew(WaybillDraft &draft);

    // "新建": the receiver, goods, fees and number are emptied, the sender
    // stays, the date is today.
    static void startNew(WaybillDraft &draft, const QDate &today);

    // A saved row's texts, nullopt when there is no such row. Throws DbError.
    std::optional<WaybillTexts> load(int recordId);
    // The draft shows the saved row: its texts (the template must already
    // be the row's), opened from the history, saved, unchanged.
    static void reopened(WaybillDraft &draft, const WaybillTexts &texts, int recordId);

    static QString historyQuestion();
    static QString dateQuestion(const QDate &today);
    static QString failedMessage();

private:
    Database &m_db;
};

} // namespace kdd
