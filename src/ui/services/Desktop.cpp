/*
 * Thin wrappers over Qt's desktop-services, process and network-information calls; each one
 * reports failure by returning false.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kdd::ui::Desktop {

bool openUrl(const QString &url)
{
    // fromUserInput accepts text without a scheme, so a bare host name becomes a web address; an
    // invalid result is refused before the desktop is asked.
    const QUrl u = QUrl::fromUserInput(url);
    return u.isValid() && QDesktopServices::openUrl(u);
}

bool openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
            QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc"),
            QStringLiteral("calc.exe")};
}

bool startCalculator()
{
    // Programs are tried in list order; one that is not on the search path, or fails to start,
    // moves the search on to the next.
    for (const QString &program : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    return false;
}

bool internetAvailable()
{
    // The default network backend is loaded on first use; when no backend loads, the state cannot
    // be known and is reported as offline.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    const QNetworkInformation *info = QNetworkInformation::instance();
    // Only Online counts; Local or Site reachability gives false.
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

} // namespace kdd::ui::Desktop
