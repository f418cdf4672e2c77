/*
 * Builds the about page as a column inside a vertical scroll area: the about passage, a centred
 * button that opens the site root derived from the build's site address, then stretch. view wraps
 * a new page with its translated title for the shell.
 */
#include "about_page.h"

#include "build_config.h"
#include "core/content/page_texts.h"
#include "core/i18n/i18n.h"
#include "core/platform/launch_url.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/theme.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QPushButton>
#include <QVBoxLayout>

AboutPage::AboutPage(Launcher &launcher, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutPage"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(new PassageLabel(PageTexts::about()));
    layout->addSpacing(20);

    const QUrl site = PageTexts::siteRootUrl(QString::fromUtf8(BuildConfig::siteUrl));
    m_siteLink = new QPushButton(PageTexts::siteLinkLabel(site));
    m_siteLink->setObjectName(QStringLiteral("siteLink"));
    m_siteLink->setIcon(AppIcons::icon(AppIcon::Public, Theme::current().primary, 20));
    m_siteLink->setCursor(Qt::PointingHandCursor);
    // The lambda holds the launcher by reference, so the launcher must outlive the page; the URL
    // is copied into the lambda.
    connect(m_siteLink, &QPushButton::clicked, this, [&launcher, site] { launchUrl(launcher, site); });
    layout->addWidget(m_siteLink, 0, Qt::AlignHCenter);
    // The stretch keeps the passage and the button at the top when the page is taller than they
    // are.
    layout->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new VerticalScrollArea(content);
    scroll->scrollableByKeyboard(I18n::t(QStringLiteral("aboutTitle")));
    outer->addWidget(scroll);
}

ShellView AboutPage::view(const ViewContext &context)
{
    return {I18n::t(QStringLiteral("aboutTitle")), new AboutPage(context.launcher), {}};
}
