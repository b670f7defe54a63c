#pragma once

#include <QWidget>

namespace kdd::ui {

// The splash window: the program's picture for one second at start.
class Tfm_Boot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 370;
    static constexpr int Height = 249;

    explicit Tfm_Boot(const QString &picturePath, QWidget *parent = nullptr);

    // Shows the splash, keeps the events flowing until its one-second timer
    // has fired once, then hides it.
    void showForOneSecond();
};

} // namespace kdd::ui
