/*
 * Assembles the static pages of the program, help, about and privacy policy, as ordered lists of
 * styled passages. Each passage's text is looked up by key in the current interface language, so
 * calling a builder again after the language changes yields the new texts. A view is expected to
 * render the passages one after another in list order, using each style for emphasis. Two helpers
 * derive a site's root address and the label for the link to it.
 */
#include "core/content/page_texts.h"

#include "core/i18n/i18n.h"

namespace {

// Every keyed passage goes through I18n::t; style defaults to plain body text.
TextPassage passage(const char *key, PassageStyle style = PassageStyle::Plain)
{
    return {I18n::t(QString::fromLatin1(key)), style};
}

} // namespace

PageText PageTexts::helpContent()
{
    const PassageStyle bold = PassageStyle::Bold;
    // Titles are bold and each is followed by its plain description, so the order of this list is
    // the reading order of the help page.
    return {
        passage("helpIntro", bold),   passage("helpIpTitle", bold),
        passage("helpIpDesc1"),       passage("helpIpPublic", bold),
        passage("helpIpDesc2"),       passage("helpIpPrivate", bold),
        passage("helpIpDesc3"),       passage("helpIpv6Title", bold),
        passage("helpIpv6Desc"),      passage("helpSubnetTitle", bold),
        passage("helpSubnetDesc"),    passage("helpBssidTitle", bold),
        passage("helpBssidDesc"),     passage("helpBroadcastTitle", bold),
        passage("helpBroadcastDesc"),
    };
}

PageText PageTexts::about()
{
    const QString title = I18n::t(QStringLiteral("lanorixTitle"));
    // The program title is looked up once and appears three times: as a heading followed by a
    // blank line, bold in the welcome passage, and bold in the legal notice.
    PageText text = {
        passage("aboutPresentation"), {title + QStringLiteral("\n\n"), PassageStyle::Heading3},
        passage("aboutWelcome"),      {title, PassageStyle::Bold},
        passage("aboutIntro"),        passage("aboutFeatures", PassageStyle::Heading3),
    };
    // Features are numbered 1 to 5, so the keys run from aboutFeature1Title and aboutFeature1Desc
    // up to aboutFeature5Title and aboutFeature5Desc. Adding a sixth feature means raising the
    // bound and providing both keys.
    for (int feature = 1; feature <= 5; ++feature) {
        const QString key = QStringLiteral("aboutFeature%1").arg(feature);
        // Each feature adds three passages: a check mark, its bold title and its description,
        // which ends in a newline so that the next feature starts on its own line.
        text << TextPassage{QStringLiteral("✅ "), PassageStyle::Mark}
             << TextPassage{I18n::t(key + QStringLiteral("Title")), PassageStyle::Bold}
             << TextPassage{I18n::t(key + QStringLiteral("Desc")) + QLatin1Char('\n'), PassageStyle::Plain};
    }
    text << passage("aboutLegalNotice", PassageStyle::Heading3) << passage("aboutLegal1")
         << TextPassage{title, PassageStyle::Bold} << passage("aboutLegal2")
         << passage("aboutLegal3", PassageStyle::Bold) << passage("aboutLegal4");
    return text;
}

PageText PageTexts::privacyPolicy()
{
    const PassageStyle h4 = PassageStyle::Heading4;
    const PassageStyle bold = PassageStyle::Bold;
    // A third-level header opens the policy. Each section is a fourth-level title followed by its
    // text, and the items inside the collection and usage sections are bold.
    return {
        passage("privacyPolicyHeader", PassageStyle::Heading3),
        passage("privacyPolicyIntro"),
        passage("collectionInfoTitle", h4),
        passage("collectionInfoIntro"),
        passage("networkInfoTitle", bold),
        passage("networkInfoDesc"),
        passage("performanceInfoTitle", bold),
        passage("performanceInfoDesc"),
        passage("deviceInfoTitle", bold),
        passage("deviceInfoDesc"),
        passage("usageInfoTitle", h4),
        passage("usageInfoIntro"),
        passage("usageInfoDesc1", bold),
        passage("usageInfoDesc2"),
        passage("usageInfoDesc3"),
        passage("storageDataTitle", h4),
        passage("storageDataDesc"),
        passage("sharingInfoTitle", h4),
        passage("sharingInfoDesc"),
        passage("securityTitle", h4),
        passage("securityDesc"),
        passage("changesPolicyTitle", h4),
        passage("changesPolicyDesc"),
        passage("contactTitle", h4),
        passage("contactDesc"),
    };
}

QUrl PageTexts::siteRootUrl(const QString &siteUrl)
{
    QUrl url(siteUrl);
    // Keeps the scheme, host and port but replaces the path with "/" and removes any query and
    // fragment, so a link to a deep page becomes a link to the site's front page.
    url.setPath(QStringLiteral("/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString PageTexts::siteLinkLabel(const QUrl &site)
{
    // Only the host is shown after a fixed prefix; the scheme, port and path never appear in the
    // label.
    return QStringLiteral("Visite nosso site: ") + site.host();
}
