/*
 * Lays out a view's frame: a title bar with the menu button, the plain-text title and any actions,
 * above the body, which fills the rest. The page takes over the body and action widgets by
 * reparenting them. setHasDrawer switches between the wide and the narrow title bar.
 */
#include "base_page.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BasePage::BasePage(const QString &title, QWidget *body, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent), m_titleBar(new QWidget(this)),
      m_menuButton(new IconButton(AppIcon::Menu, 24, 40, m_titleBar)), m_title(new QLabel(title, m_titleBar)),
      m_body(body ? body : new QWidget(this))
{
    setObjectName(QStringLiteral("basePage"));
    setAutoFillBackground(true);
    m_titleBar->setObjectName(QStringLiteral("basePageTitleBar"));
    m_titleBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(24, 0, 24, 0);
    bar->setSpacing(8);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setToolTip(I18n::t(QStringLiteral("menu")));
    m_menuButton->setAccessibleName(m_menuButton->toolTip());
    connect(m_menuButton, &IconButton::clicked, this, &BasePage::menuRequested);
    bar->addWidget(m_menuButton);
    m_title->setObjectName(QStringLiteral("basePageTitle"));
    // Plain text, so a title containing markup characters is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    bar->addWidget(m_title, 1);
    for (QWidget *action : actions) {
        action->setParent(m_titleBar);
        bar->addWidget(action);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    m_body->setParent(this);
    layout->addWidget(m_body, 1);
    // Applies the wide form; m_hasDrawer is already false, so no hasDrawerChanged is emitted.
    setHasDrawer(false);
}

QString BasePage::title() const
{
    return m_title->text();
}

void BasePage::setHasDrawer(bool hasDrawer)
{
    // The change is measured before assigning. The styling is applied on every call, but the
    // signal fires only on a real switch.
    const bool changed = hasDrawer != m_hasDrawer;
    m_hasDrawer = hasDrawer;
    m_menuButton->setVisible(hasDrawer);
    m_title->setFont(hasDrawer ? OrvixStyle::h2() : OrvixStyle::h4());
    m_titleBar->setFixedHeight(hasDrawer ? kNarrowTitleBarHeight : kWideTitleBarHeight);
    m_titleBar->layout()->setContentsMargins(hasDrawer ? 8 : 24, 0, 24, 0);
    if (changed)
        emit hasDrawerChanged(hasDrawer);
}
