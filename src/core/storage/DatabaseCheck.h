#pragma once

#include <QString>

namespace kdd {

class ProgramFolder;

// What the program can do with its database file, found out at start
// before any window needs it. The file is read through SQLite only: any
// other descriptor on it would, once closed, drop the POSIX locks SQLite
// holds for the process's connections.
struct DatabaseCheck
{
    enum class Problem {
        None,
        Missing,          // no such file
        Unreadable,       // not a file, or no permission to read it
        Damaged,          // not an SQLite database, cut short or broken inside
        ReadOnlyFolder,   // the folder cannot be written: SQLite keeps its -wal/-shm files there
        ReadOnlyFile,     // the file cannot be written
        CannotOpen,       // anything else SQLite refused (locked, I/O error)
        Server,           // the database server refused or cannot be reached (detail says which)
    };

    Problem problem = Problem::None;
    // The data could be read (with a read-only problem the program can
    // still show and print, but not save).
    bool readable = false;
    QString path;
    QString detail;       // SQLite's own words, for the log

    bool usable() const { return readable; }
    bool readOnly() const { return problem == Problem::ReadOnlyFile || problem == Problem::ReadOnlyFolder; }

    // One line for the seller naming the file and the cause; empty without
    // a problem.
    QString message() const;
    // What the seller can do about it.
    QString advice() const;

    // Opens the file through SQLite (never creating it), reads its schema,
    // compares the pages the database claims with the bytes on disk and
    // reads the first and last row of every table, so a file cut short or
    // with broken table pages shows here and not in the middle of a save.
    // It reads a handful of pages per table, never the whole file.
    static DatabaseCheck run(const QString &path);
    // The data folder's database on whichever back end it lies: the file as
    // above, or a connection to the server and its schema.
    static DatabaseCheck runFor(const ProgramFolder &folder);
};

} // namespace kdd
