/*
 * Defines the three logging categories whose "kdd." prefix LogFile filters on.
 */
#include "Log.h"

namespace kdd {

Q_LOGGING_CATEGORY(lcDb, "kdd.db")
Q_LOGGING_CATEGORY(lcFiles, "kdd.files")
Q_LOGGING_CATEGORY(lcUi, "kdd.ui")

} // namespace kdd
