/*
 * Builds a collapsible card: a tap on the HeaderCard title flips m_isHide, and refresh() carries
 * that state to the header, to the body's fixed height and to the content's visibility. The header
 * and body sit in an AppCardShell with 20 px padding and no spacing. The content is only hidden,
 * never destroyed.
 */
#include "information_card.h"

#include "app_card_shell.h"
#include "header_card.h"

#include <QVBoxLayout>

InformationCard::InformationCard(const QString &title, QWidget *content, bool startExpanded, QWidget *parent)
    : QWidget(parent), m_isHide(!startExpanded), m_header(new HeaderCard(title, m_isHide)),
      m_body(new QWidget), m_content(content)
{
    setObjectName(QStringLiteral("informationCard"));
    // As tall as its state asks, never stretched: a closed card stays a title bar.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    if (m_content)
        bodyLayout->addWidget(m_content);
    AppCardShellStyle style = AppCardShellStyle::themed();
    style.padding = 20;
    style.spacing = 0;
    auto *shell = new AppCardShell(m_header, m_body, style, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    connect(m_header, &HeaderCard::tapped, this, &InformationCard::stateHide);
    refresh();
}

void InformationCard::stateHide()
{
    m_isHide = !m_isHide;
    refresh();
}

void InformationCard::setOpenBodyHeight(int height)
{
    // An unchanged height returns early and skips the refresh.
    if (m_openBodyHeight == height)
        return;
    m_openBodyHeight = height;
    refresh();
}

void InformationCard::refresh()
{
    m_header->setCollapsed(m_isHide);
    // A closed body keeps a 10 px strip rather than collapsing to zero, and its content is hidden
    // below.
    m_body->setFixedHeight(m_isHide ? kClosedBodyHeight : m_openBodyHeight);
    if (m_content)
        m_content->setVisible(!m_isHide);
}
