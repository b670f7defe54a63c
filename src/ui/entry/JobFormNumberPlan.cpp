/*
 * Plans a job's consecutive form numbers before anything prints. A plan the numbers refuse stops
 * the job and tells the seller, while a database error is only logged, closes the connection and
 * lets the job go on.
 */
#include "JobFormNumberPlan.h"

#include "core/batch/JobFormNumbers.h"
#include "core/storage/Database.h"
#include "core/util/Log.h"
#include "ui/services/Messages.h"

#include <QLabel>

namespace kdd::ui {

bool planJobFormNumbers(JobFormNumbers &numbers, int pages, Database &db, QLabel *label, QWidget *parent)
{
    try {
        if (!numbers.plan(pages)) {
            label->setText(numbers.problem());
            Messages::warn(numbers.problem(), QStringLiteral("快递单单号"), parent);
            return false;
        }
    } catch (const DbError &e) {
        qCWarning(lcUi, "form numbers not read: %s", qUtf8Printable(e.message()));
        db.close();
    }
    label->setText(numbers.rangeText());
    return true;
}

} // namespace kdd::ui
