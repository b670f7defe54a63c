#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfm_About;
}

namespace kdd::ui {

// The about window: borderless, on top, centred; a click anywhere closes
// it (a click on the contact line first opens the maker's page), and it
// closes by itself after 15 seconds.
class Tfm_About : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AutoCloseMs = 15000;

    Tfm_About(const QString &version, const QString &contactUrl, QWidget *parent = nullptr);
    ~Tfm_About() override;

signals:
    void contactClicked(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<Ui::Tfm_About> ui;
    QString m_contactUrl;
};

} // namespace kdd::ui
