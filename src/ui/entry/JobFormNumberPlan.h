#pragma once

class QLabel;
class QWidget;

namespace kdd {
class Database;
class JobFormNumbers;
} // namespace kdd

namespace kdd::ui {

// Plans the form numbers of a batch or copies job of pages pages and shows
// the range ("本批单号：…") in label. False when the job must not print (a pad
// that runs out, a number breaking the rule): the seller has been told why.
// Numbers that cannot be read never stop a print: the forms carry none.
bool planJobFormNumbers(JobFormNumbers &numbers, int pages, Database &db, QLabel *label, QWidget *parent);

} // namespace kdd::ui
