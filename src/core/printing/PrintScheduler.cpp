/*
 * Converts a document's scheduler options to and from the text ScheduledJob::options keeps, one
 * "name=value" a line. It also builds the message shown once a job is sent, and splits a scheduler
 * job name back into its printer and job number.
 */
#include "PrintScheduler.h"

namespace kdd {

QString SpoolDocument::optionLines() const
{
    QStringList lines;
    for (const auto &[name, value] : options)
        lines << QString::fromUtf8(name) + QLatin1Char('=') + QString::fromUtf8(value);
    return lines.join(QLatin1Char('\n'));
}

void SpoolDocument::setOptionLines(const QString &lines)
{
    options.clear();
    // Empty lines are skipped. A line without '=', or one starting with it (an empty name), is
    // dropped. Only the first '=' splits, so a value may hold more.
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            options.append({line.left(eq).toUtf8(), line.mid(eq + 1).toUtf8()});
    }
}

QString ScheduledJob::submittedText() const
{
    if (!isValid())
        return {};
    return QStringLiteral("已送出打印任务 %1（%2 页）").arg(name()).arg(pages);
}

ScheduledJob ScheduledJob::fromName(const QString &name)
{
    ScheduledJob job;
    // The last dash splits, so "LQ-630K-42" gives printer "LQ-630K" and id 42. A name with no
    // dash, a leading dash, or a number of 0 or less gives an invalid job.
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0)
        return job;
    bool ok = false;
    const int id = name.mid(dash + 1).toInt(&ok);
    if (!ok || id <= 0)
        return job;
    job.printer = name.left(dash);
    job.id = id;
    return job;
}

} // namespace kdd
