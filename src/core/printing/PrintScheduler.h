#pragma once

#include "PrintDevice.h"
#include "ScheduledJob.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace kdd {

// A document ready for the scheduler: a finished spool file and what the
// printer set-up dialog chose for it.
struct SpoolDocument
{
    QString printer;
    QString title;
    QString file;                                // PDF
    int pages = 0;
    QList<QPair<QByteArray, QByteArray>> options; // name, value

    // The options as ScheduledJob::options keeps them, and back.
    QString optionLines() const;
    void setOptionLines(const QString &lines);
};

// The scheduler refused, lost or could not take the job. reason is the
// scheduler's own text; job is set when the job existed (it was cancelled
// again so that nothing of it prints).
class SchedulerError : public PrintError
{
public:
    SchedulerError(const QString &reason, const ScheduledJob &job = {})
        : PrintError(reason), m_reason(reason), m_job(job) {}
    const QString &reason() const { return m_reason; }
    const ScheduledJob &job() const { return m_job; }

private:
    QString m_reason;
    ScheduledJob m_job;
};

// The system's print scheduler: the one place a document is handed over,
// its job followed and cancelled. CUPS here; another platform's spooler
// (the Windows job API) is another implementation of this class.
class PrintScheduler
{
public:
    // Asked between parts of the document being sent; false stops.
    using KeepGoing = std::function<bool()>;

    virtual ~PrintScheduler() = default;

    // Creates the job, sends the document and closes it, checking every
    // step. Throws SchedulerError with the scheduler's reason when the job
    // was not accepted; when keepGoing says stop after the job was created,
    // the job is cancelled in the scheduler and SchedulerError names it.
    virtual ScheduledJob submit(const SpoolDocument &document, const KeepGoing &keepGoing = {}) = 0;
    virtual JobStatus status(const ScheduledJob &job) = 0;
    // Cancels the job; the status tells how many pages the printer took.
    // Throws SchedulerError when the scheduler refuses.
    virtual JobStatus cancel(const ScheduledJob &job) = 0;
};

} // namespace kdd
