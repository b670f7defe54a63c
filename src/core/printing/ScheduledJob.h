#pragma once

#include <QString>

namespace kdd {

// A job the system's print scheduler accepted, named as the scheduler's
// own tools name it (lpstat -o: "<printer>-<number>").
struct ScheduledJob
{
    QString printer;
    int id = 0;
    int pages = 0;          // pages in the document sent
    QString spoolFile;      // the document as sent, kept for reprinting
    QString options;        // the scheduler options sent, one "name=value" a line

    bool isValid() const { return id > 0 && !printer.isEmpty(); }
    QString name() const { return printer + QLatin1Char('-') + QString::number(id); }
    // "已送出打印任务 LQ630K-42（200 页）"; empty when not valid.
    QString submittedText() const;
    // Splits "<printer>-<number>" (a printer's name may hold '-').
    static ScheduledJob fromName(const QString &name);
};

// Where a job stands in the scheduler.
struct JobStatus
{
    enum class State {
        Unknown,     // the scheduler no longer knows the job, or cannot be asked
        Waiting,     // pending: the queue is paused or busy with other jobs
        Held,
        Printing,
        Stopped,     // the printer stopped it (reason says why)
        Cancelled,
        Aborted,     // the scheduler gave up on it
        Done,
    };
    State state = State::Unknown;
    int pagesCompleted = 0;   // job-impressions-completed
    QString reason;           // the scheduler's words (job-printer-state-message, job-state-reasons)

    bool finished() const
    {
        return state == State::Cancelled || state == State::Aborted || state == State::Done;
    }
};

} // namespace kdd
