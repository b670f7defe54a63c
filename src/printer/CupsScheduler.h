#pragma once

#include "core/printing/PrintScheduler.h"

namespace kdd {

// The print scheduler of Linux (and macOS): jobs go to CUPS through
// libcups, one IPP request per step, each step's answer checked.
class CupsScheduler : public PrintScheduler
{
public:
    ScheduledJob submit(const SpoolDocument &document, const KeepGoing &keepGoing = {}) override;
    JobStatus status(const ScheduledJob &job) override;
    JobStatus cancel(const ScheduledJob &job) override;
};

} // namespace kdd
