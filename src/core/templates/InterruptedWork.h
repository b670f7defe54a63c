#pragma once

namespace kdd {

class ProgramFolder;

// What settling the program folder at start found.
struct InterruptedWork
{
    int importsSettled = 0;     // template imports completed or taken back
    int temporaryFiles = 0;     // leftovers of interrupted file writes
    int staleLocks = 0;         // lock files of killed writers
};

// Run once at start, before anything reads templates: a program killed
// while it wrote (a template import, an INI file) leaves the folder whole
// again and without its leftovers. Never throws; a database that cannot be
// opened leaves the imports for the next start.
InterruptedWork settleInterruptedWork(const ProgramFolder &folder);

} // namespace kdd
