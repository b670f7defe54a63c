#pragma once

#include "core/printing/ScheduledJob.h"

#include <QString>
#include <QStringList>

namespace kdd {

class Database;
class PrintScheduler;
struct PrintLogEntry;

// A reprint after a jam puts the pages on other forms.
struct RenumberedReprint
{
    ScheduledJob job;
    QStringList numbers;   // the forms the pages go onto, empty when not renumbered
    int renumbered = 0;    // saved waybills that took their new number
};

// "从第 N 张重打" with form numbers: pages from..to of a logged job again
// (reprintPages), onto forms numbered from firstNumber, the number on the
// first form now in the printer (a jam wastes forms). The numbers are
// checked against the template's rule before anything is sent; once the
// scheduler accepts the job, the template's next number moves past them
// and the saved waybills of those pages take their new numbers (no new
// rows). An empty firstNumber reprints without renumbering; a number for
// a template that cannot renumber is refused. Throws PrintError (a number
// that breaks the rule,
// the pad runs out, pages out of range, no file kept), SchedulerError,
// DbError (reading the numbering).
// Whether a reprint of the template's pages can go onto other numbers:
// the template numbers its forms, and the numbers are pre-printed on them
// (a template that prints the number itself has it in the kept document,
// so its reprint carries the numbers it printed). why says why not.
bool canRenumberReprint(Database &db, int templateId, QString *why = nullptr);

RenumberedReprint reprintRenumbered(Database &db, PrintScheduler &scheduler, const PrintLogEntry &original, int from,
                                    int to, const QString &printer, const QString &firstNumber);

} // namespace kdd
