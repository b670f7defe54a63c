#pragma once

#include "PrintLog.h"
#include "ScheduledJob.h"

namespace kdd {

class Database;
class PrintScheduler;

// "从第 N 张重打": pages from..to (1-based, inclusive) of a logged job sent
// again, exactly as they were, from the job's kept spool file, on its own
// printer or another one. The new job is logged as a reprint of the old
// one, with the receivers of those pages. Throws PrintError with a Chinese
// text (no file kept, pages out of range) or SchedulerError with the
// scheduler's reason. numbers, when given, are the form numbers the pages
// go onto now (one per page), for the log.
ScheduledJob reprintPages(Database &db, PrintScheduler &scheduler, const PrintLogEntry &original, int from, int to,
                          const QString &printer = {}, const QStringList &numbers = {});

} // namespace kdd
