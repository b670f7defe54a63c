#pragma once

#include <QString>

class QWidget;

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

class AppContext;

// Program start: fonts, program folder, database check, main window.
int runApplication(int argc, char **argv);

// Checks the data folder's database (the file, or the server its
// config.ini names) before anything opens it and tells the seller what is
// wrong: data that cannot be read stop the program (false); a read-only
// file is a warning, the program can still show and print.
bool checkDatabaseAtStart(const ProgramFolder &folder);

// Runs the database's schema steps (SchemaUpgrade) before any window opens:
// a failed step stops the program (false) with the cause; a database from a
// newer program is a warning and opens read-only.
bool upgradeDatabaseAtStart(const ProgramFolder &folder);

// The entry window of the main window's "填写快递单": after checking that
// the database can be read (otherwise a message and no window).
QWidget *createEntryWindow(AppContext &context);

// Loads Qt's Chinese translations, so that Qt's own dialogs (printer set-up,
// file open and save) speak the program's language. False when they are not
// installed; the dialogs then stay in English.
bool installQtTranslations();

} // namespace kdd::ui
