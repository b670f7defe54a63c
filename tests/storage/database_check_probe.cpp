// Runs the start-up database check on one file and prints what it found
// ("<problem number> <readable 0/1>"). The data-safety test runs it as
// another user, for whom the files it prepared are read-only.
#include "core/storage/DatabaseCheck.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const kdd::DatabaseCheck check = kdd::DatabaseCheck::run(QString::fromLocal8Bit(argv[1]));
    QTextStream(stdout) << int(check.problem) << ' ' << (check.readable ? 1 : 0) << '\n';
    return 0;
}
