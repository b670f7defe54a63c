#pragma once

#include <QString>
#include <QStringList>

namespace kdd::ui {

// What the program asks of the desktop: opening addresses and files with
// their default applications, starting a calculator, the network state.
namespace Desktop {

// Opens a web address in the desktop's default browser.
bool openUrl(const QString &url);
// Opens a file with its default application (spreadsheets and the like).
bool openFile(const QString &path);
// Starts the first calculator the desktop has; false when none starts.
bool startCalculator();
// Calculator programs looked for, in order.
QStringList calculatorPrograms();
// Whether the system reports an internet connection; false when it cannot tell.
bool internetAvailable();

} // namespace Desktop
} // namespace kdd::ui
