#pragma once

namespace kdd::ui {

// Program start: fonts, program folder, database check, main window.
int runApplication(int argc, char **argv);

// Chinese face names used by templates ("宋体", "黑体") mapped to the faces
// installed here; called before any widget exists.
void installFontSubstitutions();

// Loads Qt's Chinese translations, so that Qt's own dialogs (printer set-up,
// file open and save) speak the program's language. False when they are not
// installed; the dialogs then stay in English.
bool installQtTranslations();

} // namespace kdd::ui
