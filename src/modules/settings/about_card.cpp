/*
 * Builds the about card body: a subtitle, the program's version when the application has one, and
 * a card-wide terms-of-use button. The button opens the web site's root address through the
 * launcher.
 */
#include "about_card.h"

#include "build_config.h"
#include "core/content/page_texts.h"
#include "core/i18n/i18n.h"
#include "core/platform/launch_url.h"
#include "settings_card.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/orvix_button.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

AboutCard::AboutCard(Launcher &launcher, QWidget *parent)
    : QWidget(parent), m_terms(cardWideButton(I18n::t(QStringLiteral("termsOfUse"))))
{
    setObjectName(QStringLiteral("aboutCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("aboutSubtitle"), this);
    layout->addWidget(body);

    // The version the running program was built with (not its build number).
    const QString version = QCoreApplication::applicationVersion();
    // With no application version, no label is made and m_version stays null. The terms button
    // then follows the subtitle directly.
    if (!version.isEmpty()) {
        m_version = new QLabel(I18n::t(QStringLiteral("version"), {{QStringLiteral("version"), version}}));
        m_version->setObjectName(QStringLiteral("versionLabel"));
        OrvixStyle::apply(m_version, OrvixStyle::text(), SurfaceColors::secondaryText());
        body->add(8, m_version);
    }
    body->add(16, m_terms);

    const QUrl site = PageTexts::siteRootUrl(QString::fromUtf8(BuildConfig::siteUrl));
    // The site address is worked out once, here. The lambda holds the launcher by reference, so
    // the launcher must outlive this card.
    connect(m_terms, &OrvixButton::clicked, this, [&launcher, site] { launchUrl(launcher, site); });
}
