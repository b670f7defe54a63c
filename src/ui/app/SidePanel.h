#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kdd::ui {

// The maker's online service panel along the main window's right edge. It
// shows the page address it was sent to and opens it in the browser on a
// click; it can collapse to a sliver, widen on hover and hide when there is
// no network. No embedded web engine is needed for that.
class SidePanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ExpandedWidth = 130;
    static constexpr int CollapsedWidth = 2;
    static constexpr int HoverWidth = 100;

    // internetAvailable: the network test (WindowServices::internetAvailable).
    explicit SidePanel(std::function<bool()> internetAvailable, QWidget *parent = nullptr);

    // Goes to an address; hides the panel when there is no internet.
    void navigate(const QString &url);
    QString currentAddress() const { return m_address; }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void toggle() { setCollapsed(!m_collapsed); }

signals:
    void openRequested(const QString &url);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyWidth(int width);

    std::function<bool()> m_internetAvailable;
    QPushButton *m_toggle;
    QWidget *m_page;
    QLabel *m_title;
    QLabel *m_link;
    QString m_address;
    bool m_collapsed = false;
};

} // namespace kdd::ui
