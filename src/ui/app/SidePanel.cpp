/*
 * Builds the side panel as a toggle button above a page with a bold title and a rich-text link,
 * and sets its width from three constants. navigate keeps the address and shows it as a link whose
 * clicks go out as openRequested, so the owner decides how to open it. Without a network test, or
 * when the test answers false, the panel hides itself. Collapsing narrows it to CollapsedWidth and
 * hides the button and page; while collapsed, the mouse entering widens it to HoverWidth and
 * leaving narrows it again.
 */
#include "SidePanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kdd::ui {

SidePanel::SidePanel(std::function<bool()> internetAvailable, QWidget *parent)
    : QWidget(parent)
    , m_internetAvailable(std::move(internetAvailable))
{
    setObjectName(QStringLiteral("panelAd"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_toggle = new QPushButton(QStringLiteral("在线服务中心"), this);
    m_toggle->setObjectName(QStringLiteral("btAdToggle"));
    m_toggle->setToolTip(QStringLiteral("点击:隐藏或显示"));
    connect(m_toggle, &QPushButton::clicked, this, &SidePanel::toggle);
    layout->addWidget(m_toggle);

    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("qdzWebBrose"));
    auto *pageLayout = new QVBoxLayout(m_page);
    m_title = new QLabel(QStringLiteral("砚舟在线服务"), m_page);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold; color: #2d5a2d;"));
    m_link = new QLabel(m_page);
    m_link->setWordWrap(true);
    m_link->setTextFormat(Qt::RichText);
    // Kept false so a click only emits linkActivated (forwarded as openRequested) and the label
    // itself opens nothing.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, &SidePanel::openRequested);
    pageLayout->addWidget(m_title);
    pageLayout->addWidget(m_link);
    pageLayout->addStretch(1);
    layout->addWidget(m_page, 1);

    applyWidth(ExpandedWidth);
}

void SidePanel::navigate(const QString &url)
{
    // An empty std::function counts the same as a test that reports no network.
    if (!m_internetAvailable || !m_internetAvailable()) {
        hide();
        return;
    }
    m_address = url;
    m_link->setText(QStringLiteral("<a href=\"%1\">打开在线服务页面</a><br><small>%2</small>")
                        .arg(url.toHtmlEscaped(), url.toHtmlEscaped()));
    show();
}

void SidePanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    applyWidth(collapsed ? CollapsedWidth : ExpandedWidth);
}

void SidePanel::applyWidth(int width)
{
    setFixedWidth(width);
    // Any width above CollapsedWidth counts as wide: HoverWidth 100 and ExpandedWidth 130 show the
    // button and page, CollapsedWidth 2 hides them.
    const bool wide = width > CollapsedWidth;
    m_toggle->setVisible(wide);
    m_page->setVisible(wide);
}

void SidePanel::enterEvent(QEnterEvent *event)
{
    // Only a collapsed panel reacts to hover; m_collapsed is not changed here, so leaving always
    // goes back to CollapsedWidth.
    if (m_collapsed)
        applyWidth(HoverWidth);
    QWidget::enterEvent(event);
}

void SidePanel::leaveEvent(QEvent *event)
{
    if (m_collapsed)
        applyWidth(CollapsedWidth);
    QWidget::leaveEvent(event);
}

} // namespace kdd::ui
