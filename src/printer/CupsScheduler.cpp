/*
 * Sends print documents to CUPS through libcups and asks it about the jobs. submit opens the spool
 * file, builds the option list and a private connection, creates a job, then streams the PDF in 64
 * KiB pieces between a start-document and a finish-document call. Once the job exists, every
 * failure closes that connection and cancels the job before throwing. status asks CUPS for one
 * job's attributes and folds state, pages done and reasons into a JobStatus. cancel reads the
 * status, cancels only an unfinished job, then reads it again.
 */
#include "CupsScheduler.h"

#include "core/util/Log.h"

#include <QFile>

#include <cups/cups.h>

#include <memory>

namespace kdd {

namespace {

QString lastCupsError()
{
    const char *text = cupsLastErrorString();
    // A null or empty libcups error text falls back to a fixed message, so a SchedulerError still
    // carries some reason.
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("打印服务没有回答");
}

// A connection of its own for one document, so that a document abandoned
// half-way can be dropped without disturbing other requests.
struct Connection
{
    http_t *http = nullptr;
    Connection()
    {
        // Connects to the configured CUPS server and port with its encryption setting, in blocking
        // mode with a 30000 ms timeout.
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};

struct Options
{
    int count = 0;
    cups_option_t *list = nullptr;
    // Frees what cupsAddOption built, also when submit throws half-way.
    ~Options() { cupsFreeOptions(count, list); }
};

struct Response
{
    ipp_t *ipp = nullptr;
    ~Response() { ippDelete(ipp); }
};

JobStatus::State stateOf(int ippState)
{
    switch (ippState) {
    case IPP_JSTATE_PENDING: return JobStatus::State::Waiting;
    case IPP_JSTATE_HELD: return JobStatus::State::Held;
    case IPP_JSTATE_PROCESSING: return JobStatus::State::Printing;
    case IPP_JSTATE_STOPPED: return JobStatus::State::Stopped;
    case IPP_JSTATE_CANCELED: return JobStatus::State::Cancelled;
    case IPP_JSTATE_ABORTED: return JobStatus::State::Aborted;
    case IPP_JSTATE_COMPLETED: return JobStatus::State::Done;
    // Any value outside the seven IPP job states gives Unknown; cancel reads Unknown as no answer.
    default: return JobStatus::State::Unknown;
    }
}

void cancelQuietly(const ScheduledJob &job)
{
    // A status above IPP_STATUS_OK_CONFLICTING is an error. It is only logged here, because the
    // caller throws its own error right after.
    if (cupsCancelJob2(CUPS_HTTP_DEFAULT, job.printer.toUtf8().constData(), job.id, 0) > IPP_STATUS_OK_CONFLICTING)
        qCWarning(lcFiles).noquote() << "cancelling" << job.name() << "failed:" << lastCupsError();
}

} // namespace

ScheduledJob CupsScheduler::submit(const SpoolDocument &document, const KeepGoing &keepGoing)
{
    QFile file(document.file);
    if (!file.open(QIODevice::ReadOnly))
        throw SchedulerError(QStringLiteral("无法读取打印文件：%1").arg(file.errorString()));

    Options options;
    // cupsAddOption returns the new count, which must be stored back for the next call.
    for (const auto &[name, value] : document.options)
        options.count = cupsAddOption(name.constData(), value.constData(), options.count, &options.list);

    Connection connection;
    if (!connection.http)
        throw SchedulerError(QStringLiteral("无法连接打印服务（CUPS）：%1").arg(lastCupsError()));

    const QByteArray printer = document.printer.toUtf8();
    const QByteArray title = document.title.toUtf8();
    ScheduledJob job;
    job.printer = document.printer;
    job.pages = document.pages;
    job.id = cupsCreateJob(connection.http, printer.constData(), title.constData(), options.count, options.list);
    // A job id of zero or less means no job was created, so there is nothing to cancel yet.
    if (job.id <= 0)
        throw SchedulerError(lastCupsError());

    // From here a failure must not leave a half-sent job waiting: it is
    // cancelled, so nothing of it can print when the queue moves on.
    const auto abandon = [&](const QString &why) {
        // The streaming request is closed before the cancel goes out on the default connection.
        // Nulling http keeps ~Connection from closing it a second time.
        httpClose(connection.http);
        connection.http = nullptr;
        cancelQuietly(job);
        throw SchedulerError(why, job);
    };
    // HTTP_STATUS_CONTINUE means CUPS waits for document data. The final 1 marks this as the job's
    // last document.
    if (cupsStartDocument(connection.http, printer.constData(), job.id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        abandon(lastCupsError());

    // The document is streamed: only this buffer of it is in memory.
    static constexpr qint64 kChunk = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        // Checked before each piece, so a cancel takes effect within one 64 KiB write.
        if (keepGoing && !keepGoing())
            abandon(QStringLiteral("打印已取消"));
        const qint64 n = file.read(buffer.get(), kChunk);
        if (n < 0)
            abandon(QStringLiteral("无法读取打印文件：%1").arg(file.errorString()));
        if (n == 0)
            break;
        if (cupsWriteRequestData(connection.http, buffer.get(), size_t(n)) != HTTP_STATUS_CONTINUE)
            abandon(lastCupsError());
    }
    if (cupsFinishDocument(connection.http, printer.constData()) > IPP_STATUS_OK_CONFLICTING)
        abandon(lastCupsError());
    return job;
}

JobStatus CupsScheduler::status(const ScheduledJob &job)
{
    JobStatus result;
    // An invalid job gives a default JobStatus without asking CUPS.
    if (!job.isValid())
        return result;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // The job is addressed by its id, e.g. id 42 gives a job-uri ending in /jobs/42.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job.id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-impressions-completed", "job-state-reasons",
                                         "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    // cupsDoRequest consumes the request; the answer is owned by Response, which deletes it on
    // every return.
    Response response{cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")};
    if (!response.ipp || ippGetStatusCode(response.ipp) > IPP_STATUS_OK_CONFLICTING) {
        result.reason = lastCupsError();
        return result;
    }
    if (ipp_attribute_t *a = ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM))
        result.state = stateOf(ippGetInteger(a, 0));
    if (ipp_attribute_t *a = ippFindAttribute(response.ipp, "job-impressions-completed", IPP_TAG_INTEGER))
        result.pagesCompleted = ippGetInteger(a, 0);
    QString message;
    if (ipp_attribute_t *a = ippFindAttribute(response.ipp, "job-printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(a, 0, nullptr));
    QStringList reasons;
    if (ipp_attribute_t *a = ippFindAttribute(response.ipp, "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            const QString r = QString::fromUtf8(ippGetString(a, i, nullptr));
            // These two keywords say nothing went wrong, so they are left out of the reason.
            if (r != QLatin1String("none") && r != QLatin1String("job-completed-successfully"))
                reasons << r;
        }
    }
    // Message "Paper jam" with reasons media-jam and cover-open gives "Paper jam（media-jam,
    // cover-open）". With no message the reasons alone are joined; with no reasons the message
    // stands alone.
    result.reason = message.isEmpty() ? reasons.join(QStringLiteral(", "))
                                      : (reasons.isEmpty() ? message : message + QStringLiteral("（")
                                                                           + reasons.join(QStringLiteral(", "))
                                                                           + QStringLiteral("）"));
    return result;
}

JobStatus CupsScheduler::cancel(const ScheduledJob &job)
{
    if (!job.isValid())
        throw SchedulerError(QStringLiteral("没有这个打印任务"));
    const JobStatus before = status(job);
    // A job that has already ended is returned as it is, without a cancel request.
    if (before.finished())
        return before;
    if (cupsCancelJob2(CUPS_HTTP_DEFAULT, job.printer.toUtf8().constData(), job.id, 0) > IPP_STATUS_OK_CONFLICTING)
        throw SchedulerError(lastCupsError(), job);
    JobStatus after = status(job);
    // When the second query gives no state, the earlier status is kept with its state set to
    // Cancelled.
    if (after.state == JobStatus::State::Unknown) {
        after = before;
        after.state = JobStatus::State::Cancelled;
    }
    return after;
}

} // namespace kdd
