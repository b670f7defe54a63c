#pragma once

namespace kdd::ui {

// Program start: fonts, program folder, database check, main window.
int runApplication(int argc, char **argv);

// Chinese face names used by templates ("宋体", "黑体") mapped to the faces
// installed here; called before any widget exists.
void installFontSubstitutions();

} // namespace kdd::ui
