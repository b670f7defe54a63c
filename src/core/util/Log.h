#pragma once

#include <QLoggingCategory>

namespace kdd {

// Categories of the program's own log lines (see LogFile).
// Database failures: the SQLite error text and the statement with its
// placeholders. Never bound values: they hold the sellers' customers.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
// Files the program reads and writes: INI files, layouts.
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
// Windows: a failure the window passes over without a message.
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace kdd
